// The interface every shell command implements, and the set of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "Result.h"

namespace PlexaShell {

class Session;

// One command of the shell (libraries, introspect, call, ...). run() prints the command's
// results through the session's Output and returns success or the Failure that stopped it;
// the Shell reports the failure and pumps the services queue afterwards. A host of the same
// services on another channel (a `serve` command) is one more implementation.
//
// Not thread-safe: the session's thread only.
class ShellCommand {
public:
    virtual ~ShellCommand() = default;

    // The command names this object runs ("call" and "get" share one).
    virtual std::vector<std::string> names() const = 0;
    // Runs the command. May throw what plug-in code throws; the Shell reports it.
    virtual Outcome run(const Command& command, Session& session) = 0;
};

// Every command of the shell, one object each.
std::vector<std::unique_ptr<ShellCommand>> makeShellCommands();

std::unique_ptr<ShellCommand> makeLibrariesCommand();
std::unique_ptr<ShellCommand> makeIntrospectCommand();
std::unique_ptr<ShellCommand> makeCallCommand();
std::unique_ptr<ShellCommand> makeSetCommand();
std::unique_ptr<ShellCommand> makeMonitorCommand();
std::unique_ptr<ShellCommand> makeFeatureCommand();
std::unique_ptr<ShellCommand> makeAuthCommand();

}  // namespace PlexaShell
