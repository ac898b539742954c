// One session of the command-line host: the commands, and the session they run in.
#include "Shell.h"

#include <algorithm>

#include "framework/LibraryRecord.h"
#include "framework/RegistryKey.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"
#include "reflection/Reflector.h"

namespace PlexaShell {

using namespace PlexaUnified;

// Looks up the command that answers to a typed name, runs it in the one session and turns what
// happens into an exit code. A failure returned by a command and an exception caught from it both
// end in report(), which prints the failure and yields its code. The services queue is pumped once
// the command is over, whichever way it ended. Path completion reads the same session: its library
// records, its remembered objects and the reflectors that property reads reach.
std::vector<std::unique_ptr<ShellCommand>> makeShellCommands() {
    std::vector<std::unique_ptr<ShellCommand>> commands;
    commands.push_back(makeLibrariesCommand());
    commands.push_back(makeIntrospectCommand());
    commands.push_back(makeCallCommand());
    commands.push_back(makeSetCommand());
    commands.push_back(makeMonitorCommand());
    commands.push_back(makeFeatureCommand());
    commands.push_back(makeAuthCommand());
    return commands;
}

// session_ is declared before commands_, so it is constructed first and destroyed after the
// command objects.
Shell::Shell(ServiceFactory* factory, Options options, Output& output)
    : session_(factory, options, output), commands_(makeShellCommands()) {}

Shell::~Shell() = default;

int Shell::report(const std::string& command, const Failure& failure) {
    session_.output().failure(command, failure);
    return failure.code;
}

int Shell::run(const Command& command) {
    int code = kSuccess;
    try {
        // The search does not stop at a match: if two commands claimed one name, the later one in
        // makeShellCommands() would run, so names must stay unique.
        ShellCommand* found = nullptr;
        for (const auto& candidate : commands_) {
            const auto names = candidate->names();
            if (std::find(names.begin(), names.end(), command.name) != names.end())
                found = candidate.get();
        }
        // This test comes before the lookup result is used. Commands such as auth and feature
        // dereference session.unified() without a check and depend on it.
        if (!session_.unified()) {
            code = report(command.name,
                          Failure::failed("the service factory gives no unified factory"));
        } else if (!found) {
            code =
                report(command.name, Failure::badInput("unknown command \"" + command.name + "\""));
        } else {
            auto outcome = found->run(command, session_);
            if (!outcome)
                code = report(command.name, outcome.failure());
        }
    } catch (...) {
        // The command may have thrown between begin() and end() of the collector. Ending it here
        // keeps the collection from running on into the next command; the entries it returns are
        // dropped.
        session_.collector().end();
        code = report(command.name,
                      Failure::failed("plug-in code threw " + describeCurrentException()));
    }
    session_.pump();
    return code;
}

void Shell::shutdown() {
    session_.shutdown();
}

std::vector<std::string> Shell::completePath(const std::string& partial) {
    std::vector<std::string> candidates;
    try {
        const auto slash = partial.rfind('/');
        if (slash == std::string::npos) {
            for (const auto& record : session_.records()) {
                for (const auto& key : record->serviceNames)
                    candidates.emplace_back(nameOfRegistryKey(key));
            }
            for (const auto& [guid, object] : *session_.objects())
                candidates.push_back(Session::kObjectShorthand + guid);
        } else {
            // For "Svc/a/b" the last slash is at 5, so base is "Svc/a/" and prefix becomes {"Svc",
            // "a"}. The unfinished "b" is left to the filter at the end.
            const std::string base = partial.substr(0, slash + 1);
            std::vector<std::string> prefix;
            std::string::size_type start = 0;
            while (start < slash) {
                const auto end = partial.find('/', start);
                prefix.push_back(partial.substr(start, end - start));
                start = end + 1;
            }
            if (auto reflector = session_.reflectorByProperties(prefix)) {
                for (const auto& name : reflector->Methods()->getMethodNames())
                    candidates.push_back(base + name);
                for (const auto& name : reflector->Properties()->getPropertyNames())
                    candidates.push_back(base + name);
            }
        }
    } catch (...) {
        return {};  // completion offers nothing rather than failing the prompt
    }
    std::sort(candidates.begin(), candidates.end());
    // std::unique drops only neighbouring duplicates, so the sort must come first. A method and a
    // property with the same name would give such a pair.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // Candidates were gathered without regard to the last, partly typed step; only those that
    // start with the whole typed text stay, compared case-sensitively.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const std::string& candidate) {
                                        return candidate.compare(0, partial.size(), partial) != 0;
                                    }),
                     candidates.end());
    return candidates;
}

std::vector<std::string> Shell::authenticatorNames() {
    std::vector<std::string> names;
    for (const auto& record : session_.records()) {
        for (const auto& name : record->authenticatorNames)
            names.push_back(name);
    }
    return names;
}

}  // namespace PlexaShell
