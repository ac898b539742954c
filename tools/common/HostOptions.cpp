// The options every host program of the framework shares: --resources and --log.
#include "HostOptions.h"

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "TovikCoreUtils/FileUtils.h"
#include "plexalogger.h"

namespace PlexaHost {

void HostOptions::addTo(CLI::App& app, const std::string& logExample) {
    app.add_option("--resources", resources,
                   "resources folder holding services/<Name>/<Name>.xml (default: the build "
                   "tree's or the installation's resources folder)");
    app.add_option("--log", logSpec,
                   "logger levels shown on stderr, e.g. \"info\" or \"" + logExample + "\"");
}

std::string HostOptions::bundledResources() {
    std::vector<std::filesystem::path> candidates;
    // A build tree: bin/ beside resources/.
    if (const std::filesystem::path bin = TovikCoreUtils::FileUtils::getExecutableDirectory();
        !bin.empty())
        candidates.push_back(bin / ".." / "resources");
    // An installation (a `cmake --install` prefix or the Debian packages): the resources
    // folder below the library folder of the framework this program runs with.
    if (std::string installed = TovikCoreUtils::FileUtils::getInstalledResourcesDirectory();
        !installed.empty())
        candidates.emplace_back(std::move(installed));
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error))
            return std::filesystem::weakly_canonical(candidate, error).string();
    }
    return {};
}

std::optional<std::string> HostOptions::apply() {
    if (auto problem = applyLog())
        return problem;
    return applyResources();
}

std::optional<std::string> HostOptions::applyLog() {
    if (!logSpec.empty()) {
        if (!plexalogger::configure(logSpec))
            return "\"" + logSpec + "\" is no logger level spec";
        plexalogger::setConsoleOutput(true);
    } else if (!std::getenv("PLEXA_LOG") && !std::getenv("PLEXA_LOG_FILE")) {
        // Quiet by default: a host shows the entries that explain a failure itself.
        plexalogger::setConsoleOutput(false);
    }
    return std::nullopt;
}

std::optional<std::string> HostOptions::applyResources() {
    if (resources.empty()) {
        resources = bundledResources();
        if (resources.empty())
            return "no resources folder found (neither ../resources beside the program nor " +
                   TovikCoreUtils::FileUtils::getInstalledResourcesDirectory() +
                   "); give one with --resources DIR";
    }
    std::error_code error;
    if (!std::filesystem::is_directory(resources, error))
        return "the resources folder \"" + resources + "\" does not exist";
    TovikCoreUtils::FileUtils::setResourcesDirectory(
        std::filesystem::absolute(resources, error).lexically_normal().string());
    return std::nullopt;
}

}  // namespace PlexaHost
