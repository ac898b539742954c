// BusConnection: the sd-bus connection of the bridge and the thread that serves it.
#include "bus/internal/BusConnection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <systemd/sd-bus.h>

#include "bus/BusErrors.h"
#include "foundation/Logging.h"

namespace PlexaUnified::Bus {

namespace {

// Carries method calls, answers and signals between an sd-bus connection and the rest of the
// bridge, on a thread of its own. The constructor connects, registers the handlers and takes the
// name; start() then launches run(), which alternates between emptying the outbox and letting
// sd-bus dispatch. An incoming call passes the checks in handle(), becomes a plain IncomingCall
// and goes to onCall_, while its message waits in calls_ under an id. The answer returns through
// post(), and send() matches it by that id. Only the outbox is locked: while the thread runs, the
// bus, calls_ and senderUids_ are left to it.
PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("bus-bridge");
    return instance;
}

constexpr const char* kFile = "src/bus/BusConnection";

// sd-bus returns errors as negative errno values, so the sign is flipped for strerror: -EINVAL
// gives the text of EINVAL.
std::string errnoText(int negativeErrno) {
    return std::strerror(-negativeErrno);
}

// Reads one complete value of type `type` (with `contents` for containers) at the read position.
int readValue(sd_bus_message* message, char type, const char* contents, BusValue& out);

// Reads up to the end of the current container or, when none has been entered, of the message
// body. It recurses with readValue(): for "a{sv}" the peek gives 'a' with contents "{sv}", and
// inside the array each item gives 'e' with contents "sv".
int readContainerItems(sd_bus_message* message, std::vector<BusValue>& items) {
    for (;;) {
        char type = 0;
        const char* contents = nullptr;
        int r = sd_bus_message_peek_type(message, &type, &contents);
        // Zero means that nothing is left at this level and is the normal way out; a negative
        // value is a read error. Callers therefore test for r < 0 only.
        if (r <= 0) {
            return r;
        }
        BusValue item;
        r = readValue(message, type, contents, item);
        if (r < 0) {
            return r;
        }
        items.push_back(std::move(item));
    }
}

int readValue(sd_bus_message* message, char type, const char* contents, BusValue& out) {
    int r = 0;
    switch (type) {
        case 'y': {
            std::uint8_t v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::byte(v);
            return r;
        }
        case 'b': {
            // sd-bus stores a D-Bus boolean through an int pointer; a C++ bool here would be
            // overwritten past its end.
            int v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::boolean(v != 0);
            return r;
        }
        case 'n': {
            std::int16_t v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::basic('n', static_cast<std::int64_t>(v));
            return r;
        }
        case 'q': {
            std::uint16_t v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::basic('q', static_cast<std::uint64_t>(v));
            return r;
        }
        case 'i': {
            std::int32_t v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::int32(v);
            return r;
        }
        case 'u': {
            std::uint32_t v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::uint32(v);
            return r;
        }
        case 'x': {
            std::int64_t v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::int64(v);
            return r;
        }
        case 't': {
            std::uint64_t v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::uint64(v);
            return r;
        }
        case 'd': {
            double v = 0;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::real(v);
            return r;
        }
        case 's':
        case 'o':
        case 'g': {
            const char* v = nullptr;
            r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::basic(type, std::string(v ? v : ""));
            return r;
        }
        case 'h': {
            // The descriptor still belongs to the message, so it is not closed here. It is read
            // only to move the read position past it, and the value keeps -1 in its place.
            int fd = -1;
            r = sd_bus_message_read_basic(message, type, &fd);
            out = BusValue::basic('h', static_cast<std::int64_t>(-1));  // never passed on
            return r;
        }
        case 'a':
        case 'v':
        case 'r':
        case 'e': {
            // Entering, reading the items and leaving must stay paired: without the exit the read
            // position would remain inside this container, and the values after it would be out of
            // reach.
            r = sd_bus_message_enter_container(message, type, contents);
            if (r < 0) {
                return r;
            }
            std::vector<BusValue> items;
            r = readContainerItems(message, items);
            if (r < 0) {
                return r;
            }
            r = sd_bus_message_exit_container(message);
            if (r < 0) {
                return r;
            }
            if (type == 'a') {
                // The element type comes from the message and not from the items, so an empty
                // array keeps its type: an empty "as" still has contents "s".
                out = BusValue::array(contents, std::move(items));
            } else if (type == 'v') {
                out = items.empty() ? BusValue() : BusValue::variant(std::move(items.front()));
            } else if (type == 'e' && items.size() == 2) {
                out = BusValue::dictEntry(std::move(items[0]), std::move(items[1]));
            } else {
                out = BusValue::structure(std::move(items));
            }
            return 1;
        }
        default:
            return -EINVAL;
    }
}

// Counterpart of readValue(): writes one value and, for containers, its children in order. After a
// negative result the message may be partly filled, so the caller must drop it and not send it.
int appendValue(sd_bus_message* message, const BusValue& value) {
    const std::string& signature = value.signature();
    switch (value.typeCode()) {
        case 'y': {
            const auto v = static_cast<std::uint8_t>(value.asUInt64());
            return sd_bus_message_append_basic(message, 'y', &v);
        }
        case 'b': {
            // As on reading, sd-bus expects a boolean as an int, so the address of a bool must not
            // be passed.
            const int v = value.asBool() ? 1 : 0;
            return sd_bus_message_append_basic(message, 'b', &v);
        }
        case 'n': {
            const auto v = static_cast<std::int16_t>(value.asInt64());
            return sd_bus_message_append_basic(message, 'n', &v);
        }
        case 'q': {
            const auto v = static_cast<std::uint16_t>(value.asUInt64());
            return sd_bus_message_append_basic(message, 'q', &v);
        }
        case 'i': {
            const auto v = static_cast<std::int32_t>(value.asInt64());
            return sd_bus_message_append_basic(message, 'i', &v);
        }
        case 'u': {
            const auto v = static_cast<std::uint32_t>(value.asUInt64());
            return sd_bus_message_append_basic(message, 'u', &v);
        }
        case 'x': {
            const std::int64_t v = value.asInt64();
            return sd_bus_message_append_basic(message, 'x', &v);
        }
        case 't': {
            const std::uint64_t v = value.asUInt64();
            return sd_bus_message_append_basic(message, 't', &v);
        }
        case 'd': {
            const double v = value.asDouble();
            return sd_bus_message_append_basic(message, 'd', &v);
        }
        case 's':
        case 'o':
        case 'g':
            return sd_bus_message_append_basic(message, value.typeCode(), value.asString().c_str());
        case 'a':
        case 'v':
        case '{':
        case '(': {
            // BusValue marks structures and dictionary entries by their opening bracket, whereas
            // sd-bus wants 'r' and 'e' and the contents without brackets. So "a{sv}" opens 'a'
            // with "{sv}", and its entry "{sv}" opens 'e' with "sv".
            char container = value.typeCode();
            std::string contents;
            if (container == 'a') {
                contents = signature.substr(1);
            } else if (container == 'v') {
                // The signature of a variant is just "v" and does not tell what is inside, so the
                // contents type is taken from the child.
                contents = value.children().empty() ? "" : value.children().front().signature();
            } else {
                contents = signature.substr(1, signature.size() - 2);
                container = container == '{' ? 'e' : 'r';
            }
            int r = sd_bus_message_open_container(message, container, contents.c_str());
            if (r < 0) {
                return r;
            }
            for (const BusValue& child : value.children()) {
                r = appendValue(message, child);
                if (r < 0) {
                    return r;
                }
            }
            return sd_bus_message_close_container(message);
        }
        default:
            return -EINVAL;
    }
}

sd_bus* connect(const std::string& address) {
    sd_bus* bus = nullptr;
    int r = 0;
    if (address == "session") {
        // The sd_bus_open calls make a connection of their own, unlike the sd_bus_default ones,
        // which share one per thread. That matters because this connection is opened on one thread
        // and served on another.
        r = sd_bus_open_user(&bus);
    } else if (address == "system") {
        r = sd_bus_open_system(&bus);
    } else {
        r = sd_bus_new(&bus);
        if (r >= 0) {
            r = sd_bus_set_address(bus, address.c_str());
        }
        if (r >= 0) {
            // Makes sd-bus greet the bus daemon and receive a unique name, as the two open calls
            // above do by themselves. It has to be set before sd_bus_start().
            r = sd_bus_set_bus_client(bus, 1);
        }
        if (r >= 0) {
            r = sd_bus_start(bus);
        }
    }
    if (r < 0) {
        if (bus) {
            sd_bus_unref(bus);
        }
        throw std::runtime_error("cannot connect to the " +
                                 (address == "session" || address == "system"
                                      ? address + " bus"
                                      : "bus at \"" + address + "\"") +
                                 ": " + errnoText(r));
    }
    return bus;
}

}  // namespace

