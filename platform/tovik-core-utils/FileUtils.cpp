// TovikCoreUtils file-system helpers.
#include "TovikCoreUtils/FileUtils.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace TovikCoreUtils {
namespace {

// Finds the resources folder and the running executable, and answers questions about paths through
// std::filesystem, mostly with error codes so that a failure becomes an empty or false result. The
// one piece of shared state is the resources setting, read and written under g_resourcesMutex.
// getResourcesDirectory looks at that setting first and then probes the other places anew on each
// call.
std::mutex g_resourcesMutex;
std::string g_resourcesDirectory;

// Where an installation keeps its resources, relative to the folder of this library (or
// absolute), as the build configured it.
#ifndef TOVIK_INSTALLED_RESOURCES_DIR
#define TOVIK_INSTALLED_RESOURCES_DIR "plexa-unified/resources"
#endif

// An object of this library whose address dladdr maps back to the library's file.
const char g_libraryAnchor = 0;

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// Walks depth first, so a folder comes directly before its own children: a, a/x, b. An error ends
// the loop, and the folders found up to then are kept.
void collect(const fs::path& directory, bool recursive, std::vector<std::string>& out) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            found.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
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
        // The lock covers only the read of the setting, so the file-system probes below run
        // without it.
        std::lock_guard<std::mutex> lock(g_resourcesMutex);
        if (!g_resourcesDirectory.empty())
            return g_resourcesDirectory;
    }
    // The value is returned as it stands, without a check that the folder exists.
    if (const char* env = std::getenv("PLEXA_RESOURCES_DIR"); env && *env)
        return env;
    const std::string exeDir = getExecutableDirectory();
    // With an unknown executable folder the path is relative, so it depends on the current folder.
    const std::string besideExecutable =
        exeDir.empty() ? std::string("resources") : exeDir + "/resources";
    if (isDirectory(besideExecutable))
        return besideExecutable;
    if (std::string installed = getInstalledResourcesDirectory(); isDirectory(installed))
        return installed;
    return besideExecutable;
}

std::string FileUtils::getInstalledResourcesDirectory() {
    const fs::path configured(TOVIK_INSTALLED_RESOURCES_DIR);
    if (configured.is_absolute())
        return configured.lexically_normal().string();
    Dl_info info{};
    if (::dladdr(&g_libraryAnchor, &info) == 0 || info.dli_fname == nullptr ||
        *info.dli_fname == '\0')
        return {};
    std::error_code ec;
    // Resolves symbolic links, so the configured path is taken from the real library file's folder
    // and not from that of a link to it.
    const fs::path library = fs::canonical(fs::path(info.dli_fname), ec);
    if (ec)
        return {};
    return (library.parent_path() / configured).lexically_normal().string();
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
    // A trailing separator leaves an empty last component, so "/a/b/" is first cut to "/a/b" and
    // gives "b". The root is left alone and gives "".
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path())
        p = p.parent_path();
    return p.filename().string();
}

std::string FileUtils::getParentDirectory(const std::string& path) {
    fs::path p(path);
    // Without this step "/a/b/" would give "/a/b" instead of "/a".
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
    // Normalising keeps a trailing separator, as in "/a/b/." giving "/a/b/". The size test keeps
    // the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace TovikCoreUtils
