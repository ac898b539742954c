// TovikCoreUtils system helpers.
#include "TovikCoreUtils/SystemUtils.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace TovikCoreUtils {
namespace {

// Keeps a list of library folders in the order they were added, each once. Both methods take
// g_mutex, and readers get a copy that later additions don't change.
std::mutex g_mutex;
std::vector<std::string> g_searchPaths;

}  // namespace

void SystemUtils::addLibrarySearchPath(const std::string& path) {
    if (path.empty())
        return;
    std::error_code ec;
    const std::filesystem::path p(path);
    // A path that is not an existing folder is taken as a file, so "/opt/x/libp.so" adds "/opt/x".
    std::string folder =
        std::filesystem::is_directory(p, ec) ? p.string() : p.parent_path().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (std::find(g_searchPaths.begin(), g_searchPaths.end(), folder) == g_searchPaths.end())
        g_searchPaths.push_back(folder);
}

std::vector<std::string> SystemUtils::getLibrarySearchPaths() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_searchPaths;
}

}  // namespace TovikCoreUtils