// Runs on the constructing thread before the bus thread exists, so it may use the bus directly.
// Incoming calls are not dispatched to handle() until start() is called.
BusConnection::BusConnection(Options options, CallHandler onCall, ClosedHandler onClosed)
    : options_(std::move(options)), onCall_(std::move(onCall)), onClosed_(std::move(onClosed)) {
    bus_ = connect(options_.address);
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus_, &unique) >= 0 && unique) {
        uniqueName_ = unique;
    }
    // A fallback on "/" receives messages for every path below it, so object paths can come and go
    // without being registered with sd-bus.
    int r = sd_bus_add_fallback(bus_, &fallbackSlot_, "/", &BusConnection::onMessage, this);
    if (r >= 0) {
        // Keeps senderUids_ from growing without end: the daemon announces each connection that
        // leaves, and its entry is then dropped.
        r = sd_bus_match_signal(bus_, &ownerSlot_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameOwnerChanged",
                                &BusConnection::onNameOwnerChanged, this);
    }
    if (r < 0) {
        sd_bus_flush_close_unref(bus_);
        throw std::runtime_error("cannot register the bridge's objects: " + errnoText(r));
    }
    // With no flags the request neither waits in the queue for the name nor takes it from its
    // owner; if another connection has it, the result is -EEXIST.
    r = sd_bus_request_name(bus_, options_.name.c_str(), 0);
    if (r < 0) {
        // The destructor does not run when a constructor throws, so everything acquired so far is
        // released by hand. The slots hold references to the bus and therefore go first.
        sd_bus_slot_unref(ownerSlot_);
        sd_bus_slot_unref(fallbackSlot_);
        sd_bus_flush_close_unref(bus_);
        throw std::runtime_error(
            "cannot own the name \"" + options_.name +
            "\": " + (r == -EEXIST ? std::string("another connection owns it") : errnoText(r)));
    }
    // Lets other threads interrupt the poll() in run(). It is non-blocking so that neither a read
    // of an empty counter nor a write to a full one can hang a thread.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        // Saved first, because the clean-up calls below may change errno.
        const int error = errno;
        sd_bus_slot_unref(ownerSlot_);
        sd_bus_slot_unref(fallbackSlot_);
        sd_bus_flush_close_unref(bus_);
        throw std::runtime_error(std::string("cannot make the wake-up descriptor: ") +
                                 std::strerror(error));
    }
}

