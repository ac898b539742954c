// The one list of the shell's commands.
#include "ShellCommand.h"

namespace PlexaShell {

std::vector<std::unique_ptr<ShellCommand>> makeShellCommands() {
    std::vector<std::unique_ptr<ShellCommand>> commands;
    commands.push_back(makeLibrariesCommand());
    commands.push_back(makeIntrospectCommand());
    commands.push_back(makeCallCommand());
    commands.push_back(makeGetCommand());
    commands.push_back(makeSetCommand());
    commands.push_back(makeMonitorCommand());
    commands.push_back(makeWatchCommand());
    commands.push_back(makeUnwatchCommand());
    commands.push_back(makeFeatureCommand());
    commands.push_back(makeAuthCommand());
    commands.push_back(makeStatsCommand());
    commands.push_back(makeTopCommand());
    return commands;
}

}  // namespace PlexaShell
