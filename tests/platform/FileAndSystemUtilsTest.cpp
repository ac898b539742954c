// Tests of the TovikCoreUtils file, system and thread helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "TovikCoreUtils/FileUtils.h"
#include "TovikCoreUtils/SystemUtils.h"
#include "TovikCoreUtils/ThreadUtils.h"

namespace {

namespace fs = std::filesystem;
using TovikCoreUtils::FileUtils;
using TovikCoreUtils::SystemUtils;
using TovikCoreUtils::ThreadUtils;

// A temporary folder removed with the fixture.
class TempDir : public ::testing::Test {
protected:
    // The process id and the test name make the folder unique among tests and processes running
    // side by side. Removing it before creating it clears what an earlier process with the same id
    // may have left behind.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("tovik-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    // gtest runs this after a failed ASSERT too, since that only returns from the test body.
    void TearDown() override { fs::remove_all(root_); }
    std::string root() const { return root_.string(); }

    fs::path root_;
};

using FileUtilsTest = TempDir;

TEST_F(FileUtilsTest, SubDirectoriesAreListedSortedAndUsable) {
    fs::create_directories(root_ / "services" / "beta" / "inner");
    fs::create_directories(root_ / "services" / "alpha");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // listing. It lies beside the folders to show that plain files are left out.
    std::ofstream(root_ / "services" / "file.xml") << "x";
    std::ofstream(root_ / "services" / "alpha" / "alpha.xml") << "x";

    // The entry already in the vector must survive: results are appended, and only the new ones
    // are sorted.
    std::vector<std::string> subs{"kept"};
    FileUtils::getSubDirectories(root() + "/services", false, subs);
    ASSERT_EQ(subs, (std::vector<std::string>{"kept", root() + "/services/alpha",
                                              root() + "/services/beta"}));
    EXPECT_EQ(FileUtils::getFileName(subs[1]), "alpha");
    EXPECT_TRUE(FileUtils::fileExists(subs[1] + FileUtils::FileSeparator() + "alpha.xml"));
    EXPECT_FALSE(FileUtils::fileExists(subs[2] + "/beta.xml"));

    std::vector<std::string> all;
    // With recursion on, beta/inner is listed too, after its parent.
    FileUtils::getSubDirectories(root() + "/services", true, all);
    EXPECT_EQ(all, (std::vector<std::string>{root() + "/services/alpha", root() + "/services/beta",
                                             root() + "/services/beta/inner"}));

    std::vector<std::string> none;
    // A missing folder yields no entries and no exception.
    FileUtils::getSubDirectories(root() + "/missing", false, none);
    EXPECT_TRUE(none.empty());
}

TEST(FileUtils, PathPieces) {
    EXPECT_EQ(FileUtils::FileSeparator(), "/");
    EXPECT_EQ(FileUtils::getFileName("/a/b/c.xml"), "c.xml");
    // A trailing separator is ignored, so "/a/b/" names b and has the parent "/a".
    EXPECT_EQ(FileUtils::getFileName("/a/b/"), "b");
    EXPECT_EQ(FileUtils::getFileName("c.xml"), "c.xml");
    EXPECT_EQ(FileUtils::getParentDirectory("/a/b/c.xml"), "/a/b");
    EXPECT_EQ(FileUtils::getParentDirectory("/a/b/"), "/a");
    // A bare file name has no folder part, and the result is empty rather than ".".
    EXPECT_EQ(FileUtils::getParentDirectory("c.xml"), "");
    EXPECT_FALSE(FileUtils::fileExists(""));
    // Folders count as existing, not only regular files.
    EXPECT_TRUE(FileUtils::fileExists("/"));
}

TEST(FileUtils, AbsolutePathIsNormalised) {
    // The "." is dropped, "b/.." cancels out and the trailing slash goes, which leaves "/a/c".
    EXPECT_EQ(FileUtils::getAbsolutePath("/a/./b/../c/"), "/a/c");
    EXPECT_EQ(FileUtils::getAbsolutePath("x/y"), (fs::current_path() / "x" / "y").string());
}

TEST(FileUtils, ResourcesDirectoryPrefersHostThenEnvironmentThenExecutableFolder) {
    ::unsetenv("PLEXA_RESOURCES_DIR");
    // An empty string clears the host's choice. That choice is shared by the whole process, so it
    // is cleared first and again at the end.
    FileUtils::setResourcesDirectory("");
    const std::string exeDir = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(FileUtils::getExecutableDirectory(), exeDir);
    EXPECT_EQ(FileUtils::getResourcesDirectory(), exeDir + "/resources");

    ::setenv("PLEXA_RESOURCES_DIR", "/from/env", 1);
    // The variable was set after the previous call, so it must be read on each call and not
    // cached.
    EXPECT_EQ(FileUtils::getResourcesDirectory(), "/from/env");

    // The environment variable is still set here, which shows that the host's folder wins over it.
    FileUtils::setResourcesDirectory("/from/host");
    EXPECT_EQ(FileUtils::getResourcesDirectory(), "/from/host");

    FileUtils::setResourcesDirectory("");
    ::unsetenv("PLEXA_RESOURCES_DIR");
    EXPECT_EQ(FileUtils::getResourcesDirectory(), exeDir + "/resources");
}

using SystemUtilsTest = TempDir;

TEST_F(SystemUtilsTest, LibrarySearchPathsRecordEachFolderOnce) {
    fs::create_directories(root_ / "plugins");
    // The list belongs to the process and may already have entries, so the test compares sizes
    // instead of expecting exactly one.
    const auto before = SystemUtils::getLibrarySearchPaths();
    // A library's path is recorded as its folder. Two files and the folder itself therefore give
    // one entry, and the empty path gives none.
    SystemUtils::addLibrarySearchPath(root() + "/plugins/SystemService.so");
    SystemUtils::addLibrarySearchPath(root() + "/plugins/Other.so");
    SystemUtils::addLibrarySearchPath(root() + "/plugins");
    SystemUtils::addLibrarySearchPath("");
    auto after = SystemUtils::getLibrarySearchPaths();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), root() + "/plugins");
}

TEST(ThreadUtils, CurrentThreadIdIsTheKernelThreadId) {
    EXPECT_EQ(ThreadUtils::getCurrentThreadId(), static_cast<std::uint64_t>(::gettid()));
    std::uint64_t other = 0;
    std::uint64_t otherKernel = 0;
    std::thread t([&] {
        other = ThreadUtils::getCurrentThreadId();
        otherKernel = static_cast<std::uint64_t>(::gettid());
    });
    // Joining first makes both values written by the thread visible here without a data race.
    t.join();
    EXPECT_EQ(other, otherKernel);
    EXPECT_NE(other, ThreadUtils::getCurrentThreadId());
}

}  // namespace