BusConnection::~BusConnection() {
    // The thread must have ended before anything below is released, since it uses the calls, the
    // slots, the bus and the descriptor without a lock.
    stop();
    // Calls that never got an answer still hold the reference taken in handle(). They are released
    // without a reply, and before the bus, which their messages refer to.
    for (auto& [id, message] : calls_) {
        sd_bus_message_unref(message);
    }
    calls_.clear();
    sd_bus_slot_unref(ownerSlot_);
    sd_bus_slot_unref(fallbackSlot_);
    if (bus_) {
        sd_bus_flush_close_unref(bus_);
    }
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

// Must not be called while a thread is already running: assigning to a joinable std::thread
// terminates the process.
void BusConnection::start() {
    thread_ = std::thread([this] { run(); });
}

// Can be called repeatedly, or without start(), because only a joinable thread is joined. It must
// not be called on the bus thread, hence not from onCall_ or onClosed_, as the thread would then
// wait for itself.
void BusConnection::stop() {
    // The flag is set before the wake-up; the other way round, the thread could wake, find it
    // still false and go back to sleep with nothing left to rouse it.
    stopping_.store(true);
    wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

// May be called from other threads: it only queues, and the bus thread does the sending. The
// message is in the outbox before wake() is called, so a thread roused by it finds the message
// there.
void BusConnection::post(Outgoing message) {
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        outbox_.push_back(std::move(message));
    }
    wake();
}

void BusConnection::post(std::vector<Outgoing> messages) {
    if (messages.empty()) {
        return;
    }
    {
        // One lock for the whole batch keeps its messages together and in order; a message posted
        // by another thread cannot land between them.
        std::lock_guard<std::mutex> lock(outboxLock_);
        for (Outgoing& message : messages) {
            outbox_.push_back(std::move(message));
        }
    }
    wake();
}

void BusConnection::wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // The result can be ignored: a write is refused only when the counter is full, and then
        // the descriptor is already readable and the thread will wake anyway.
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    }
}

