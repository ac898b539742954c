// TovikCoreUtils file-system helpers.
#include "TovikCoreUtils/FileUtils.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace TovikCoreUtils {
namespace {

std::mutex g_resourcesMutex;
std::string g_resourcesDirectory;

void collect(const fs::path& directory, bool recursive, std::vector<std::string>& out) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    for (const auto& sub : found) {
        out.push_back(sub.string());
        if (recursive)
            collect(sub, true, out);
    }
}

}  // namespace

std::string FileUtils::getResourcesDirectory() {
    {
        std::lock_guard<std::mutex> lock(g_resourcesMutex);
        if (!g_resourcesDirectory.empty())
            return g_resourcesDirectory;
    }
    if (const char* env = std::getenv("PLEXA_RESOURCES_DIR"); env && *env)
        return env;
    const std::string exeDir = getExecutableDirectory();
    return exeDir.empty() ? std::string("resources") : exeDir + "/resources";
}

void FileUtils::setResourcesDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    g_resourcesDirectory = directory;
}

std::string FileUtils::getExecutableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

std::string FileUtils::FileSeparator() {
    return "/";
}

void FileUtils::getSubDirectories(const std::string& directory, bool recursive,
                                  std::vector<std::string>& out) {
    try {
        collect(fs::path(directory), recursive, out);
    } catch (...) {
        // Allocation failures aside, std::filesystem reports through error codes here.
    }
}

std::string FileUtils::getFileName(const std::string& path) {
    fs::path p(path);
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path())
        p = p.parent_path();
    return p.filename().string();
}

std::string FileUtils::getParentDirectory(const std::string& path) {
    fs::path p(path);
    if (!p.has_filename() && p != p.root_path())
        p = p.parent_path();
    return p.parent_path().string();
}

bool FileUtils::fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

std::string FileUtils::getAbsolutePath(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        return path;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace TovikCoreUtils
