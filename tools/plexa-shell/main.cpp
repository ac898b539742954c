// plexa-shell: a command-line host that drives the services of PlexaUnified plug-ins.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "CommandParser.h"
#include "ExitCode.h"
#include "HostOptions.h"
#include "JsonTyping.h"
#include "PlexaUnifiedVersion.h"
#include "Printer.h"
#include "Prompt.h"
#include "ScriptRunner.h"
#include "SecretText.h"
#include "Shell.h"
#include "framework/FrameworkVersion.h"
#include "framework/GetFactory.h"

namespace {

// "plexa-shell <version>", and the loaded framework's version when it is not the one the shell
// was built with.
void printVersion(PlexaShell::Printer& output) {
    const std::string built = PLEXA_UNIFIED_VERSION_STRING;
    const std::string loaded = PlexaUnified::FrameworkVersion::text();
    if (output.json()) {
        output.emit({{"command", "version"}, {"version", built}, {"framework", loaded}});
        return;
    }
    output.text() << "plexa-shell " << built;
    if (loaded != built)
        output.text() << " (built against PlexaUnified " << built << ", running on PlexaUnified "
                      << loaded << ")";
    output.text() << '\n';
}

// Masks the secure values in the program's own arguments once they are parsed, so that they
// do not stay readable in /proc/<pid>/cmdline while the shell runs.
void maskArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::size_t length = std::strlen(argv[i]);
        const std::string masked = PlexaShell::SecretText::maskWord(argv[i]);
        if (masked == argv[i])
            continue;
        // The length was measured before this, because clearing the argument destroys it. Zeroing
        // all of it first leaves no tail of the old text when the mask is shorter: a mask of 12
        // characters over 20 leaves 8 zero bytes.
        std::memset(argv[i], 0, length);
        // Never copies more than the argument held, so a mask of 8 characters over an argument of
        // 5 is cut to 5 and the next argument stays intact.
        std::memcpy(argv[i], masked.data(), std::min(length, masked.size()));
    }
}

// What the command line asks for.
struct Arguments {
    PlexaHost::HostOptions host;
    bool json = false;
    bool revealSecrets = false;
    bool version = false;
    std::unique_ptr<PlexaShell::ShellCommand> command;  // empty: a script or the prompt
    std::optional<PlexaShell::Failure> usage;
    std::optional<std::string> help;
};

// Parses the command line. The parser lives only while the arguments are read: what it keeps of
// them (a secure value among them) is freed before any command runs, except in the chosen
// command.
Arguments readArguments(int argc, char** argv) {
    using namespace PlexaShell;
    Arguments arguments;
    CLI::App app(
        "plexa-shell: drive the services of PlexaUnified plug-ins.\n"
        "With no command it reads commands from a prompt (on a terminal) or one per "
        "line from standard input.",
        "plexa-shell");
    arguments.host.addTo(app);
    app.add_flag("--json", arguments.json,
                 "print JSON Lines: one JSON object per line, per result and per failure");
    app.add_flag("--reveal-secrets", arguments.revealSecrets,
                 "show secure strings instead of ********");
    app.add_flag("--version", arguments.version, "print the version and exit");
    CommandParser parser(app);
    app.footer(CommandParser::footer());
    auto words = CommandParser::argumentsOf(std::vector<std::string>(argv + 1, argv + argc));
    try {
        app.parse(words);
        auto chosen = parser.finish();
        if (chosen)
            arguments.command = std::move(*chosen);
        else
            arguments.usage = chosen.failure();
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            arguments.help = parser.helpText();
        else
            arguments.usage = parser.usageFailure(e);
    }
    for (auto& word : words)
        SecretText::wipe(word);
    return arguments;
}

// Runs the command, the prompt (on a terminal) or the script on standard input; the exit code.
int runSession(PlexaUnified::ServiceFactory* factory, PlexaShell::Printer& output,
               std::unique_ptr<PlexaShell::ShellCommand> command) {
    using namespace PlexaShell;
    JsonTyping::attach();
    int code = kSuccess;
    Shell shell(factory, output);
    ScriptRunner runner(shell, output);
    if (command) {
        code = shell.run(*command);
        command.reset();
    } else if (isatty(STDIN_FILENO)) {
        Prompt prompt(shell, runner);
        code = prompt.run();
    } else {
        code = runner.run(STDIN_FILENO);
    }
    shell.shutdown();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace PlexaShell;
    Arguments arguments = readArguments(argc, argv);
    maskArguments(argc, argv);
    Printer output(arguments.json, arguments.revealSecrets, std::cout, std::cerr);
    if (arguments.help) {
        output.help(*arguments.help);
        return kSuccess;
    }
    if (auto& usage = arguments.usage) {
        usage->notes.push_back("run \"plexa-shell --help\" for the commands");
        output.failure(usage->command, *usage);
        return kBadInput;
    }
    if (arguments.version) {
        printVersion(output);
        return kSuccess;
    }
    const std::string name = arguments.command ? arguments.command->name() : "";
    if (auto problem = arguments.host.apply()) {
        output.failure(name, Failure::badInput(*problem));
        return kBadInput;
    }
    const wchar_t* factoryName = nullptr;
    PlexaUnified::ServiceFactory* factory = nullptr;
    GetFactory(&factoryName, &factory);
    if (!factory) {
        output.failure(name, Failure::failed("GetFactory gave no service factory"));
        return kFailed;
    }
    return runSession(factory, output, std::move(arguments.command));
}
