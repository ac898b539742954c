// The exit codes of plexa-shell, one table for the command line, scripts and the prompt.
#pragma once

namespace PlexaShell {

// What a command's exit code says. The same three codes hold for every command and every way a
// command is given (arguments, a script line, the prompt):
//   0  success;
//   1  the framework refused or failed (no service, a request the interpreter rejected, a
//      feature set that would not start, a time-out of `monitor`);
//   2  bad input or usage: an unknown command, option or type name, an extra argument, an empty
//      or malformed path, a value the type cannot be made from.
enum ExitCode : int {
    kSuccess = 0,
    kFailed = 1,
    kBadInput = 2,
};

}  // namespace PlexaShell
