// The shell's command grammar, shared by the command line, scripts and the prompt.
#include "CommandLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "MonitorLimits.h"
#include "SecretText.h"

namespace PlexaShell {

namespace {

// Turns the words of a command into a Command through one CLI11 grammar. addCommands binds the
// options straight to the Command's fields, the parse fills them, and finish then adds the
// command's name and refuses leftover words. parseLine runs this whole path for one line of text;
// a caller with its own app must keep the same order and turn a ParseError into a Failure with
// usageFailure. Words the user typed are masked before they enter a message here, since they may
// hold a secure string.
const char* const kParameterSyntax = "[-p METHOD=TYPE:NAME:VALUE]...";

const std::map<std::string, std::string>& usageLines() {
    // The keys must match the names given to add_subcommand: usage looks up the parsed name here,
    // and a name without an entry gets the general usage line.
    static const std::map<std::string, std::string> lines{
        {"libraries", "libraries"},
        {"introspect", std::string("introspect PATH ") + kParameterSyntax},
        {"call", std::string("call PATH ") + kParameterSyntax},
        {"get", std::string("get PATH ") + kParameterSyntax},
        {"set", std::string("set PATH TYPE:VALUE ") + kParameterSyntax},
        {"monitor",
         std::string("monitor PATH ") + kParameterSyntax + " [--count N] [--timeout SECONDS]"},
        {"feature", "feature start|stop|status|deps ID"},
        {"auth", "auth ID|NAME"},
    };
    return lines;
}

// A whole number from 1 to INT_MAX, said in words when it is not.
CLI::Validator countValidator() {
    // A validator accepts by returning an empty text; any other text is the error shown.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::size_t used = 0;
            long long value = 0;
            try {
                value = std::stoll(text, &used);
            } catch (...) {
                used = 0;
            }
            // stoll stops at the first character it cannot use: "3x" gives 3 with used 1 against a
            // size of 2, so it is refused. A text that throws, such as "abc" or a number too large
            // for long long, leaves used at 0. An empty text needs its own test, because there 0
            // equals its size.
            if (used != text.size() || text.empty() || value < MonitorLimits::kMinCount ||
                value > MonitorLimits::kMaxCount)
                return "must be a whole number from " + std::to_string(MonitorLimits::kMinCount) +
                       " to " + std::to_string(MonitorLimits::kMaxCount) + ", not \"" + text + "\"";
            return {};
        },
        "N >= 1");
}

// A finite number of seconds from 0 to the longest monitor time.
CLI::Validator timeoutValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::size_t used = 0;
            double value = 0;
            try {
                value = std::stod(text, &used);
            } catch (...) {
                used = 0;
            }
            // stod also reads "nan" and "inf". NaN would pass both range comparisons, which are
            // false for it, so isfinite must refuse it. "1e3" is fine and means 1000 seconds; 0 is
            // allowed.
            if (used != text.size() || text.empty() || !std::isfinite(value) || value < 0 ||
                value > MonitorLimits::kMaxTimeoutSeconds)
                return "must be a number of seconds from 0 to " +
                       std::to_string(static_cast<long long>(MonitorLimits::kMaxTimeoutSeconds)) +
                       ", not \"" + text + "\"";
            return {};
        },
        "SECONDS");
}

// The deepest subcommand that was parsed, or nullptr.
const CLI::App* chosenCommand(const CLI::App& app) {
    // addCommands permits at most one subcommand, so the first is the only one.
    const auto chosen = app.get_subcommands();
    return chosen.empty() ? nullptr : chosen.front();
}

Failure usageError(const std::string& command, std::string message) {
    // An empty command stands for an error outside a particular command and gets the general usage
    // line.
    Failure failure = Failure::badInput(std::move(message), {CommandLine::usage(command)});
    failure.command = command;
    return failure;
}

}  // namespace

const std::vector<std::string>& CommandLine::commandNames() {
    // The unknown-command message lists the names in this order. A new command needs an entry
    // here, in usageLines and in addCommands.
    static const std::vector<std::string> names{"libraries", "introspect", "call",    "get",
                                                "set",       "monitor",    "feature", "auth"};
    return names;
}

std::string CommandLine::usage(const std::string& command) {
    const auto found = usageLines().find(command);
    if (found == usageLines().end())
        return "usage: plexa-shell [OPTIONS] [COMMAND ARGS...]";
    return "usage: plexa-shell " + found->second;
}

