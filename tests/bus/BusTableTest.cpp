// The table of exported objects at its limit of 4096 paths: living objects keep their paths, a
// change costs what changed, and no answer holds a path that is already gone.
#include <gtest/gtest.h>

#include <chrono>

#include <sstream>
#include <string>

#include "BusWorld.h"
#include "SdBusClient.h"

namespace bustest {
namespace {

const std::string kContacts = "/org/plexa/Unified/ContactService";
const std::string kContactsInterface = "org.plexa.Unified.ContactService";
const std::string kProbe = "/org/plexa/Unified/ProbeService";
const std::string kProbeInterface = "org.plexa.Unified.ProbeService";

// "Name i;c<i>@example.org" for i in [first, first + count), joined by "|".
std::string cards(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += (text.empty() ? "" : "|") +
                ("Name " + std::to_string(i) + ";c" + std::to_string(i) + "@example.org");
    return text;
}

SdBusClient::Reply getContacts(SdBusClient& client) {
    return client.call(kContacts, "org.freedesktop.DBus.Properties", "Get", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "ss", kContactsInterface.c_str(), "contacts");
    });
}

// The paths of a Get answer holding `ao`.
std::vector<std::string> pathsOf(const SdBusClient::Reply& reply) {
    std::vector<std::string> paths;
    sd_bus_message* m = reply.message.get();
    if (sd_bus_message_enter_container(m, 'v', "ao") < 0 ||
        sd_bus_message_enter_container(m, 'a', "o") < 0)
        return paths;
    for (const char* path = nullptr; sd_bus_message_read_basic(m, 'o', &path) > 0;)
        paths.emplace_back(path);
    return paths;
}

SdBusClient::Reply addContact(SdBusClient& client, const std::string& email) {
    return client.call(kContacts, kContactsInterface, "addContact_ss", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "ss", "Late", email.c_str());
    });
}

// The InterfacesAdded and InterfacesRemoved lines of `text` after the first line holding `from`
// up to the one holding `to`.
std::pair<int, int> announcements(const std::string& text, const std::string& from,
                                  const std::string& to) {
    std::istringstream lines(text);
    int added = 0;
    int removed = 0;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (!inside) {
            inside = line.find(from) != std::string::npos;
            continue;
        }
        if (line.find(to) != std::string::npos)
            break;
        added += line.find("InterfacesAdded") != std::string::npos;
        removed += line.find("InterfacesRemoved") != std::string::npos;
    }
    return {added, removed};
}

TEST(BusTable, AtTheLimitLivingObjectsKeepTheirPathsAndAnswersAreKeptWholeOrRefused) {
    BusWorld world;
    SdBusClient client(world.address());
    auto imported = client.call(
        kContacts, kContactsInterface, "importContacts",
        [](sd_bus_message* m) { return sd_bus_message_append(m, "s", cards(0, 4095).c_str()); });
    ASSERT_TRUE(imported.ok()) << imported.errorName << ": " << imported.errorMessage;
    auto first = pathsOf(getContacts(client));
    ASSERT_EQ(first.size(), 4095u);

    Child monitor({"gdbus", "monitor", "--address", world.address(), "--dest", kDest});
    ASSERT_TRUE(awaitMonitoring(world, monitor)) << monitor.output();
    // The probe's counter as the monitoring left it ("i N"); the markers count on from there.
    auto now = world.busctl({"get-property", kDest, kProbe, kProbeInterface, "counter"});
    ASSERT_EQ(now.exitCode, 0) << now.describe();
    int counter = std::stoi(now.out.substr(2));
    const int base = counter;
    const auto marker = [&](int n) {
        EXPECT_TRUE(client.call(kProbe, kProbeInterface, "bump").ok());
        const std::string line = "{'counter': <" + std::to_string(++counter) + ">}";
        EXPECT_EQ(counter, n);
        EXPECT_TRUE(monitor.waitForLine(line));
        return line;
    };
    const std::string one = marker(base + 1);
    // The last free path: one object announced, nothing else touched.
    auto fits = addContact(client, "fits@example.org");
    EXPECT_TRUE(fits.ok()) << fits.errorName << ": " << fits.errorMessage;
    const std::string two = marker(base + 2);
    // The table is full: the answer is refused, nothing is evicted or announced again.
    auto refused = addContact(client, "refused@example.org");
    EXPECT_EQ(refused.errorName, "org.freedesktop.DBus.Error.LimitsExceeded");
    EXPECT_EQ(refused.errorMessage,
              "Method \"addContact_ss\" answered an object beyond the bridge's limit of object "
              "paths; try again later");
    const std::string three = marker(base + 3);
    EXPECT_EQ(announcements(monitor.output(), one, two), std::make_pair(1, 0));
    EXPECT_EQ(announcements(monitor.output(), two, three), std::make_pair(0, 0));

    // A list with an object that cannot get a path is refused whole.
    auto whole = getContacts(client);
    EXPECT_EQ(whole.errorName, "org.freedesktop.DBus.Error.LimitsExceeded");
    // Every path answered before still reaches its object.
    for (const std::string& path : {first.front(), first.back()}) {
        auto name =
            world.busctl({"get-property", kDest, path, "org.plexa.Unified.Contact", "displayName"});
        EXPECT_EQ(name.exitCode, 0) << path << ": " << name.describe();
    }
    // Once the unexported contact is gone, the list fits again.
    auto removed = client.call(
        kContacts, kContactsInterface, "removeContact_s",
        [](sd_bus_message* m) { return sd_bus_message_append(m, "s", "refused@example.org"); });
    EXPECT_TRUE(removed.ok()) << removed.errorName << ": " << removed.errorMessage;
    EXPECT_EQ(pathsOf(getContacts(client)).size(), 4096u);
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
