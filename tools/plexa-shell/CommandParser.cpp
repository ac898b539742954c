// Parses a command line, a script line or a prompt line into the command it asks for.
#include "CommandParser.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "SecretText.h"
#include "reflection/BuiltinType.h"
#include "reflection/TypeCatalogue.h"
#include "reflection/TypeDescription.h"
#include "reflection/TypeKind.h"

namespace PlexaShell {

using PlexaUnified::TypeCatalogue;
using PlexaUnified::TypeKind;

namespace {

// Turns the words of a line into a ShellCommand by way of CLI11. parseLine splits the line, puts
// the words in CLI11's order with argumentsOf, declares the commands on a new CLI::App through a
// CommandParser, parses, and takes the chosen command from finish. Unknown words pass through the
// parse, so finish is what reports them, while errors thrown by CLI11 go through usageFailure.
// Both build their failure here, with the usage line of the command concerned. Words quoted in
// those messages are masked first, as they may hold secrets.
Failure usageError(const std::string& command, std::string message) {
    Failure failure = Failure::badInput(std::move(message), {CommandParser::usage(command)});
    failure.command = command;
    return failure;
}

// The text broken at blanks into lines of at most `width` characters (a longer word stands
// alone on its line).
std::string wrap(const std::string& text, std::size_t width) {
    std::string wrapped;
    std::size_t lineLength = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::size_t length = end - start;
        // The 1 counts the joining blank. With width 6, "aa bbb c" gives "aa bbb" (2 + 1 + 3 = 6
        // fits), then "c" on a new line (6 + 1 + 1 = 8). Testing lineLength first keeps an
        // overlong word from leaving an empty line before it.
        if (lineLength > 0 && lineLength + 1 + length > width) {
            wrapped += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped.append(text, start, length);
        lineLength += length;
        start = end + 1;
    }
    return wrapped;
}

bool isHelpWord(const std::string& word) {
    return word == "help" || word == "?";
}

}  // namespace

CommandParser::CommandParser(CLI::App& app) : app_(app), commands_(makeShellCommands()) {
    // Without this CLI11 would throw on an unknown word before finish could name it.
    app_.allow_extras();
    // A line may choose no command, which finish returns as null, but not more than one, which
    // chosen relies on.
    app_.require_subcommand(0, 1);
    // fallthrough passes what a subcommand does not recognise up to the application, so program
    // options also work after the command's name.
    for (auto& command : commands_)
        command->declare(app_)->fallthrough();
}

std::vector<std::string> CommandParser::commandNames() {
    std::vector<std::string> names;
    // Builds a set of commands just for their names, so this list comes from the same source as
    // the commands the constructor declares.
    for (const auto& command : makeShellCommands())
        names.push_back(command->name());
    return names;
}

std::string CommandParser::usage(const std::string& command) {
    for (const auto& candidate : makeShellCommands()) {
        if (candidate->name() == command)
            return "usage: plexa-shell " + candidate->usage();
    }
    return "usage: plexa-shell [OPTIONS] [COMMAND ARGS...]";
}

std::string CommandParser::footer() {
    return "Paths: SERVICE/step/step..., or UnifiedBusinessObject:<guid>/step... for an object a\n"
           "result carried (remembered for the rest of the session).\n"
           "Parameters: -p METHOD=TYPE:NAME:VALUE attaches a parameter to the step METHOD, e.g.\n"
           "  plexa-shell call ContactService/findContact -p findContact=string:query:ada\n" +
           typeList() +
           "\nList values: text lists (list(string), list(wstring), list(securestring)) separate\n"
           "elements with '|', e.g. list(string):emails:a@x|b@y; the other built-in lists with "
           "';',\n"
           "e.g. list(int):ids:1;2;3; a plug-in's list types use the separator the plug-in\n"
           "documents.\n"
           "Exit codes: 0 success; 1 the framework refused or failed; 2 bad input or usage\n"
           "(unknown command, option or type, extra argument, empty or malformed path, a value\n"
           "the type cannot be made from).\n"
           "The D-Bus host of the same services is plexa-busd.";
}

std::string CommandParser::typeList() {
    std::vector<std::string> builtins;
    std::vector<std::string> plugins;
    std::set<std::string> named;
    for (const auto& type : TypeCatalogue::knownTypes()) {
        // An entry is listed as built-in only under the built-in's own name; one that has a
        // built-in of another name goes in neither list.
        if (type.kind == TypeKind::BuiltinValue && type.builtin && type.builtin->name == type.name)
            builtins.push_back(type.name + (type.builtin->alias.empty()
                                                ? ""
                                                : " (" + std::string(type.builtin->alias) + ")"));
        else if (type.isKnown() && !type.builtin && !named.count(type.elementName)) {
            plugins.push_back(type.name + " (" + toString(type.kind) + ")");
            // Later entries whose elementName is recorded here are left out, so the result depends
            // on a type coming before those built on it in the catalogue.
            named.insert(type.name);
        }
    }
    std::string text = "Types: built-in";
    for (std::size_t i = 0; i < builtins.size(); ++i)
        text += (i ? ", " : " ") + builtins[i];
    text +=
        " (long is 32 bits); object (a remembered GUID); list(TYPE) of a type; and the types "
        "the plug-ins loaded so far registered (a plug-in registers its types when the first "
        "command reaches one of its services):";
    if (plugins.empty())
        text += " none yet";
    for (std::size_t i = 0; i < plugins.size(); ++i)
        text += (i ? ", " : " ") + plugins[i];
    return wrap(text + ".", 88);
}

std::vector<std::string> CommandParser::argumentsOf(const std::vector<std::string>& words) {
    // CLI11's vector overload of parse takes words from the back, so after the reversal back() is
    // the first word typed.
    std::vector<std::string> arguments(words.rbegin(), words.rend());
    if (!arguments.empty() && isHelpWord(arguments.back())) {
        arguments.back() = "--help";
        // "help set" is now {"set", "--help"}; the swap gives {"--help", "set"}, which CLI11 reads
        // as "set --help". Longer lines keep their order.
        if (arguments.size() == 2)
            std::swap(arguments[0], arguments[1]);  // "help set": "set --help"
    }
    return arguments;
}

const CLI::App* CommandParser::chosen() const {
    const auto chosen = app_.get_subcommands();
    return chosen.empty() ? nullptr : chosen.front();
}

Result<std::unique_ptr<ShellCommand>> CommandParser::finish() {
    const CLI::App* subcommand = chosen();
    const std::string name = subcommand ? subcommand->get_name() : std::string();
    // The argument true also collects the words left over in subcommands.
    auto extras = app_.remaining(true);
    if (extras.empty()) {
        for (auto& command : commands_) {
            // The move leaves a null entry in commands_, which this loop would dereference on a
            // second call, so call finish once per parser.
            if (command->name() == name)
                return std::move(command);
        }
        return std::unique_ptr<ShellCommand>();
    }
    const std::string& word = extras.front();
    if (!subcommand) {
        if (!word.empty() && word.front() == '-')
            return usageError("", "unknown option \"" + SecretText::maskWord(word) + "\"");
        std::string message = "unknown command \"" + SecretText::maskWord(word) + "\" (commands:";
        for (const auto& command : commands_)
            message += " " + command->name();
        return usageError("", message + ")");
    }
    // A dash followed by a digit is taken for a negative number: "-x" is an unknown option, but
    // "-5" and a lone "-" are unexpected arguments.
    if (word.size() > 1 && word.front() == '-' &&
        !std::isdigit(static_cast<unsigned char>(word[1])))
        return usageError(
            name, "unknown option \"" + SecretText::maskWord(word) + "\" for \"" + name + "\"");
    return usageError(
        name, "unexpected argument \"" + SecretText::maskWord(word) + "\" for \"" + name + "\"");
}

std::string CommandParser::helpText() const {
    const CLI::App* subcommand = chosen();
    return subcommand ? subcommand->help() : app_.help();
}

Failure CommandParser::usageFailure(const CLI::ParseError& error) const {
    const CLI::App* subcommand = chosen();
    // CLI11's message can repeat the value it rejected, so it is masked. If the parse failed
    // before reaching a command, the name is empty and the program's usage line is used.
    return usageError(subcommand ? subcommand->get_name() : std::string(),
                      SecretText::maskLine(error.what()));
}

Result<std::vector<std::string>> CommandParser::splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that "" counts as a word, though an empty one.
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside double quotes a backslash escapes only a double quote or a backslash and
        // otherwise stays in the text; inside single quotes it is an ordinary character.
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < line.size() &&
                     (line[i + 1] == '"' || line[i + 1] == '\\'))
                word += line[++i];
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        if (c == '#' && !inWord)
            break;  // a comment runs to the end of the line
        // Set before the quote test, so an opening quote starts a word or continues one: a"b c"d
        // is the single word ab cd. Outside quotes a backslash takes the next character literally,
        // and one at the end of the line is kept.
        inWord = true;
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '\\' && i + 1 < line.size())
            word += line[++i];
        else
            word += c;
    }
    if (quote)
        return Failure::badInput(std::string("unbalanced ") + (quote == '"' ? "double" : "single") +
                                 " quote: the line ends inside a quoted text");
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

