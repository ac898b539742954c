// Calls and properties through busctl, gdbus and python3-dbus, with exact results.
#include <gtest/gtest.h>

#include "BusWorld.h"

namespace bustest {
namespace {

// Drives a running bridge from outside with three independent D-Bus clients and compares their
// printed output character by character. Each test starts its own BusWorld, so contacts and
// accounts begin fresh, while calls inside a test build on one another. Paths of new objects are
// taken from the answers and used as targets for later calls. Each world ends with stopBridge,
// whose 0 shows that the bridge also shut down in order.
const std::string kContacts = "/org/plexa/Unified/ContactService";
const std::string kContactsInterface = "org.plexa.Unified.ContactService";
const std::string kAccounts = "/org/plexa/Unified/AccountService";
const std::string kAccountsInterface = "org.plexa.Unified.AccountService";

// The object path in busctl's answer `o "PATH"`.
std::string pathOf(const ProgramRun& run) {
    // Takes what lies between the outer quotes: in o "/a/1" they stand at 2 and 7, so four
    // characters from 3 on give /a/1. An answer without quotes, such as that of a failed call,
    // gives an empty string.
    const auto first = run.out.find('"');
    const auto last = run.out.rfind('"');
    return first == std::string::npos ? std::string() : run.out.substr(first + 1, last - first - 1);
}

// The steps share one contact list, so their order matters: Ada is added, renamed and selected,
// Alan is added and removed, and Ada goes last. Moving a step changes the counts and lists
// expected after it.
TEST(BusCall, BusctlAndGdbusRunMethodsAndProperties) {
    BusWorld world;
    // The suffix of addContact_ss is the argument signature and tells overloads apart; the
    // separate "ss" is busctl's own signature for the values that follow.
    auto added = world.busctl({"call", kDest, kContacts, kContactsInterface, "addContact_ss", "ss",
                               "Ada Lovelace", "ada@example.org"});
    // An ASSERT, because the path in this answer is the target of most later calls.
    ASSERT_EQ(added.exitCode, 0) << added.describe();
    const std::string ada = pathOf(added);
    // Searching backwards from position 0 makes this a test of the prefix. The rest of the path is
    // chosen by the bridge and left open.
    EXPECT_EQ(ada.rfind("/org/plexa/Unified/objects/", 0), 0u) << ada;

    // gdbus builds the arguments from the introspection data.
    auto found = world.gdbus({"call", "--dest", kDest, "--object-path", kContacts, "--method",
                              kContactsInterface + ".findContact", "ada@example.org"});
    EXPECT_EQ(found.out, "(objectpath '" + ada + "',)\n") << found.describe();
    // No contact is found, and the missing object is answered as "/", since D-Bus has no null and
    // an object path may not be empty.
    auto missing = world.gdbus({"call", "--dest", kDest, "--object-path", kContacts, "--method",
                                kContactsInterface + ".findContact", "nobody@example.org"});
    EXPECT_EQ(missing.out, "(objectpath '/',)\n") << missing.describe();

    // The object's properties: read, set, read back.
    auto name =
        world.busctl({"get-property", kDest, ada, "org.plexa.Unified.Contact", "displayName"});
    EXPECT_EQ(name.out, "s \"Ada Lovelace\"\n") << name.describe();
    auto set = world.busctl(
        {"set-property", kDest, ada, "org.plexa.Unified.Contact", "displayName", "s", "Ada King"});
    EXPECT_EQ(set.exitCode, 0) << set.describe();
    // Each busctl run is a client of its own, so the new name must have reached the service and
    // not just the first client's view.
    name = world.busctl({"get-property", kDest, ada, "org.plexa.Unified.Contact", "displayName"});
    EXPECT_EQ(name.out, "s \"Ada King\"\n");
    auto favourite = world.busctl(
        {"set-property", kDest, ada, "org.plexa.Unified.Contact", "favourite", "b", "true"});
    EXPECT_EQ(favourite.exitCode, 0) << favourite.describe();
    auto nickname = world.busctl(
        {"set-property", kDest, ada, "org.plexa.Unified.Contact", "nickname", "s", "Enchantress"});
    EXPECT_EQ(nickname.exitCode, 0) << nickname.describe();
    // Collects the effects of the three sets above. The card is derived from the other values: it
    // already shows the new name, and has no third part as the phone is empty.
    auto all = world.gdbus({"call", "--dest", kDest, "--object-path", ada, "--method",
                            "org.freedesktop.DBus.Properties.GetAll", "org.plexa.Unified.Contact"});
    EXPECT_EQ(all.out,
              "({'card': <'Ada King;ada@example.org'>, 'displayName': <'Ada King'>, 'email': "
              "<'ada@example.org'>, 'favourite': <true>, 'nickname': <'Enchantress'>, 'phone': "
              "<''>, 'presence': <'Offline'>},)\n")
        << all.describe();

    // Lists, chars, objects as arguments, and a writable object property.
    world.busctl({"call", kDest, kContacts, kContactsInterface, "addContact_ss", "ss",
                  "Alan Turing", "alan@example.org"});
    // The character travels as a byte, and 65 is 'A'. Both Ada and Alan match, so the array has
    // length 2; Ada's path is known in full, Alan's just by its prefix.
    auto initial = world.busctl(
        {"call", kDest, kContacts, kContactsInterface, "findContactsByInitial", "y", "65"});
    EXPECT_EQ(initial.out.rfind("ao 2 \"" + ada + "\" \"/org/plexa/Unified/objects/", 0), 0u)
        << initial.describe();
    auto select = world.busctl(
        {"set-property", kDest, kContacts, kContactsInterface, "selectedContact", "o", ada});
    EXPECT_EQ(select.exitCode, 0) << select.describe();
    auto selected =
        world.busctl({"get-property", kDest, kContacts, kContactsInterface, "selectedContact"});
    EXPECT_EQ(selected.out, "o \"" + ada + "\"\n");
    // The path "/" works as null on the way in too, and clears the selection made above.
    auto cleared = world.busctl(
        {"set-property", kDest, kContacts, kContactsInterface, "selectedContact", "o", "/"});
    EXPECT_EQ(cleared.exitCode, 0) << cleared.describe();
    // busctl wants the array length, 2, before the elements. One address is unknown, so the answer
    // counts one removal, and the count read next is 1, for Ada.
    auto removed = world.busctl({"call", kDest, kContacts, kContactsInterface, "removeContacts_as",
                                 "as", "2", "alan@example.org", "nobody@example.org"});
    EXPECT_EQ(removed.out, "i 1\n") << removed.describe();
    auto count =
        world.busctl({"get-property", kDest, kContacts, kContactsInterface, "contactCount"});
    EXPECT_EQ(count.out, "i 1\n");
    // A plain overloaded name reaches the overload whose signature the call has.
    auto byEmail = world.busctl(
        {"call", kDest, kContacts, kContactsInterface, "removeContact", "s", "ada@example.org"});
    EXPECT_EQ(byEmail.out, "b true\n") << byEmail.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

// These types have no D-Bus form of their own here: enumeration values travel as their names and a
// structure as its text, both with signature "s".
TEST(BusCall, EnumerationsStructuresAndLists) {
    BusWorld world;
    const std::string presence = "/org/plexa/Unified/PresenceService";
    const std::string presenceInterface = "org.plexa.Unified.PresenceService";
    auto status = world.busctl(
        {"call", kDest, presence, presenceInterface, "setStatus", "ss", "Away", "lunch"});
    EXPECT_EQ(status.exitCode, 0) << status.describe();
    auto read = world.busctl({"get-property", kDest, presence, presenceInterface, "status"});
    EXPECT_EQ(read.out, "s \"Away\"\n") << read.describe();
    // The answer is the number of statuses taken over, so both names must have been recognised.
    auto statuses = world.busctl({"call", kDest, presence, presenceInterface,
                                  "setSimulatedStatuses", "as", "2", "Busy", "Available"});
    EXPECT_EQ(statuses.out, "i 2\n") << statuses.describe();
    auto card = world.busctl({"call", kDest, kContacts, kContactsInterface, "addContact_s", "s",
                              "Edsger Dijkstra;edsger@example.org;555"});
    ASSERT_EQ(card.exitCode, 0) << card.describe();
    // Reads the card back from the new object. The third part, 555, shows that the phone survived
    // parsing and rendering.
    auto phone =
        world.busctl({"get-property", kDest, pathOf(card), "org.plexa.Unified.Contact", "card"});
    EXPECT_EQ(phone.out, "s \"Edsger Dijkstra;edsger@example.org;555\"\n") << phone.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

// Masking is decided when the bridge starts, so each mode needs a world of its own. Secrets are
// sent as plain strings in both modes; the option affects what comes out.
TEST(BusCall, SecureStringsAreMaskedUnlessRevealedAndCanBeSentIn) {
    for (const bool reveal : {false, true}) {
        SCOPED_TRACE(reveal ? "revealed" : "masked");
        BusWorld::Options options;
        if (reveal)
            options.bridgeArgs = {"--reveal-secrets"};
        BusWorld world(options);
        auto created = world.busctl({"call", kDest, kAccounts, kAccountsInterface,
                                     "createAccount_sss", "sss", "Raven", "ada", "s3cret-pass"});
        EXPECT_EQ(created.out, "b true\n") << created.describe();
        // Signing in with the same password proves that it arrived unmasked and unchanged, and
        // comes before the token is read.
        auto signedIn = world.busctl({"call", kDest, kAccounts, kAccountsInterface, "signIn_sss",
                                      "sss", "Raven", "ada", "s3cret-pass"});
        EXPECT_EQ(signedIn.out, "b true\n") << signedIn.describe();
        auto token = world.busctl({"get-property", kDest, kAccounts, kAccountsInterface, "token"});
        ASSERT_EQ(token.exitCode, 0) << token.describe();
        // The token's value is not known in advance. The checks ask that it is not the mask and
        // that the output is longer than the five characters of an empty string's answer, so a
        // missing token fails too.
        if (reveal) {
            EXPECT_NE(token.out, "s \"********\"\n");
            EXPECT_GT(token.out.size(), std::string("s \"\"\n").size());
        } else {
            EXPECT_EQ(token.out, "s \"********\"\n");
        }
        EXPECT_EQ(world.stopBridge(), 0);
    }
}

TEST(BusCall, PythonClientCallsAndReadsTypedValues) {
    BusWorld world;
    // The client finds the bus through BUS_ADDRESS in its environment. It prints type names as
    // well as values, because the typed wrappers of python3-dbus show which D-Bus types were
    // really sent.
    const std::string script = R"PY(
import os, dbus
bus = dbus.bus.BusConnection(os.environ["BUS_ADDRESS"])
contacts = bus.get_object("org.plexa.Unified", "/org/plexa/Unified/ContactService")
service = dbus.Interface(contacts, "org.plexa.Unified.ContactService")
path = service.addContact_ss("Barbara Liskov", "barbara@example.org")
props = dbus.Interface(contacts, "org.freedesktop.DBus.Properties")
count = props.Get("org.plexa.Unified.ContactService", "contactCount")
contact = bus.get_object("org.plexa.Unified", path)
email = dbus.Interface(contact, "org.freedesktop.DBus.Properties").Get("org.plexa.Unified.Contact", "email")
print(type(path).__name__, type(count).__name__, int(count), str(email))
)PY";
    auto run = world.python(script);
    // An object path and a 32-bit integer are expected, not a plain string or another width. The
    // count is 1 because this world is new.
    EXPECT_EQ(run.out, "ObjectPath Int32 1 barbara@example.org\n") << run.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
