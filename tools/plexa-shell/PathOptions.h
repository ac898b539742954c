// The options of a command that takes a path: PATH and its -p parameters.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "SecretText.h"

namespace PlexaShell {

// PATH and the repeatable `-p METHOD=TYPE:NAME:VALUE`. Its texts may hold a secure string's
// clear text: the destructor wipes them.
//
// Not thread-safe: filled by one parse, then read.
struct PathOptions {
    static constexpr const char* kParameterSyntax = "[-p METHOD=TYPE:NAME:VALUE]...";

    PathOptions() = default;
    PathOptions(const PathOptions&) = delete;
    PathOptions& operator=(const PathOptions&) = delete;
    ~PathOptions() {
        SecretText::wipe(path);
        for (auto& parameter : parameters)
            SecretText::wipe(parameter);
    }

    // Declares PATH (required, described by `pathHelp`) on `command`.
    void declarePath(CLI::App& command, const std::string& pathHelp) {
        command.add_option("PATH", path, pathHelp)->required();
    }
    // Declares -p,--parameter on `command`.
    void declareParameters(CLI::App& command) {
        command.add_option(
            "-p,--parameter", parameters,
            "parameter METHOD=TYPE:NAME:VALUE attached to the step METHOD (repeatable)");
    }

    std::string path;
    std::vector<std::string> parameters;
};

}  // namespace PlexaShell