int BusConnection::onMessage(sd_bus_message* message, void* self, sd_bus_error*) {
    return static_cast<BusConnection*>(self)->handle(message);
}

int BusConnection::onNameOwnerChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    // A connection that went away takes its remembered uid with it.
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    // The signal carries a name, its old owner and its new owner; an empty new owner means that
    // the name is gone. Names that were never remembered are erased without effect.
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) >= 0 && name && newOwner &&
        *newOwner == '\0') {
        static_cast<BusConnection*>(self)->senderUids_.erase(name);
    }
    return 0;
}

// Looks up the uid behind the sender and tests it against allowedUids. The server's own uid must
// already be in that set, as none is added here.
bool BusConnection::callerAllowed(sd_bus_message* message, uid_t& uid) {
    const char* sender = sd_bus_message_get_sender(message);
    if (!sender) {
        return false;
    }
    // Remembered per unique name, such as ":1.42", because the lookup below is a blocking round
    // trip to the daemon. A bus does not reuse unique names, so an entry cannot pass to another
    // connection.
    auto known = senderUids_.find(sender);
    if (known == senderUids_.end()) {
        sd_bus_creds* creds = nullptr;
        int r = sd_bus_get_name_creds(bus_, sender, SD_BUS_CREDS_UID | SD_BUS_CREDS_EUID, &creds);
        // The value -1 stands for an unknown uid. It is remembered like any other, so after a
        // failed lookup the sender is not asked about again while its connection lasts.
        uid_t found = static_cast<uid_t>(-1);
        if (r >= 0) {
            if (sd_bus_creds_get_euid(creds, &found) < 0 &&
                sd_bus_creds_get_uid(creds, &found) < 0) {
                found = static_cast<uid_t>(-1);
            }
        }
        sd_bus_creds_unref(creds);
        known = senderUids_.emplace(sender, found).first;
    }
    uid = known->second;
    return options_.allowedUids.count(uid) != 0;
}