Result<ParsedLine> CommandParser::parseLine(const std::string& line) {
    auto words = splitWords(line);
    if (!words)
        return words.failure();
    ParsedLine parsed;
    if (words->empty())
        return parsed;
    // Only a line of this one word ends the session; with further words it is parsed like a
    // command.
    if (words->size() == 1 && (words->front() == "quit" || words->front() == "exit")) {
        parsed.kind = ParsedLine::Kind::Quit;
        return parsed;
    }

    // A new application and parser for each line keep option values from carrying over to the next
    // one.
    CLI::App app("plexa-shell: drive the services of PlexaUnified plug-ins.", "plexa-shell");
    app.footer(footer());  // before the commands: their help shows it too
    CommandParser parser(app);
    auto arguments = argumentsOf(*words);
    // argumentsOf made copies, so the originals are wiped before anything below can return.
    for (auto& word : *words)
        SecretText::wipe(word);
    // Wipes what is left in the argument list on every way out below, exceptions included.
    struct Wipe {
        std::vector<std::string>& words;
        ~Wipe() {
            for (auto& word : words)
                SecretText::wipe(word);
        }
    } wipe{arguments};
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports a request for help by throwing, with the exit code for success.
        if (e.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success))
            return parser.usageFailure(e);
        // --help, or a command's --help: help of what was asked for.
        parsed.kind = ParsedLine::Kind::Help;
        parsed.help = parser.helpText();
        return parsed;
    }
    auto chosen = parser.finish();
    if (!chosen)
        return chosen.failure();
    if (!*chosen)
        return usageError("", "no command given");
    parsed.kind = ParsedLine::Kind::Run;
    // The command takes its parsed options with it; the parser and the application end with this
    // call.
    parsed.command = std::move(*chosen);
    return parsed;
}

}  // namespace PlexaShell
