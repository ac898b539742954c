// Load: 8 concurrent clients × 1000 calls; every call answered exactly once, nothing lost, and
// the bridge's tables do not grow from one round to the next.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "BusWorld.h"

namespace bustest {
namespace {

// One client: 1000 calls; every tenth adds a contact and removes it again (objects come and go),
// the others bump the probe's counter and record the value each answer carries.
const char* const kClient = R"PY(
import os, sys, dbus
bus = dbus.bus.BusConnection(os.environ["BUS_ADDRESS"])
probe = dbus.Interface(bus.get_object("org.plexa.Unified", "/org/plexa/Unified/ProbeService"),
                       "org.plexa.Unified.ProbeService")
contacts = dbus.Interface(bus.get_object("org.plexa.Unified", "/org/plexa/Unified/ContactService"),
                          "org.plexa.Unified.ContactService")
client, round_ = sys.argv[1], sys.argv[2]
values = []
for i in range(1000):
    if i % 10 == 0:
        email = "c%s-r%s-%d@example.org" % (client, round_, i)
        path = contacts.addContact_ss("Client " + client, email)
        assert path.startswith("/org/plexa/Unified/objects/"), path
        assert contacts.removeContact_s(email) == True
        values.append("ok")
    else:
        values.append(str(int(probe.bump())))
print(" ".join(values))
)PY";

std::string bridgeProperty(const BusWorld& world, const std::string& name) {
    return world
        .busctl({"get-property", kDest, "/org/plexa/Unified", "org.plexa.Unified.Bridge", name})
        .out;
}

TEST(BusLoad, EightClientsTimesAThousandCallsAreEachAnsweredOnce) {
    BusWorld world;
    std::string objectsAfterFirst;
    std::string subscriptionsAfterFirst;
    int bumps = 0;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Child> clients;
        for (int client = 0; client < 8; ++client)
            clients.emplace_back(
                world.pythonCommand(kClient, {std::to_string(client), std::to_string(round)}));
        std::multiset<int> values;
        for (Child& client : clients) {
            ASSERT_EQ(client.wait(), 0) << client.errors();
            std::istringstream words(client.output());
            int answers = 0;
            for (std::string word; words >> word; ++answers) {
                if (word != "ok")
                    values.insert(std::stoi(word));
            }
            EXPECT_EQ(answers, 1000);
        }
        // The counter went up by one per bump: each value exactly once, none missing.
        ASSERT_EQ(values.size(), 8u * 900u);
        int expected = bumps + 1;
        for (int value : values)
            ASSERT_EQ(value, expected++);
        bumps += static_cast<int>(values.size());

        EXPECT_EQ(bridgeProperty(world, "PendingCalls"), "u 1\n");  // the Get itself
        const std::string objects = bridgeProperty(world, "ExportedObjects");
        const std::string subscriptions = bridgeProperty(world, "Subscriptions");
        if (round == 1) {
            objectsAfterFirst = objects;
            subscriptionsAfterFirst = subscriptions;
        } else {
            EXPECT_EQ(objects, objectsAfterFirst);
            EXPECT_EQ(subscriptions, subscriptionsAfterFirst);
        }
        // At most the recently handed-out objects the bridge keeps alive.
        EXPECT_LE(std::stoi(objects.substr(2)), 64) << objects;
    }
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