// Returning 0 lets sd-bus go on to other handlers; 1 says that the message is dealt with, so
// sd-bus adds no error of its own. The caller is checked first, so a refused one costs neither a
// pending place nor the reading of its arguments.
int BusConnection::handle(sd_bus_message* message) {
    if (!sd_bus_message_is_method_call(message, nullptr, nullptr)) {
        return 0;
    }
    const bool expectsReply = sd_bus_message_get_expect_reply(message) > 0;
    uid_t uid = 0;
    if (!callerAllowed(message, uid)) {
        if (expectsReply) {
            std::string allowed;
            for (uid_t each : options_.allowedUids) {
                allowed += (allowed.empty() ? "" : ", ") + std::to_string(each);
            }
            const std::string text =
                "Calls from uid " +
                (uid == static_cast<uid_t>(-1) ? std::string("(unknown)") : std::to_string(uid)) +
                " are refused: this bridge serves uid " + allowed + " only";
            sd_bus_error error = SD_BUS_ERROR_NULL;
            sd_bus_error_set(&error, BusErrors::kAccessDenied, text.c_str());
            sd_bus_reply_method_error(message, &error);
            sd_bus_error_free(&error);
        }
        PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Bus::BusConnection::handle",
                        "refused a call from uid " << uid);
        return 1;
    }
    // Counts calls accepted and not yet taken out by send(). With a limit of 1024, the call that
    // arrives while 1024 are waiting is refused.
    if (calls_.size() >= options_.maxPendingCalls) {
        if (expectsReply) {
            sd_bus_error error = SD_BUS_ERROR_NULL;
            sd_bus_error_set(&error, BusErrors::kLimitsExceeded,
                             ("More than " + std::to_string(options_.maxPendingCalls) +
                              " calls are in progress; try again later")
                                 .c_str());
            sd_bus_reply_method_error(message, &error);
            sd_bus_error_free(&error);
        }
        return 1;
    }

    // Everything the handler needs is copied out as plain values, so that the work can move to
    // another thread without touching the sd-bus message.
    IncomingCall call;
    const char* text = sd_bus_message_get_sender(message);
    call.sender = text ? text : "";
    text = sd_bus_message_get_path(message);
    call.path = text ? text : "";
    text = sd_bus_message_get_interface(message);
    call.interface = text ? text : "";
    text = sd_bus_message_get_member(message);
    call.member = text ? text : "";
    text = sd_bus_message_get_signature(message, 1);
    call.signature = text ? text : "";
    // No container is entered first: the body itself is read as a list, which ends when the
    // arguments do. A call without arguments leaves the list empty.
    const int r = readContainerItems(message, call.arguments);
    if (r < 0) {
        if (expectsReply) {
            sd_bus_error error = SD_BUS_ERROR_NULL;
            sd_bus_error_set(&error, BusErrors::kInvalidArgs,
                             ("The arguments cannot be read: " + errnoText(r)).c_str());
            sd_bus_reply_method_error(message, &error);
            sd_bus_error_free(&error);
        }
        return 1;
    }
    call.id = nextCallId_++;
    // The extra reference keeps the message for the reply after sd-bus drops its own. Every
    // accepted call needs an answer posted under its id, even one that expects no reply, because
    // only send() frees its place under the limit.
    calls_.emplace(call.id, sd_bus_message_ref(message));
    // An atomic copy of the size, since calls_ itself belongs to the bus thread. Relaxed order is
    // enough for a bare count that announces no other data.
    pending_.store(calls_.size(), std::memory_order_relaxed);
    onCall_(std::move(call));
    return 1;
}

// Runs on the bus thread only. A signal that cannot be built or sent is logged and dropped; a
// reply also settles its entry in calls_.
void BusConnection::send(const Outgoing& out) {
    sd_bus_message* message = nullptr;
    int r = 0;
    if (out.kind == Outgoing::Kind::Signal) {
        r = sd_bus_message_new_signal(bus_, &message, out.path.c_str(), out.interface.c_str(),
                                      out.member.c_str());
        // Stops at the first value that cannot be appended, and the negative r then prevents the
        // incomplete message from being sent.
        for (std::size_t i = 0; r >= 0 && i < out.values.size(); ++i) {
            r = appendValue(message, out.values[i]);
        }
        if (r >= 0) {
            r = sd_bus_send(bus_, message, nullptr);
        }
        if (r < 0) {
            PLEXA_LOG_WARNING(logger(), kFile, "PlexaUnified::Bus::BusConnection::send",
                              "cannot emit " << out.interface << "." << out.member << " on "
                                             << out.path << ": " << errnoText(r));
        }
        sd_bus_message_unref(message);
        return;
    }

    auto found = calls_.find(out.callId);
    // The id has no waiting call, for instance because it was answered before; a second answer is
    // ignored.
    if (found == calls_.end()) {
        return;
    }
    // The pointer is taken before erase() invalidates the iterator, and with it the reference,
    // which is released at the end. The place is freed before sending, so a failed delivery does
    // not keep it occupied.
    sd_bus_message* call = found->second;
    calls_.erase(found);
    pending_.store(calls_.size(), std::memory_order_relaxed);
    if (sd_bus_message_get_expect_reply(call) > 0) {
        if (out.kind == Outgoing::Kind::Error) {
            sd_bus_error error = SD_BUS_ERROR_NULL;
            sd_bus_error_set(&error, out.errorName.c_str(), out.errorMessage.c_str());
            r = sd_bus_reply_method_error(call, &error);
            sd_bus_error_free(&error);
        } else {
            r = sd_bus_message_new_method_return(call, &message);
            for (std::size_t i = 0; r >= 0 && i < out.values.size(); ++i) {
                r = appendValue(message, out.values[i]);
            }
            // Tells a failure to build the reply from a failure to send it. Only the first leads
            // to an error reply in its place; without one the caller would wait for its timeout.
            if (r >= 0) {
                r = sd_bus_send(bus_, message, nullptr);
            } else {
                // The value cannot be put on the bus (e.g. text that is no UTF-8): say so.
                sd_bus_error error = SD_BUS_ERROR_NULL;
                sd_bus_error_set(&error, BusErrors::kUnrepresentable,
                                 ("The result cannot be sent on the bus: " + errnoText(r)).c_str());
                r = sd_bus_reply_method_error(call, &error);
                sd_bus_error_free(&error);
            }
            sd_bus_message_unref(message);
        }
        // A caller that has gone away makes sending fail; the call's work is done all the same.
        if (r < 0) {
            PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Bus::BusConnection::send",
                            "the answer to a call was not delivered: " << errnoText(r));
        }
    }
    sd_bus_message_unref(call);
}

