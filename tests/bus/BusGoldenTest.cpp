// The introspection XML of the sample plug-ins' services and objects, compared with recorded
// files in tests/bus/golden (PLEXA_RECORD_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BusWorld.h"

namespace bustest {
namespace {

// Prints the Introspect answer of each path given, each followed by a line "----".
// A path "+contact" adds a contact first and introspects the object it answers.
const char* const kIntrospect = R"(
import dbus, os, sys
bus = dbus.bus.BusConnection(os.environ["BUS_ADDRESS"])
for path in sys.argv[1:]:
    if path == "+contact":
        service = bus.get_object("org.plexa.Unified", "/org/plexa/Unified/ContactService")
        path = service.addContact_ss("Ada Lovelace", "ada@example.org",
                                     dbus_interface="org.plexa.Unified.ContactService")
    node = bus.get_object("org.plexa.Unified", path, introspect=False)
    sys.stdout.write(node.Introspect(dbus_interface="org.freedesktop.DBus.Introspectable"))
    sys.stdout.write("----\n")
)";

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BusGolden, IntrospectionOfTheSamplesMatchesTheRecordedXml) {
    struct Case {
        const char* golden;
        const char* path;
    };
    const Case cases[] = {
        {"root.xml", "/org/plexa/Unified"},
        {"ContactService.xml", "/org/plexa/Unified/ContactService"},
        {"PresenceService.xml", "/org/plexa/Unified/PresenceService"},
        {"AccountService.xml", "/org/plexa/Unified/AccountService"},
        {"Contact.xml", "+contact"},
    };
    BusWorld world;
    std::vector<std::string> paths;
    for (const Case& each : cases)
        paths.push_back(each.path);
    auto run = world.python(kIntrospect, paths);
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    std::istringstream documents(run.out);
    const bool record = std::getenv("PLEXA_RECORD_GOLDEN") != nullptr;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.golden);
        std::string document;
        for (std::string line; std::getline(documents, line) && line != "----";)
            document += line + "\n";
        const std::string golden = std::string(PLEXA_BUS_GOLDEN_DIR) + "/" + each.golden;
        if (record)
            std::ofstream(golden) << document;
        EXPECT_EQ(document, fileText(golden));
    }
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
