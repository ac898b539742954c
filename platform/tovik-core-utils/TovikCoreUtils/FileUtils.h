/// @file
/// TovikCoreUtils file-system helpers over std::filesystem. None of them throws on ordinary input:
/// failures give empty or false results.
#pragma once

#include <string>
#include <vector>

#include "TovikCoreUtils/TovikCoreUtilsExport.h"

namespace TovikCoreUtils {

/// Thread-safe.
class TOVIKCOREUTILS_EXPORT FileUtils {
public:
    /// The installation's resources directory: the folder set by setResourcesDirectory if any,
    /// else the environment variable PLEXA_RESOURCES_DIR if set and not empty, else the folder
    /// "resources" beside the running executable when it exists, else the installed resources
    /// folder (getInstalledResourcesDirectory) when it exists, else "resources" beside the
    /// executable all the same.
    static std::string getResourcesDirectory();
    /// The resources folder of the installation this library belongs to, found from the
    /// library's own file: \<library folder>/plexa-unified/resources by default (for example
    /// /usr/lib/x86_64-linux-gnu/plexa-unified/resources, or \<prefix>/lib/plexa-unified/resources
    /// after `cmake --install`), whether or not it exists; "" if the library's file is unknown.
    static std::string getInstalledResourcesDirectory();
    /// Sets the process-wide resources directory; an empty text removes the setting.
    static void setResourcesDirectory(const std::string& directory);

    /// The folder holding the running executable (from /proc/self/exe); "" if unknown.
    static std::string getExecutableDirectory();

    /// The path separator, "/".
    static std::string FileSeparator();

    /// Appends the paths (directory + "/" + name) of the subdirectories of `directory`, sorted by
    /// name; with `recursive` also those of every level below, each folder before its children.
    /// Appends nothing when the directory cannot be read.
    static void getSubDirectories(const std::string& directory, bool recursive,
                                  std::vector<std::string>& out);

    /// Last component of the path ("/a/b/c.xml" gives "c.xml"; a trailing separator is ignored).
    static std::string getFileName(const std::string& path);
    /// The directory holding the path, without trailing separator ("/a/b/c.xml" gives "/a/b";
    /// "c.xml" gives "").
    static std::string getParentDirectory(const std::string& path);
    /// True when something (file or directory) exists at the path.
    static bool fileExists(const std::string& path);
    /// Absolute, lexically normalised form of the path (relative paths against the current folder).
    static std::string getAbsolutePath(const std::string& path);
};

}  // namespace TovikCoreUtils