std::string CommandLine::footer() {
    return "Paths: SERVICE/step/step..., or UnifiedBusinessObject:<guid>/step... for an object a\n"
           "result carried (remembered for the rest of the session).\n"
           "Parameters: -p METHOD=TYPE:NAME:VALUE attaches a parameter to the step METHOD, e.g.\n"
           "  plexa-shell call ContactService/findContact -p findContact=string:query:ada\n"
           "Types: int, unsigned int, long (32-bit), long long, float, bool, char, string,\n"
           "wstring, securestring, object (a remembered GUID), a plug-in's type name, and\n"
           "list(TYPE). List values: text lists (list(string), list(wstring),\n"
           "list(securestring)) separate elements with '|', e.g. list(string):emails:a@x|b@y;\n"
           "the other built-in lists with ';', e.g. list(int):ids:1;2;3; a plug-in's list types\n"
           "use the separator the plug-in documents.\n"
           "Exit codes: 0 success; 1 the framework refused or failed; 2 bad input or usage\n"
           "(unknown command, option or type, extra argument, empty or malformed path, a value\n"
           "the type cannot be made from).\n"
           "The D-Bus host of the same services is plexa-busd.";
}

void CommandLine::addCommands(CLI::App& app, Command& command) {
    // Unknown words are kept as extras instead of throwing, so that finish can mask them and word
    // the error. This comes before the subcommands are added because they take the setting over
    // from their parent.
    app.allow_extras();
    // No command at all passes the parse; what that means is decided afterwards.
    app.require_subcommand(0, 1);
    const std::string parameterHelp =
        "parameter METHOD=TYPE:NAME:VALUE attached to the step METHOD (repeatable)";

    auto* libraries = app.add_subcommand(
        "libraries", "list every library with its services, feature sets and authenticators");
    // An option the subcommand does not know is offered to the main app, so the app's own options
    // may also follow the command word.
    libraries->fallthrough();

    auto* introspect = app.add_subcommand(
        "introspect", "show the methods and properties of the object PATH reaches");
    // Several commands bind their PATH to the same field. Only one of them can be parsed, so they
    // do not overwrite each other. The Command must live as long as the app, which keeps
    // references to its fields.
    introspect->add_option("PATH", command.path, "service, or path to an object")->required();
    introspect->add_option("-p,--parameter", command.parameters, parameterHelp);
    introspect->fallthrough();

    auto* call = app.add_subcommand("call", "run a request and print its result");
    call->add_option("PATH", command.path, "SERVICE/step/step...")->required();
    call->add_option("-p,--parameter", command.parameters, parameterHelp);
    call->fallthrough();

    auto* get = app.add_subcommand("get", "read the property PATH ends in");
    get->add_option("PATH", command.path, "SERVICE/.../property")->required();
    get->add_option("-p,--parameter", command.parameters, parameterHelp);
    get->fallthrough();

    auto* set = app.add_subcommand("set", "set the property PATH ends in");
    set->add_option("PATH", command.path, "SERVICE/.../property")->required();
    // Positionals are filled in the order they are declared, so PATH must stay before VALUE.
    set->add_option("VALUE", command.value, "TYPE:VALUE, e.g. string:Away")->required();
    set->add_option("-p,--parameter", command.parameters, parameterHelp);
    set->fallthrough();

    auto* monitor =
        app.add_subcommand("monitor",
                           "print each change of the property PATH ends in, until the count, the "
                           "time-out or Ctrl-C");
    monitor->add_option("PATH", command.path, "SERVICE/.../property")->required();
    monitor->add_option("-p,--parameter", command.parameters, parameterHelp);
    // The field is an optional, so leaving out --count stays distinct from any number given.
    monitor->add_option("--count", command.count, "stop after N changes (N >= 1)")
        ->check(countValidator());
    monitor->add_option("--timeout", command.timeout, "stop after SECONDS (0 to 1000000)")
        ->check(timeoutValidator());
    monitor->fallthrough();

    auto* feature = app.add_subcommand("feature", "start, stop or query a feature set");
    feature->add_option("ACTION", command.action, "start, stop, status or deps")
        ->required()
        ->check(CLI::IsMember({"start", "stop", "status", "deps"}));
    // The feature-set id and the authenticator of auth share the field target.
    feature->add_option("ID", command.target, "feature-set id")->required();
    feature->fallthrough();

    auto* auth = app.add_subcommand("auth", "show an authenticator");
    auth->add_option("TARGET", command.target, "authenticator id or name")->required();
    auth->fallthrough();
}

