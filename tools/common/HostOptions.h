// The options every host program of the framework shares: --resources and --log.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace PlexaHost {

// `--resources DIR`: the folder holding services/<Name>/<Name>.xml (default: bundledResources).
// `--log SPEC`: logger levels shown on stderr ("info", "warning,library-loader=debug"); without
// it the log stays quiet unless PLEXA_LOG or PLEXA_LOG_FILE ask otherwise.
//
//   PlexaHost::HostOptions options;
//   options.addTo(app);
//   app.parse(argc, argv);
//   if (auto problem = options.apply()) { report *problem; exit 2; }
//
// Not thread-safe: parse and apply on the main thread before the framework starts.
struct HostOptions {
    std::string resources;
    std::string logSpec;

    // Declares --resources and --log on `app`; `logExample` is the level spec the help of --log
    // shows beside "info".
    void addTo(CLI::App& app, const std::string& logExample = "warning,library-loader=debug");

    // Configures the logging and sets the resources folder (applyLog, then applyResources).
    // Returns what is wrong with the options (a bad level spec, a missing folder), or nothing.
    std::optional<std::string> apply();

    // Configures the logger levels from --log and turns the console output on for them; without
    // --log (and without PLEXA_LOG or PLEXA_LOG_FILE) turns it off. Returns what is wrong with
    // the level spec, or nothing.
    std::optional<std::string> applyLog();

    // Sets the resources folder: --resources, or the bundled one. Returns what is wrong with it,
    // or nothing.
    std::optional<std::string> applyResources();

    // The default resources folder: ../resources beside the program's folder (a build tree),
    // else the installation's folder below the framework's library folder
    // (<libdir>/plexa-unified/resources, as FileUtils::getInstalledResourcesDirectory finds it);
    // the first that exists, or empty.
    static std::string bundledResources();
};

}  // namespace PlexaHost
