// The figures of a running bridge, read from its org.plexa.Unified.Diagnostics interface.
#include "BusFigures.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <functional>

namespace PlexaShell {

namespace {

using nlohmann::json;

// Reads five properties of one D-Bus interface and builds four JSON sections from them. connect
// opens the bus and hands the handle to a BusFigures, whose destructor closes it. read then calls
// property once for each D-Bus property, giving it the expected signature and a parse function
// that walks the reply. Each signature is written twice, in read and in the parse function, and
// the two have to change together. The first failure ends the read, so a caller gets all the
// sections or none.
constexpr const char* kPath = "/org/plexa/Unified";
constexpr const char* kInterface = "org.plexa.Unified.Diagnostics";

// Owners of the sd-bus handles this file takes.
struct MessageOwner {
    // Stays null when no reply arrives; sd_bus_message_unref accepts null, so the destructor needs
    // no test.
    sd_bus_message* message = nullptr;
    ~MessageOwner() { sd_bus_message_unref(message); }
};
struct ErrorOwner {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~ErrorOwner() { sd_bus_error_free(&error); }
};

Failure readFailure(const char* what) {
    return Failure::failed(std::string("the bridge's ") + what + " could not be read");
}

json nameOrNull(const char* name) {
    return name == nullptr || *name == '\0' ? json() : json(name);
}

// Reads one property into a section, through `parse` (false when the value is malformed).
Result<json> property(sd_bus* bus, const std::string& destination, const char* name,
                      const char* type, const std::function<bool(sd_bus_message*, json&)>& parse) {
    // Must live until the section is built: the const char* values read by the parse functions
    // point into this message and are copied into the JSON before it is released.
    MessageOwner reply;
    ErrorOwner error;
    const int r = sd_bus_get_property(bus, destination.c_str(), kPath, kInterface, name,
                                      &error.error, &reply.message, type);
    // A negative result is a negated errno. When sd-bus has filled in the error, its D-Bus name
    // says more, though its message may be null; otherwise the errno text is the only reason to
    // give.
    if (r < 0) {
        const std::string why = sd_bus_error_is_set(&error.error)
                                    ? std::string(error.error.name) + ": " +
                                          (error.error.message ? error.error.message : "")
                                    : std::string(std::strerror(-r));
        return Failure::failed("cannot read " + std::string(kInterface) + "." + name + " from " +
                               destination + ": " + why);
    }
    json section;
    if (!parse(reply.message, section))
        return readFailure(name);
    return section;
}

bool parseDispatcher(sd_bus_message* m, json& s) {
    int32_t queue = 0;
    int64_t oldest = 0, runningFor = 0, longest = 0;
    uint64_t run = 0, stalls = 0;
    // sd-bus stores a D-Bus boolean through an int pointer, so a C++ bool here would be too small
    // for what is written.
    int running = 0;
    const char* runningName = nullptr;
    const char* longestName = nullptr;
    // The arguments are variadic, so the compiler does not match them to the signature: the nine
    // pointers must follow i, x, t, b, s, x, s, x, t in order and width.
    if (sd_bus_message_read(m, "(ixtbsxsxt)", &queue, &oldest, &run, &running, &runningName,
                            &runningFor, &longestName, &longest, &stalls) < 0)
        return false;
    // runningTaskName is null exactly when no task runs, so an unnamed running task keeps its
    // empty string. longestTaskName is null when the string is empty, which the text form shows as
    // "none".
    s = {{"section", "dispatcher"},     {"queueLength", queue},
         {"oldestTaskAgeMs", oldest},   {"tasksRun", run},
         {"taskRunning", running != 0}, {"runningTaskName", running ? json(runningName) : json()},
         {"runningForMs", runningFor},  {"longestTaskName", nameOrNull(longestName)},
         {"longestTaskMs", longest},    {"stallCount", stalls}};
    return true;
}

bool parsePool(sd_bus_message* m, json& s) {
    uint32_t threads = 0, busy = 0, queue = 0;
    uint64_t run = 0;
    if (sd_bus_message_read(m, "(uuut)", &threads, &busy, &queue, &run) < 0)
        return false;
    s = {{"section", "pool"},
         {"threads", threads},
         {"busy", busy},
         {"queueLength", queue},
         {"tasksRun", run}};
    return true;
}

bool parseLibraries(sd_bus_message* m, json& s) {
    json libraries = json::array();
    if (sd_bus_message_enter_container(m, 'a', "(ssstt)") < 0)
        return false;
    const char *name = nullptr, *state = nullptr, *error = nullptr;
    uint64_t load = 0, injection = 0;
    int r = 0;
    // Inside the array each read takes one whole struct: a positive result means an element, 0 the
    // end of the array and a negative one an error.
    while ((r = sd_bus_message_read(m, "(ssstt)", &name, &state, &error, &load, &injection)) > 0)
        libraries.push_back({{"name", name},
                             {"state", state},
                             {"loadMicros", load},
                             {"injectionMicros", injection},
                             {"loadError", nameOrNull(error)}});
    s = {{"section", "libraries"}, {"libraries", libraries}};
    // The loop also stops on a malformed element. Testing r for 0 tells that from the real end, so
    // a partly filled section is reported as false.
    return r == 0 && sd_bus_message_exit_container(m) >= 0;
}

// One member; the failures by kind are skipped (the count of failures stays).
bool parseMember(sd_bus_message* m, json& member) {
    const char *scope = nullptr, *name = nullptr;
    uint64_t calls = 0, failures = 0, mean = 0, p50 = 0, p99 = 0, max = 0;
    // A message is read strictly forwards, so the dictionary between the two groups of numbers has
    // to be skipped before the last four can be reached.
    if (sd_bus_message_read(m, "sstt", &scope, &name, &calls, &failures) < 0 ||
        sd_bus_message_skip(m, "a{st}") < 0 ||
        sd_bus_message_read(m, "tttt", &mean, &p50, &p99, &max) < 0)
        return false;
    member = {{"service", scope},   {"member", name},   {"calls", calls},   {"failures", failures},
              {"meanMicros", mean}, {"p50Micros", p50}, {"p99Micros", p99}, {"maxMicros", max}};
    return true;
}

// Keeps the first `limit` elements in the order of the reply, without sorting. Later ones are
// still parsed and then dropped, because sd-bus refuses to leave an array that has unread
// elements. A limit of 0 gives an empty list.
bool parseMembers(sd_bus_message* m, json& s, std::size_t limit) {
    json members = json::array();
    if (sd_bus_message_enter_container(m, 'a', "(sstta{st}tttt)") < 0)
        return false;
    int r = 0;
    // parseMember reads the fields without the struct's brackets, so the struct is entered here
    // and left again before the next element.
    while ((r = sd_bus_message_enter_container(m, 'r', "sstta{st}tttt")) > 0) {
        json member;
        if (!parseMember(m, member) || sd_bus_message_exit_container(m) < 0)
            return false;
        if (members.size() < limit)
            members.push_back(std::move(member));
    }
    s = {{"section", "members"}, {"members", members}};
    return r == 0 && sd_bus_message_exit_container(m) >= 0;
}

}  // namespace

BusFigures::BusFigures(sd_bus* bus, std::string name) : bus_(bus), name_(std::move(name)) {}

BusFigures::~BusFigures() {
    sd_bus_flush_close_unref(bus_);
}

Result<std::unique_ptr<BusFigures>> BusFigures::connect(const std::string& address,
                                                        const std::string& name) {
    sd_bus* bus = nullptr;
    int r = 0;
    if (address == "session") {
        r = sd_bus_open_user(&bus);
    } else if (address == "system") {
        r = sd_bus_open_system(&bus);
    } else if ((r = sd_bus_new(&bus)) >= 0) {
        // The address and the client flag must be set before the start. The flag makes sd-bus
        // register with the bus daemon, which is needed to send calls to a peer by its bus name.
        if ((r = sd_bus_set_address(bus, address.c_str())) >= 0 &&
            (r = sd_bus_set_bus_client(bus, 1)) >= 0)
            r = sd_bus_start(bus);
    }
    if (r < 0) {
        // The handle may be null or only half set up here; sd-bus accepts both.
        sd_bus_flush_close_unref(bus);
        return Failure::failed("cannot connect to the bus " + address + ": " + std::strerror(-r));
    }
    // The constructor is private, so std::make_unique could not call it. From here the object owns
    // the handle.
    return std::unique_ptr<BusFigures>(new BusFigures(bus, name));
}

Result<std::vector<json>> BusFigures::read(std::size_t members) {
    // The properties are fetched by separate calls, one after another, so the sections do not
    // describe exactly the same instant.
    auto dispatcher = property(bus_, name_, "Dispatcher", "(ixtbsxsxt)", parseDispatcher);
    if (!dispatcher)
        return dispatcher.failure();
    auto pool = property(bus_, name_, "Pool", "(uuut)", parsePool);
    if (!pool)
        return pool.failure();
    auto libraries = property(bus_, name_, "Libraries", "a(ssstt)", parseLibraries);
    if (!libraries)
        return libraries.failure();
    // The lambda carries the limit, as property passes a parse function only the message and the
    // section.
    auto busiest =
        property(bus_, name_, "Members", "a(sstta{st}tttt)",
                 [members](sd_bus_message* m, json& s) { return parseMembers(m, s, members); });
    if (!busiest)
        return busiest.failure();
    // This property is a bare number, not a section, so it is added to the "members" section
    // below.
    auto unrecorded = property(bus_, name_, "UnrecordedCalls", "t", [](sd_bus_message* m, json& s) {
        uint64_t count = 0;
        if (sd_bus_message_read(m, "t", &count) < 0)
            return false;
        s = count;
        return true;
    });
    if (!unrecorded)
        return unrecorded.failure();
    (*busiest)["unrecordedCalls"] = *unrecorded;
    return std::vector<json>{*dispatcher, *pool, *libraries, *busiest};
}

}  // namespace PlexaShell
