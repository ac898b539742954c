// PropertiesChanged and the ObjectManager signals, as busctl monitor, gdbus monitor and a
// python3-dbus subscriber see them.
#include <gtest/gtest.h>

#include "BusWorld.h"

namespace bustest {
namespace {

// Each test starts a watcher as a child process, waits until it is listening, causes a change with
// busctl and then checks what the watcher printed. The wait comes first because the bus delivers a
// signal only to those already asking for it, so an early change would be missed. Changes are
// caused in three ways: by setting a property, by a method call that alters one, and by objects
// that come and go.
const std::string kPresence = "/org/plexa/Unified/PresenceService";
const std::string kPresenceInterface = "org.plexa.Unified.PresenceService";

TEST(BusSignals, BusctlMonitorShowsPropertyChanges) {
    BusWorld world;
    Child monitor({"busctl", "--address=" + world.address(), "monitor", kDest}, true);
    ASSERT_TRUE(monitor.waitForLine("Monitoring bus message stream.")) << monitor.output();
    auto set = world.busctl({"set-property", kDest, kPresence, kPresenceInterface, "statusMessage",
                             "s", "in a meeting"});
    ASSERT_EQ(set.exitCode, 0) << set.describe();
    // The three waits follow the layout of one message: its header with the member, then the
    // property's name, then the new value.
    ASSERT_TRUE(monitor.waitForLine("Member=PropertiesChanged")) << monitor.output();
    ASSERT_TRUE(monitor.waitForLine("STRING \"statusMessage\";")) << monitor.output();
    ASSERT_TRUE(monitor.waitForLine("STRING \"in a meeting\";")) << monitor.output();
    // The monitor does not end by itself, so it is stopped before the bridge is.
    monitor.stop(SIGTERM);
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusSignals, GdbusMonitorShowsChangesOfObjectsAndServices) {
    BusWorld world;
    auto added = world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                               "org.plexa.Unified.ContactService", "addContact_ss", "ss", "Ken",
                               "ken@example.org"});
    ASSERT_EQ(added.exitCode, 0) << added.describe();
    // busctl prints the path as o "/path" and a newline. Three characters go at the front and two
    // at the end, hence the 5: an output of 7 characters leaves a path of 2.
    const std::string ken = added.out.substr(3, added.out.size() - 5);
    Child monitor({"gdbus", "monitor", "--address", world.address(), "--dest", kDest}, true);
    ASSERT_TRUE(awaitMonitoring(world, monitor)) << monitor.output();
    world.busctl(
        {"set-property", kDest, ken, "org.plexa.Unified.Contact", "phone", "s", "555-0100"});
    // The empty list at the end holds the invalidated names: the new value travels in the signal
    // itself, so a client need not ask for it.
    ASSERT_TRUE(monitor.waitForLine(ken + ": org.freedesktop.DBus.Properties.PropertiesChanged "
                                          "('org.plexa.Unified.Contact', {'phone': <'555-0100'>}, "
                                          "@as [])"))
        << monitor.output();
    // A change made by a method call: the service's count and list follow.
    world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                  "org.plexa.Unified.ContactService", "removeContact_s", "s", "ken@example.org"});
    // Ken was the only contact added, so removing him brings the count to 0 without anyone setting
    // the property.
    ASSERT_TRUE(monitor.waitForLine(
        "/org/plexa/Unified/ContactService: org.freedesktop.DBus.Properties.PropertiesChanged "
        "('org.plexa.Unified.ContactService', {'contactCount': <0>}, @as [])"))
        << monitor.output();
    monitor.stop(SIGTERM);
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusSignals, PythonSubscriberReceivesPropertiesChanged) {
    BusWorld world;
    // Collects one line per changed property and leaves the loop once it has two. The timeout of
    // 60 seconds also leaves the loop, so a lost signal shows up as missing output and not as a
    // test that hangs.
    const std::string script = R"PY(
import os, sys, dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(os.environ["BUS_ADDRESS"])
loop = GLib.MainLoop()
seen = []
def changed(interface, values, invalidated, path=None):
    for name in sorted(values):
        seen.append("%s %s %s=%r" % (path, interface, name, values[name]))
    if len(seen) >= 2:
        loop.quit()
bus.add_signal_receiver(changed, signal_name="PropertiesChanged",
                        dbus_interface="org.freedesktop.DBus.Properties",
                        bus_name="org.plexa.Unified", path_keyword="path")
bus.get_name_owner("org.plexa.Unified")  # the match is in place once this answers
print("ready", flush=True)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
for line in seen:
    print(line)
)PY";
    Child subscriber(world.pythonCommand(script));
    ASSERT_TRUE(subscriber.waitForLine("ready")) << subscriber.output() << subscriber.errors();
    // One change comes from a method call and the next from setting a property; the subscriber
    // must see both, in this order.
    world.busctl({"call", kDest, "/org/plexa/Unified/ProbeService",
                  "org.plexa.Unified.ProbeService", "bump"});
    world.busctl(
        {"set-property", kDest, kPresence, kPresenceInterface, "statusMessage", "s", "away"});
    EXPECT_EQ(subscriber.wait(), 0) << subscriber.errors();
    // Compared as a whole, so an extra signal before the second change would fail the test too.
    // The counter is 1 because this is the first bump in a fresh world.
    EXPECT_EQ(subscriber.output(),
              "ready\n"
              "/org/plexa/Unified/ProbeService org.plexa.Unified.ProbeService "
              "counter=dbus.Int32(1, variant_level=1)\n"
              "/org/plexa/Unified/PresenceService org.plexa.Unified.PresenceService "
              "statusMessage=dbus.String('away', variant_level=1)\n");
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusSignals, AnObjectThatGoesAwayTakesItsPathWithInterfacesRemoved) {
    BusWorld::Options options;
    // With no recent objects kept, the bridge does not hold on to the contact after its removal.
    // With the default, its path could outlive the removal and the signal awaited below might not
    // come.
    options.bridgeArgs = {"--recent-objects", "0"};
    BusWorld world(options);
    Child monitor({"gdbus", "monitor", "--address", world.address(), "--dest", kDest,
                   "--object-path", "/org/plexa/Unified"},
                  true);
    ASSERT_TRUE(monitor.waitForLine("is owned by")) << monitor.output();
    auto added = world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                               "org.plexa.Unified.ContactService", "addContact_ss", "ss", "Lin",
                               "lin@example.org"});
    ASSERT_EQ(added.exitCode, 0) << added.describe();
    const std::string lin = added.out.substr(3, added.out.size() - 5);
    // Handing out the path in the answer to addContact_ss is what announces the object. The text
    // stops at the opening brace, so the contact's properties are left open.
    ASSERT_TRUE(monitor.waitForLine("InterfacesAdded (objectpath '" + lin +
                                    "', {'org.plexa.Unified.Contact': {"))
        << monitor.output();
    auto removed = world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                                 "org.plexa.Unified.ContactService", "removeContact_s", "s",
                                 "lin@example.org"});
    EXPECT_EQ(removed.out, "b true\n");
    // Removing the contact from the service lets go of the object, and the bridge then reports the
    // path as gone without a further call.
    ASSERT_TRUE(monitor.waitForLine("InterfacesRemoved (objectpath '" + lin +
                                    "', ['org.plexa.Unified.Contact'])"))
        << monitor.output();
    auto gone = world.busctl({"introspect", kDest, lin});
    EXPECT_NE(gone.exitCode, 0);
    auto count = world.busctl({"get-property", kDest, "/org/plexa/Unified",
                               "org.plexa.Unified.Bridge", "ExportedObjects"});
    // Checks the table as well as the signal: the entry itself is gone, not only announced as
    // removed.
    EXPECT_EQ(count.out, "u 0\n") << count.describe();
    monitor.stop(SIGTERM);
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
