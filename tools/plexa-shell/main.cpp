// plexa-shell: a command-line host that drives the services of PlexaUnified plug-ins.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "Command.h"
#include "CommandLine.h"
#include "Output.h"
#include "Prompt.h"
#include "ScriptRunner.h"
#include "Shell.h"
#include "TovikCoreUtils/FileUtils.h"
#include "framework/GetFactory.h"
#include "plexalogger.h"

namespace {

// The sample resources that come with the shell: the build tree's resources folder beside
// bin/, or share/PlexaUnified/resources of the installation.
std::string bundledResources() {
    const std::filesystem::path bin = TovikCoreUtils::FileUtils::getExecutableDirectory();
    if (bin.empty())
        return {};
    for (const auto& candidate :
         {bin / ".." / "resources", bin / ".." / "share" / "PlexaUnified" / "resources"}) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error))
            return std::filesystem::weakly_canonical(candidate, error).string();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace PlexaShell;

    CLI::App app(
        "plexa-shell: drive the services of PlexaUnified plug-ins.\n"
        "With no command it reads commands from a prompt (on a terminal) or one per "
        "line from standard input.",
        "plexa-shell");
    std::string resources;
    std::string logSpec;
    bool json = false;
    bool revealSecrets = false;
    app.add_option("--resources", resources,
                   "resources folder holding services/<Name>/<Name>.xml (default: the bundled "
                   "sample resources)");
    app.add_option(
        "--log", logSpec,
        "logger levels shown on stderr, e.g. \"info\" or \"warning,library-loader=debug\"");
    app.add_flag("--json", json, "print one JSON object per result");
    app.add_flag("--reveal-secrets", revealSecrets, "show secure strings instead of ********");
    Command command;
    CommandLine::addCommands(app, command);
    app.footer(
        "Paths: SERVICE/step/step..., or UnifiedBusinessObject:<guid>/step... for an "
        "object a result carried.\nExit codes: 0 success, 1 the framework refused or "
        "failed, 2 bad input.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(e);
        std::cerr << "error: " << e.what() << "\nrun \"plexa-shell --help\" for the commands\n";
        return kBadInput;
    }
    Output output(json, std::cout, std::cerr);
    std::string error;
    if (!CommandLine::finish(app, command, error)) {
        output.failure(command.name, error);
        return kBadInput;
    }

    if (!logSpec.empty()) {
        if (!plexalogger::configure(logSpec)) {
            output.failure(command.name, "\"" + logSpec + "\" is no logger level spec");
            return kBadInput;
        }
        plexalogger::setConsoleOutput(true);
    } else if (!std::getenv("PLEXA_LOG") && !std::getenv("PLEXA_LOG_FILE")) {
        // Quiet by default: failures show the entries that explain them.
        plexalogger::setConsoleOutput(false);
    }

    if (resources.empty()) {
        resources = bundledResources();
        if (resources.empty()) {
            output.failure(command.name,
                           "no bundled resources folder found; give one with --resources DIR");
            return kBadInput;
        }
    }
    std::error_code fsError;
    if (!std::filesystem::is_directory(resources, fsError)) {
        output.failure(command.name, "the resources folder \"" + resources + "\" does not exist");
        return kBadInput;
    }
    TovikCoreUtils::FileUtils::setResourcesDirectory(
        std::filesystem::absolute(resources, fsError).lexically_normal().string());

    const wchar_t* factoryName = nullptr;
    PlexaUnified::ServiceFactory* factory = nullptr;
    GetFactory(&factoryName, &factory);
    if (!factory) {
        output.failure(command.name, "GetFactory gave no service factory");
        return kFailed;
    }

    int code = kSuccess;
    {
        Shell shell(factory, Shell::Options{revealSecrets}, output);
        ScriptRunner runner(shell, output);
        if (!command.name.empty()) {
            code = shell.run(command);
        } else if (isatty(STDIN_FILENO)) {
            Prompt prompt(shell, runner);
            code = prompt.run();
        } else {
            code = runner.run(std::cin);
        }
        shell.shutdown();
    }
    return code;
}
