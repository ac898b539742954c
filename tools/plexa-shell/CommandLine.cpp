// The shell's command grammar, shared by the command line, scripts and the prompt.
#include "CommandLine.h"

namespace PlexaShell {

const std::vector<std::string>& CommandLine::commandNames() {
    static const std::vector<std::string> names{"libraries", "introspect", "call",    "get",
                                                "set",       "monitor",    "feature", "auth"};
    return names;
}

void CommandLine::addCommands(CLI::App& app, Command& command) {
    app.allow_extras();
    app.require_subcommand(0, 1);
    const std::string parameterHelp =
        "parameter METHOD=TYPE:NAME:VALUE attached to the step METHOD (repeatable)";

    auto* libraries = app.add_subcommand(
        "libraries", "list every library with its services, feature sets and authenticators");
    libraries->fallthrough();

    auto* introspect = app.add_subcommand(
        "introspect", "show the methods and properties of the object PATH reaches");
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
    set->add_option("VALUE", command.value, "TYPE:VALUE, e.g. string:Away")->required();
    set->add_option("-p,--parameter", command.parameters, parameterHelp);
    set->fallthrough();

    auto* monitor =
        app.add_subcommand("monitor",
                           "print each change of the property PATH ends in, until the count, the "
                           "time-out or Ctrl-C");
    monitor->add_option("PATH", command.path, "SERVICE/.../property")->required();
    monitor->add_option("-p,--parameter", command.parameters, parameterHelp);
    monitor->add_option("--count", command.count, "stop after N changes")
        ->check(CLI::PositiveNumber);
    monitor->add_option("--timeout", command.timeout, "stop after SECONDS")
        ->check(CLI::NonNegativeNumber);
    monitor->fallthrough();

    auto* feature = app.add_subcommand("feature", "start, stop or query a feature set");
    feature->add_option("ACTION", command.action, "start, stop, status or deps")
        ->required()
        ->check(CLI::IsMember({"start", "stop", "status", "deps"}));
    feature->add_option("ID", command.target, "feature-set id")->required();
    feature->fallthrough();

    auto* auth = app.add_subcommand("auth", "show an authenticator");
    auth->add_option("TARGET", command.target, "authenticator id or name")->required();
    auth->fallthrough();
}

bool CommandLine::finish(const CLI::App& app, Command& command, std::string& error) {
    const auto extras = app.remaining();
    if (!extras.empty()) {
        error = "unknown command \"" + extras.front() + "\" (commands:";
        for (const auto& name : commandNames())
            error += " " + name;
        error += ")";
        return false;
    }
    const auto chosen = app.get_subcommands();
    command.name = chosen.empty() ? std::string() : chosen.front()->get_name();
    return true;
}

bool CommandLine::parseLine(const std::string& line, Command& command, std::string& error,
                            bool& help) {
    help = false;
    CLI::App app("plexa-shell command", "");
    addCommands(app, command);
    try {
        app.parse(line, false);
    } catch (const CLI::CallForHelp&) {
        help = true;
        error = app.help();
        return false;
    } catch (const CLI::ParseError& e) {
        // A subcommand's help (`call --help`) is reported from that subcommand.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            help = true;
            error = app.help();
            return false;
        }
        error = e.what();
        return false;
    }
    if (!finish(app, command, error))
        return false;
    if (command.name.empty()) {
        error = "no command given";
        return false;
    }
    return true;
}

}  // namespace PlexaShell
