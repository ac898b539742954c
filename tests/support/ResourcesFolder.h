// Test helper: a temporary resources folder with generated manifests, installed as the process's
// resources directory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "TovikCoreUtils/FileUtils.h"

namespace plexatest {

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

}  // namespace plexatest