Outcome CommandLine::finish(const CLI::App& app, Command& command) {
    const CLI::App* chosen = chosenCommand(app);
    command.name = chosen ? chosen->get_name() : std::string();
    // true also collects the words left over inside the subcommand. Only the first is reported.
    auto extras = app.remaining(true);
    if (extras.empty())
        return done();
    const std::string& word = extras.front();
    // With no command recognised, "-x" is called an unknown option and "foo" an unknown command,
    // followed by the list of valid ones.
    if (!chosen) {
        if (!word.empty() && word.front() == '-')
            return usageError("", "unknown option \"" + SecretText::maskWord(word) + "\"");
        std::string message = "unknown command \"" + SecretText::maskWord(word) + "\" (commands:";
        for (const auto& name : commandNames())
            message += " " + name;
        return usageError("", message + ")");
    }
    // A dash followed by a digit reads as a value: after a command, "-x" is an unknown option,
    // while "-5" or a lone "-" is an unexpected argument. The size test comes first because
    // word[1] is read.
    if (word.size() > 1 && word.front() == '-' &&
        !std::isdigit(static_cast<unsigned char>(word[1])))
        return usageError(command.name, "unknown option \"" + SecretText::maskWord(word) +
                                            "\" for \"" + command.name + "\"");
    return usageError(command.name, "unexpected argument \"" + SecretText::maskWord(word) +
                                        "\" for \"" + command.name + "\"");
}

Failure CommandLine::usageFailure(const CLI::App& app, const CLI::ParseError& error) {
    const CLI::App* chosen = chosenCommand(app);
    // The parser's message can quote what the user typed, so the whole text is masked.
    return usageError(chosen ? chosen->get_name() : std::string(),
                      SecretText::maskLine(error.what()));
}

Result<std::vector<std::string>> CommandLine::splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty word from no word: "" in quotes sets it without adding a character, and so
    // yields an empty argument.
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes, blanks and # are plain text. A backslash escapes only in double quotes,
        // and only before a double quote or another backslash; elsewhere it is kept, so "a\n"
        // stays four characters.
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
            // The word may just have been moved from, so it is cleared before it is used again.
            word.clear();
            inWord = false;
            continue;
        }
        // Only a # that begins a word starts a comment; a#b is an ordinary word.
        if (c == '#' && !inWord)
            break;  // a comment runs to the end of the line
        inWord = true;
        // Quotes may open in the middle of a word and are dropped: string:"a b" becomes the single
        // word string:a b. Outside quotes a backslash takes the next character as it is, and one
        // that ends the line is kept.
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '\\' && i + 1 < line.size())
            word += line[++i];
        else
            word += c;
    }
    // An open quote fails the whole line, so the words before it are not run as a shorter command.
    if (quote)
        return Failure::badInput(std::string("unbalanced ") + (quote == '"' ? "double" : "single") +
                                 " quote: the line ends inside a quoted text");
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

Result<ParsedLine> CommandLine::parseLine(const std::string& line) {
    auto words = splitWords(line);
    if (!words)
        return words.failure();
    ParsedLine parsed;
    // A blank line or a pure comment gives a ParsedLine as it was constructed, without an error.
    if (words->empty())
        return parsed;
    // Only a line of this single word quits; "quit now" goes on to the grammar and is refused as
    // an unknown command.
    if (words->size() == 1 && (words->front() == "quit" || words->front() == "exit")) {
        parsed.kind = ParsedLine::Kind::Quit;
        return parsed;
    }
    // Rewritten so that the parser's own help handling answers it.
    if (words->size() == 1 && (words->front() == "help" || words->front() == "?"))
        words->front() = "--help";

    // A new app for each line, so no option or subcommand parsed earlier carries over.
    CLI::App app("plexa-shell: drive the services of PlexaUnified plug-ins.", "plexa-shell");
    app.footer(footer());
    addCommands(app, parsed.command);
    // CLI11 takes a vector of arguments in reverse order, with the first word at the back. The
    // originals are wiped as soon as the copy exists, since a value may be a secret.
    std::vector<std::string> reversed(words->rbegin(), words->rend());
    for (auto& word : *words)
        SecretText::wipe(word);
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // --help, or a command's --help: help of what was asked for.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            // "get --help" has already chosen get, so its help is shown; a bare "--help" gives the
            // help of the whole app.
            const CLI::App* chosen = chosenCommand(app);
            parsed.kind = ParsedLine::Kind::Help;
            parsed.help = chosen ? chosen->help() : app.help();
            return parsed;
        }
        // Wiped before the failure is returned; the message is built from the exception, not from
        // these words.
        for (auto& word : reversed)
            SecretText::wipe(word);
        return usageFailure(app, e);
    }
    // The parse has copied what it needs into parsed.command, which wipes its own texts when
    // destroyed.
    for (auto& word : reversed)
        SecretText::wipe(word);
    auto finished = finish(app, parsed.command);
    if (!finished)
        return finished.failure();
    // Reached when the words named no command and left nothing over for finish to refuse.
    if (parsed.command.name.empty())
        return usageError("", "no command given");
    // Set last, once every check has passed, so a line marked Run has a command name and no
    // leftover words.
    parsed.kind = ParsedLine::Kind::Run;
    return parsed;
}

}  // namespace PlexaShell
