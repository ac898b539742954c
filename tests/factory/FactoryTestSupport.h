// Test helpers for the factory suite: a temporary resources folder with generated manifests.
#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "TovikCoreUtils/FileUtils.h"
#include "framework/ServicesDispatcherCallback.h"

namespace factorytest {

// A fresh resources folder with an empty "services" folder, installed as the process's
// resources directory for the helper's lifetime and removed afterwards.
class ResourcesFolder {
public:
    ResourcesFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plexa-factory-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (made == nullptr)
            throw std::runtime_error("mkdtemp failed");
        root_ = made;
        std::filesystem::create_directories(services());
        TovikCoreUtils::FileUtils::setResourcesDirectory(root_);
    }
    ~ResourcesFolder() {
        TovikCoreUtils::FileUtils::setResourcesDirectory("");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ResourcesFolder(const ResourcesFolder&) = delete;
    ResourcesFolder& operator=(const ResourcesFolder&) = delete;

    std::string root() const { return root_; }
    std::string services() const { return root_ + "/services"; }
    // The subfolder of "services" for one library (created on demand).
    std::string folder(const std::string& sub) const {
        std::string path = services() + "/" + sub;
        std::filesystem::create_directories(path);
        return path;
    }
    // The manifest path the loader derives for the subfolder.
    std::string manifestPath(const std::string& sub) const {
        return services() + "/" + sub + "/" + sub + ".xml";
    }

    // Writes <sub>/<sub>.xml with the given content; returns its path.
    std::string writeManifest(const std::string& sub, const std::string& content) const {
        return writeFile(sub, sub + ".xml", content);
    }
    // Writes any file into the subfolder; returns its path.
    std::string writeFile(const std::string& sub, const std::string& name,
                          const std::string& content) const {
        std::string path = folder(sub) + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        return path;
    }
    // Places a library file into the subfolder as a symbolic link to `target`, so that every
    // manifest pointing at it opens the same library.
    std::string linkLibrary(const std::string& sub, const std::string& name,
                            const std::string& target) const {
        std::string path = folder(sub) + "/" + name + ".so";
        std::filesystem::create_symlink(target, path);
        return path;
    }

private:
    std::string root_;
};

// A manifest document: name and path elements (omitted when empty) and a body of list elements.
inline std::string manifest(const std::string& name, const std::string& path,
                            const std::string& body = {}) {
    std::string text = "<?xml version=\"1.0\"?>\n<library>\n";
    if (!name.empty())
        text += "  <name>" + name + "</name>\n";
    if (!path.empty())
        text += "  <path>" + path + "</path>\n";
    return text + body + "</library>\n";
}

// The manifest body of the FactoryProbe plug-in: its objects, plus service id 103, which the
// plug-in lists but never registers.
inline std::string probeBody() {
    return "  <services>\n"
           "    <service name=\"ProbeService\" id=\"101\"/>\n"
           "    <service name=\"UnregisteredService\" id=\"103\"/>\n"
           "  </services>\n"
           "  <featuresets>\n"
           "    <featureset name=\"ProbeFeatures\" id=\"201\"/>\n"
           "    <featureset name=\"ProbeFeaturesAlias\" id=\"202\"/>\n"
           "  </featuresets>\n"
           "  <authenticators><authenticator name=\"Heron\" id=\"1000\"/></authenticators>\n";
}

// Lays out the FactoryProbe plug-in under the subfolder "FactoryProbe".
inline void addProbePlugin(const ResourcesFolder& resources,
                           const std::string& sub = "FactoryProbe") {
    resources.linkLibrary(sub, "FactoryProbe", FACTORY_PROBE_PLUGIN);
    resources.writeManifest(sub, manifest("FactoryProbe", "FactoryProbe", probeBody()));
}

// A dispatcher callback that counts enqueues and lets a test wait for one (bounded).
class QueuedSignal : public PlexaUnified::ServicesDispatcherCallback {
public:
    void onTaskQueued() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    // True once at least `n` enqueues were told; false after the hang guard's limit.
    bool waitFor(int n, std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

}  // namespace factorytest
