// Introspection and the object tree: what busctl and gdbus see of the services.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BusWorld.h"

namespace bustest {
namespace {

// Runs busctl and gdbus against a fresh BusWorld per test and compares their printed text with
// what the bridge has to expose: child nodes, the member table, the introspection XML and the
// managed objects. Most checks look for substrings, while the busctl table has to match row for
// row. Every test ends by expecting 0 from stopBridge(), so a bridge that failed while answering
// fails the test even when the text was right. The file reader serves the check on the bridge's
// log.
std::string fileText(const std::string& path) {
    // A file that cannot be opened gives an empty string here, not an exception.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BusIntrospect, ServicePathsComeFromTheManifestsWithoutLoading) {
    BusWorld world;
    auto root = world.gdbus({"introspect", "--dest", kDest, "--object-path", "/org/plexa/Unified"});
    ASSERT_EQ(root.exitCode, 0) << root.describe();
    // BrokenService belongs in this list although its plug-in does not load: the nodes come from
    // the manifests. The ObjectManager test below expects the opposite, since managed objects need
    // a loaded service.
    for (const char* node :
         {"AccountService", "BrokenService", "ContactService", "PresenceService", "ProbeService"})
        EXPECT_NE(root.out.find(std::string("node ") + node), std::string::npos) << node;
    EXPECT_NE(root.out.find("interface org.freedesktop.DBus.ObjectManager"), std::string::npos);
    // Listing paths loaded no plug-in.
    EXPECT_EQ(fileText(world.folder() + "/busd.log").find("Commencing Loading Services Library"),
              std::string::npos);
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusIntrospect, BusctlShowsTheReflectedMethodsAndProperties) {
    BusWorld world;
    // Naming the interface limits busctl's table to its members, so the standard D-Bus interfaces
    // add no rows to the expected list.
    auto run = world.busctl({"introspect", kDest, "/org/plexa/Unified/ContactService",
                             "org.plexa.Unified.ContactService"});
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    // NAME TYPE SIGNATURE RESULT/VALUE FLAGS, blanks collapsed.
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        std::string collapsed;
        bool blank = false;
        // busctl pads its columns to the widest entry, so the raw blanks change with the content.
        // A blank is noted here and written out just before the next visible character, which also
        // drops padding at both ends: ".contactAt    method  i   o  -  " becomes ".contactAt
        // method i o -".
        for (char c : line) {
            if (c == ' ') {
                blank = true;
                continue;
            }
            if (blank && !collapsed.empty())
                collapsed += ' ';
            blank = false;
            collapsed += c;
        }
        lines.push_back(collapsed);
    }
    // The whole table is compared, so adding, renaming or retyping a reflected member means
    // editing this list. Overloads carry their input signature as a suffix (addContact_s,
    // addContact_ss), while contactAt, which has a single form, keeps its bare name. For the array
    // property contacts, busctl prints the element count first, hence "ao 0" for an empty list.
    const std::vector<std::string> expected{
        "NAME TYPE SIGNATURE RESULT/VALUE FLAGS",
        ".addContact_s method s o -",
        ".addContact_ss method ss o -",
        ".contactAt method i o -",
        ".findContact method s o -",
        ".findContactsByInitial method y ao -",
        ".importContacts method s i -",
        ".removeContact_o method o b -",
        ".removeContact_s method s b -",
        ".removeContacts_ao method ao i -",
        ".removeContacts_as method as i -",
        ".setContactPresence method ss b -",
        ".available property b true emits-change",
        ".contactCount property i 0 emits-change",
        ".contacts property ao 0 emits-change",
        ".selectedContact property o \"/\" emits-change writable",
        ".serviceId property u 12 -",
        ".serviceName property s \"ContactService\" -",
        ".serviceVersion property s \"1.0\" -",
    };
    EXPECT_EQ(lines, expected) << run.out;
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusIntrospect, XmlCarriesArgumentNamesAccessAndOmissions) {
    BusWorld world;
    auto contacts = world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                                  "org.freedesktop.DBus.Introspectable", "Introspect"});
    ASSERT_EQ(contacts.exitCode, 0) << contacts.describe();
    const std::string& xml = contacts.out;
    // busctl prints the XML as one quoted string with its inner quotes escaped, so the pieces
    // contain a backslash before each quote. The last piece covers a method that cannot be
    // exported: it appears as an annotation giving the reason.
    for (const char* piece : {
             "<method name=\\\"addContact_ss\\\">",
             "<arg name=\\\"displayName\\\" type=\\\"s\\\" direction=\\\"in\\\"/>",
             "<arg name=\\\"email\\\" type=\\\"s\\\" direction=\\\"in\\\"/>",
             "<arg name=\\\"result\\\" type=\\\"o\\\" direction=\\\"out\\\"/>",
             "<annotation name=\\\"org.plexa.Unified.ReflectedName\\\" value=\\\"addContact\\\"/>",
             "<property name=\\\"selectedContact\\\" type=\\\"o\\\" access=\\\"readwrite\\\">",
             "<property name=\\\"contactCount\\\" type=\\\"i\\\" access=\\\"read\\\">",
             "<annotation name=\\\"org.plexa.Unified.Omitted\\\" value=\\\"addContactListener("
             "ContactListener listener): parameter &quot;listener&quot;: "
             "&quot;ContactListener&quot; "
             "is a callback, which cannot travel on D-Bus\\\"/>",
         })
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;

    // gdbus prints the XML itself, so these pieces need no backslashes. Quotes inside an attribute
    // value still arrive as &quot;.
    auto probe = world.gdbus({"introspect", "--xml", "--dest", kDest, "--object-path",
                              "/org/plexa/Unified/ProbeService"});
    ASSERT_EQ(probe.exitCode, 0) << probe.describe();
    EXPECT_NE(probe.out.find("value=\"strange(a (broken, parameter list): the parameters text "
                             "&quot;a (broken, parameter list&quot; does not parse into typed "
                             "parameters\""),
              std::string::npos)
        << probe.out;
    EXPECT_NE(probe.out.find("value=\"listen(callback listener): parameter &quot;listener&quot;: "
                             "&quot;callback&quot; is a callback, which cannot travel on D-Bus\""),
              std::string::npos);
    // An omitted method may appear in its annotation, but not as a callable method element as
    // well.
    EXPECT_EQ(probe.out.find("<method name=\"strange\""), std::string::npos);
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusIntrospect, ObjectManagerListsServicesAndHandedOutObjects) {
    BusWorld world;
    auto added = world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                               "org.plexa.Unified.ContactService", "addContact_ss", "ss",
                               "Grace Hopper", "grace@example.org"});
    ASSERT_EQ(added.exitCode, 0) << added.describe();
    // Three characters come before the path and two after it, so the length is the size minus 5:
    // for o "/a" with its newline, 7 characters, substr(3, 2) gives /a. The exit code is asserted
    // first because substr would throw on empty output.
    const std::string path = added.out.substr(3, added.out.size() - 5);  // o "PATH"\n
    auto managed =
        world.gdbus({"call", "--dest", kDest, "--object-path", "/org/plexa/Unified", "--method",
                     "org.freedesktop.DBus.ObjectManager.GetManagedObjects"});
    ASSERT_EQ(managed.exitCode, 0) << managed.describe();
    EXPECT_NE(managed.out.find("'/org/plexa/Unified/ContactService': "
                               "{'org.plexa.Unified.ContactService': {"),
              std::string::npos)
        << managed.out;
    // The searched text runs from the path through the interface name into card, so it ties the
    // values to this contact and also expects card to be the first property printed.
    EXPECT_NE(managed.out.find("'" + path +
                               "': {'org.plexa.Unified.Contact': {'card': "
                               "<'Grace Hopper;grace@example.org'>"),
              std::string::npos)
        << managed.out;
    EXPECT_NE(managed.out.find("'email': <'grace@example.org'>"), std::string::npos);
    // The broken plug-in is no managed object, and asking did not stop the bridge.
    EXPECT_EQ(managed.out.find("BrokenService"), std::string::npos);
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