void BusConnection::drainOutbox() {
    std::vector<Outgoing> batch;
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        // The swap keeps the lock short, so posting threads do not wait while messages are built
        // and sent. What is posted meanwhile goes into the emptied outbox for the next round.
        batch.swap(outbox_);
    }
    for (const Outgoing& out : batch) {
        send(out);
    }
}

// Body of the bus thread. It ends when stop() sets the flag, leaving the reason empty, or when the
// connection or poll() fails, which fills it in.
void BusConnection::run() {
    std::string reason;
    while (!stopping_.load()) {
        drainOutbox();
        // Does at most one step of work and calls handle() and onNameOwnerChanged() from inside. A
        // positive result means there may be more, so the loop repeats without waiting, and posted
        // answers go out between incoming messages.
        int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            reason = "the bus connection failed: " + errnoText(r);
            break;
        }
        if (r > 0) {
            continue;
        }
        // Nothing more to read: wait for the bus or for something posted.
        pollfd fds[2] = {};
        fds[0].fd = sd_bus_get_fd(bus_);
        // sd-bus asks for POLLOUT as well while it has unsent data, so the events are fetched anew
        // before each wait.
        const int events = sd_bus_get_events(bus_);
        fds[0].events = static_cast<short>(events < 0 ? POLLIN : events);
        fds[1].fd = wakeFd_;
        fds[1].events = POLLIN;
        std::uint64_t deadline = 0;
        // A timeout of -1 waits without limit, until the bus or the wake-up descriptor has
        // something.
        int timeoutMs = -1;
        if (sd_bus_get_timeout(bus_, &deadline) > 0 && deadline != UINT64_MAX) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                        static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
            // The deadline is an absolute monotonic time in microseconds. Rounding up avoids
            // waking too early and spinning: 1500 µs ahead gives (1500 + 999) / 1000 = 2 ms. A
            // deadline already past gives 0, as the unsigned subtraction would wrap.
            timeoutMs = deadline <= nowUs ? 0 : static_cast<int>((deadline - nowUs + 999) / 1000);
        }
        {
            std::lock_guard<std::mutex> lock(outboxLock_);
            // Catches a message queued since the drain whose wake() has not been written yet. One
            // queued after this check makes wakeFd_ readable and so ends the poll.
            if (!outbox_.empty()) {
                timeoutMs = 0;
            }
        }
        r = poll(fds, 2, timeoutMs);
        // A signal that interrupts the wait is no failure; revents is still zero then, and the
        // loop simply starts over.
        if (r < 0 && errno != EINTR) {
            reason = std::string("waiting for the bus failed: ") + std::strerror(errno);
            break;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // One read sets the counter back to zero however many posts raised it. Nothing is lost
            // by that, because the outbox is drained after this read, at the top of the loop or on
            // leaving it.
            [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
        }
    }
    // Sends what was posted before the loop ended, such as answers finished just before stop(),
    // and the flush waits until it is written out. Messages posted after this drain stay unsent.
    drainOutbox();
    sd_bus_flush(bus_);
    if (!reason.empty()) {
        PLEXA_LOG_ERROR(logger(), kFile, "PlexaUnified::Bus::BusConnection::run", reason);
        if (onClosed_) {
            // Called on the bus thread and only after a failure, not after an ordinary stop(). The
            // handler should pass the news on to another thread, since stop() cannot be called
            // from here.
            onClosed_(reason);
        }
    }
}

}  // namespace PlexaUnified::Bus
