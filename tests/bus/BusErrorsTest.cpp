// Bad input: each answers its documented D-Bus error with the exact message, and the bridge
// keeps serving.
#include <gtest/gtest.h>

#include "BusWorld.h"

namespace bustest {
namespace {

// Makes one call with python3-dbus and prints "ok" or "<error name>: <message>".
const char* const kCaller = R"PY(
import os, sys, json, dbus
bus = dbus.bus.BusConnection(os.environ["BUS_ADDRESS"])
path, interface, member, signature = sys.argv[1:5]
try:
    bus.call_blocking("org.plexa.Unified", path, interface, member, signature, json.loads(sys.argv[5]))
    print("ok")
except dbus.exceptions.DBusException as error:
    print("%s: %s" % (error.get_dbus_name(), error.get_dbus_message()))
)PY";

// One row of the table: a single call and the exact line that kCaller must print for it. A call
// that succeeds by mistake prints "ok" and so fails the comparison.
struct BadCall {
    const char* what;
    // Passed on unchanged as the script's command-line arguments, so the order is fixed and all
    // five must be present. The last is a JSON list, "[]" for a call without arguments.
    std::vector<std::string> call;  // path, interface, member, signature, JSON arguments
    std::string answer;             // "NAME: MESSAGE"
};

// Runs every row against the same bridge, so an error that damaged its state would show in the
// rows after it.
TEST(BusErrors, EachBadCallAnswersItsErrorAndTheBridgeGoesOn) {
    BusWorld world;
    // Target of the rows about signatures, overloads and unknown names. The wrong-signature
    // answers quote both the expected and the given signature, and the overload answer lists the
    // exported names to use instead.
    const std::string contacts = "/org/plexa/Unified/ContactService";
    const std::string contactsInterface = "org.plexa.Unified.ContactService";
    // Its float property separates two refusals. 1e300 fits the double that D-Bus carries but not
    // a float, whose limit is about 3.4e38, so the range check answers. -2.0 converts well and is
    // turned down later by the plug-in, with another message.
    const std::string accounts = "/org/plexa/Unified/AccountService";
    // Supplies the misbehaviour that the other services do not show: a method that throws, one
    // whose result does not match its declared type, and one whose parameter text cannot be
    // parsed. It also has bump, the proof of life used after each row.
    const std::string probe = "/org/plexa/Unified/ProbeService";
    const std::string probeInterface = "org.plexa.Unified.ProbeService";
    // The standard interface for properties. Set takes "ssv": the interface, the property and the
    // value as a variant, whose inner type the Python client derives from the JSON value, so "x"
    // arrives as "s" where an object path is wanted.
    const std::string properties = "org.freedesktop.DBus.Properties";
    // Serves as a harmless call for rows in which the path itself is the mistake. For
    // BrokenService it also asks for the plug-in to be loaded, which gives ServiceUnavailable
    // instead of UnknownObject.
    const std::string introspectable = "org.freedesktop.DBus.Introspectable";
    // The expected texts are complete, so a changed message in the bridge or the interpreter needs
    // its row changed as well. Standard D-Bus error names stand for mistakes of the caller; names
    // under org.plexa.Unified.Error stand for failures on the plug-in's side.
    const std::vector<BadCall> table = {
        {"wrong signature",
         {contacts, contactsInterface, "contactAt", "s", R"(["x"])"},
         "org.freedesktop.DBus.Error.InvalidArgs: Method \"contactAt\" takes arguments \"i\", the "
         "call gave \"s\""},
        {"too many arguments",
         {contacts, contactsInterface, "findContact", "ss", R"(["a", "b"])"},
         "org.freedesktop.DBus.Error.InvalidArgs: Method \"findContact\" takes arguments \"s\", "
         "the call gave \"ss\""},
        {"unknown object",
         {"/org/plexa/Unified/NoSuchService", introspectable, "Introspect", "", "[]"},
         "org.freedesktop.DBus.Error.UnknownObject: No object at path "
         "\"/org/plexa/Unified/NoSuchService\""},
        {"object path outside the bridge",
         {"/com/example", introspectable, "Introspect", "", "[]"},
         "org.freedesktop.DBus.Error.UnknownObject: No object at path \"/com/example\""},
        {"unknown member",
         {contacts, contactsInterface, "noSuchMethod", "", "[]"},
         "org.freedesktop.DBus.Error.UnknownMethod: No Method or Property named \"noSuchMethod\" "
         "was found."},
        {"unknown interface",
         {contacts, "org.example.Nope", "findContact", "s", R"(["x"])"},
         "org.freedesktop.DBus.Error.UnknownInterface: No interface \"org.example.Nope\" at "
         "/org/plexa/Unified/ContactService"},
        {"property called as a method",
         {contacts, contactsInterface, "contactCount", "", "[]"},
         "org.freedesktop.DBus.Error.UnknownMethod: \"contactCount\" is a property: use "
         "org.freedesktop.DBus.Properties"},
        {"overload with no such signature",
         {contacts, contactsInterface, "removeContact", "i", "[1]"},
         "org.freedesktop.DBus.Error.InvalidArgs: No overload of \"removeContact\" takes "
         "arguments \"i\"; the overloads are exported as removeContact_o(o), removeContact_s(s)"},
        {"left-out member",
         {probe, probeInterface, "strange", "", "[]"},
         "org.freedesktop.DBus.Error.UnknownMethod: Method \"strange\" is not exported: the "
         "parameters text \"a (broken, parameter list\" does not parse into typed parameters"},
        {"value out of the range of the type",
         {accounts, properties, "Set", "ssv",
          R"(["org.plexa.Unified.AccountService", "tokenLifetimeHours", 1e300])"},
         "org.freedesktop.DBus.Error.InvalidArgs: Property \"tokenLifetimeHours\": the value is "
         "out of the range of float"},
        {"value the plug-in refuses",
         {accounts, properties, "Set", "ssv",
          R"(["org.plexa.Unified.AccountService", "tokenLifetimeHours", -2.0])"},
         "org.freedesktop.DBus.Error.InvalidArgs: The parameters entered for Property "
         "\"settokenLifetimeHours\" are not valid.  Only one parameter can be accepted to set the "
         "Property and the type must be \"float\"."},
        {"enumeration value the plug-in refuses",
         {"/org/plexa/Unified/PresenceService", "org.plexa.Unified.PresenceService", "setStatus",
          "ss", R"(["Bogus", "hi"])"},
         "org.freedesktop.DBus.Error.InvalidArgs: The parameters entered for Method \"setStatus\" "
         "are not valid.  Either the type of one ore more parameters entered are not correct, or "
         "the number of parameters entered is not correct."},
        {"set of a read-only property",
         {contacts, properties, "Set", "ssv",
          R"(["org.plexa.Unified.ContactService", "contactCount", 3])"},
         "org.freedesktop.DBus.Error.PropertyReadOnly: Property \"contactCount\" is read-only."},
        {"set with the wrong type",
         {contacts, properties, "Set", "ssv",
          R"(["org.plexa.Unified.ContactService", "selectedContact", "x"])"},
         "org.freedesktop.DBus.Error.InvalidArgs: Property \"selectedContact\" has type \"o\", the "
         "value has \"s\""},
        {"unknown property",
         {contacts, properties, "Get", "ss", R"(["org.plexa.Unified.ContactService", "nothing"])"},
         "org.freedesktop.DBus.Error.UnknownProperty: No Method or Property named \"nothing\" was "
         "found."},
        {"property of another interface",
         {contacts, properties, "Get", "ss", R"(["org.example.Other", "contactCount"])"},
         "org.freedesktop.DBus.Error.UnknownInterface: No interface \"org.example.Other\" at "
         "/org/plexa/Unified/ContactService"},
        {"object argument that is no exported object",
         {contacts, contactsInterface, "removeContact_o", "o",
          R"(["/org/plexa/Unified/objects/777"])"},
         "org.freedesktop.DBus.Error.InvalidArgs: Argument 1 (\"contact\"): "
         "\"/org/plexa/Unified/objects/777\" is no exported object"},
        {"plug-in that cannot be loaded",
         {"/org/plexa/Unified/BrokenService", introspectable, "Introspect", "", "[]"},
         "org.plexa.Unified.Error.ServiceUnavailable: No Service called \"BrokenService\" was "
         "found."},
        {"plug-in code that throws",
         {probe, probeInterface, "fail", "", "[]"},
         "org.plexa.Unified.Error.PluginException: Plug-in code threw an exception: the probe "
         "failed on purpose"},
        {"result that does not fit the declared type",
         {probe, probeInterface, "answerVoid", "", "[]"},
         "org.plexa.Unified.Error.Unrepresentable: Method \"answerVoid\" answered a value of type "
         "\"VOID\" where \"int\" is declared"},
    };
    // Counts the good calls made so far, to be compared with the counter inside the probe service.
    int bumps = 0;
    for (const BadCall& bad : table) {
        SCOPED_TRACE(bad.what);
        // Starts a new Python process per row, so no client state is carried over between calls.
        auto run = world.python(kCaller, bad.call);
        EXPECT_EQ(run.out, bad.answer + "\n") << run.describe();
        // Still serving: a good call right after.
        auto bump = world.busctl({"call", kDest, probe, probeInterface, "bump"});
        // Incremented before the comparison: the first row expects "i 1", the second "i 2". A
        // bridge that had restarted in between would begin again at 1 and fail here, even though
        // it answers.
        EXPECT_EQ(bump.out, "i " + std::to_string(++bumps) + "\n") << bump.describe();
    }
    // After all the errors the bridge must still stop with exit code 0.
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
