// BusConnection: the sd-bus connection of the bridge and the thread that serves it.
#include "bus/internal/BusConnection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "bus/BusErrors.h"
#include "bus/internal/BusWire.h"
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
// Sent when even an error reply with the real text cannot be built.
constexpr const char* kFallbackText = "The answer cannot be sent on the bus";
constexpr const char* kStoppingText = "The bridge is stopping";
constexpr const char* kPeerInterface = "org.freedesktop.DBus.Peer";

// sd-bus returns errors as negative errno values, so the sign is flipped for strerror: -EINVAL
// gives the text of EINVAL.
std::string errnoText(int negativeErrno) {
    return std::strerror(-negativeErrno);
}

detail::BusHandle connect(const std::string& address) {
    sd_bus* raw = nullptr;
    int r = 0;
    if (address == "session") {
        r = sd_bus_open_user(&raw);
    } else if (address == "system") {
        r = sd_bus_open_system(&raw);
    } else {
        r = sd_bus_new(&raw);
    }
    detail::BusHandle bus(raw);
    if (r >= 0 && address != "session" && address != "system") {
        r = sd_bus_set_address(raw, address.c_str());
        if (r >= 0) {
            r = sd_bus_set_bus_client(raw, 1);
        }
        if (r >= 0) {
            r = sd_bus_start(raw);
        }
    }
    if (r < 0) {
        throw std::runtime_error("cannot connect to the " +
                                 (address == "session" || address == "system"
                                      ? address + " bus"
                                      : "bus at \"" + address + "\"") +
                                 ": " + errnoText(r));
    }
    return bus;
}

// Waits until the bus has something to do or `wakeFd` is signalled; true when the bus is due:
// its descriptor is ready or its timeout (zero while sd-bus holds messages read and not yet
// processed) has passed. `failed` tells that waiting itself failed.
bool waitForBus(sd_bus* bus, int wakeFd, bool& failed) {
    pollfd fds[2] = {};
    fds[0].fd = sd_bus_get_fd(bus);
    const int events = sd_bus_get_events(bus);
    fds[0].events = static_cast<short>(events < 0 ? POLLIN : events);
    fds[1].fd = wakeFd;
    fds[1].events = POLLIN;
    std::uint64_t deadline = 0;
    int timeoutMs = -1;
    if (sd_bus_get_timeout(bus, &deadline) > 0 && deadline != UINT64_MAX) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
        timeoutMs = deadline <= nowUs ? 0 : static_cast<int>((deadline - nowUs + 999) / 1000);
    }
    const int r = poll(fds, 2, timeoutMs);
    if (r < 0) {
        failed = errno != EINTR;
        return true;
    }
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(wakeFd, &count, sizeof count);
    }
    return r == 0 || fds[0].revents != 0;
}

}  // namespace

BusConnection::BusConnection(Options options, CallHandler onCall, ClosedHandler onClosed)
    : options_(std::move(options)),
      onCall_(std::move(onCall)),
      onClosed_(std::move(onClosed)),
      bus_(connect(options_.address)) {
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus_.get(), &unique) >= 0 && unique) {
        uniqueName_ = unique;
    }
    sd_bus_slot* slot = nullptr;
    // A filter sees every message before sd-bus looks for an object: the bridge serves every path,
    // and a fallback at "/" would cost a look-up for each prefix of each call's path.
    int r = sd_bus_add_filter(bus_.get(), &slot, &BusConnection::onMessage, this);
    filterSlot_.reset(slot);
    if (r >= 0) {
        slot = nullptr;
        r = sd_bus_match_signal(bus_.get(), &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameOwnerChanged",
                                &BusConnection::onNameOwnerChanged, this);
        ownerSlot_.reset(slot);
    }
    if (r < 0) {
        throw std::runtime_error("cannot register the bridge's objects: " + errnoText(r));
    }
    r = sd_bus_request_name(bus_.get(), options_.name.c_str(), 0);
    if (r < 0) {
        throw std::runtime_error(
            "cannot own the name \"" + options_.name +
            "\": " + (r == -EEXIST ? std::string("another connection owns it") : errnoText(r)));
    }
    wakeFd_ = detail::FileDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wakeFd_.get() < 0) {
        throw std::runtime_error(std::string("cannot make the wake-up descriptor: ") +
                                 std::strerror(errno));
    }
}

BusConnection::~BusConnection() {
    stop();
    failPending();
    ownerSlot_.reset();
    filterSlot_.reset();
}

// Must not be called while a thread is already running: assigning to a joinable std::thread
// terminates the process.
void BusConnection::start() {
    thread_ = std::thread([this] { run(); });
}

void BusConnection::requestStop() {
    refusing_.store(true);
    wake();
}

void BusConnection::stop() {
    refusing_.store(true);
    stopping_.store(true);
    wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BusConnection::recycle(std::shared_ptr<IncomingCall> call) {
    callPool_.give(std::move(call));
}

void BusConnection::post(Outgoing message) {
    bool sleeping = false;
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        outbox_.push_back(std::move(message));
        sleeping = std::exchange(sleeping_, false);
    }
    if (sleeping) {
        wake();  // a bus thread that is awake sends it before it waits again
    }
}

void BusConnection::wake() {
    if (wakeFd_.get() >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_.get(), &one, sizeof one);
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

std::optional<uid_t> BusConnection::callerUid(const char* sender) {
    auto known = senderUids_.find(sender);
    if (known != senderUids_.end()) {
        return known->second;
    }
    sd_bus_creds* raw = nullptr;
    const int r =
        sd_bus_get_name_creds(bus_.get(), sender, SD_BUS_CREDS_UID | SD_BUS_CREDS_EUID, &raw);
    detail::CredsHandle creds(raw);
    std::optional<uid_t> uid;
    uid_t found = 0;
    if (r >= 0 &&
        (sd_bus_creds_get_euid(raw, &found) >= 0 || sd_bus_creds_get_uid(raw, &found) >= 0)) {
        uid = found;
    }
    senderUids_.emplace(sender, uid);
    return uid;
}

void BusConnection::refuse(sd_bus_message* call, const char* name, const std::string& text) {
    BusWire::replyError(call, name, text, kFallbackText);
}

// Whether the call may be queued; refuses it (answering once) otherwise.
bool BusConnection::admit(sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    const std::optional<uid_t> uid = sender ? callerUid(sender) : std::nullopt;
    if (!uid || options_.allowedUids.count(uid.value()) == 0) {
        const std::string uidText = uid ? std::to_string(uid.value()) : std::string("(unknown)");
        std::string allowed;
        for (uid_t each : options_.allowedUids) {
            allowed += (allowed.empty() ? "" : ", ") + std::to_string(each);
        }
        refuse(message, BusErrors::kAccessDenied,
               "Calls from uid " + uidText + " are refused: this bridge serves uid " + allowed +
                   " only");
        PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Bus::BusConnection::admit",
                        "refused a call from uid " << uidText);
        return false;
    }
    if (refusing_.load()) {
        refuse(message, BusErrors::kStopping, kStoppingText);
        return false;
    }
    if (calls_.size() >= options_.maxPendingCalls) {
        refuse(message, BusErrors::kLimitsExceeded,
               "More than " + std::to_string(options_.maxPendingCalls) +
                   " calls are in progress; try again later");
        return false;
    }
    return true;
}

int BusConnection::handle(sd_bus_message* message) {
    // Signals go on to the matches, org.freedesktop.DBus.Peer to sd-bus, which answers it itself.
    if (!sd_bus_message_is_method_call(message, nullptr, nullptr) ||
        sd_bus_message_is_method_call(message, kPeerInterface, nullptr)) {
        return 0;
    }
    if (!admit(message)) {
        return 1;
    }
    std::shared_ptr<IncomingCall> call = callPool_.take();
    const auto text = [](std::string& into, const char* value) { into.assign(value ? value : ""); };
    text(call->sender, sd_bus_message_get_sender(message));
    text(call->path, sd_bus_message_get_path(message));
    text(call->interface, sd_bus_message_get_interface(message));
    text(call->member, sd_bus_message_get_member(message));
    text(call->signature, sd_bus_message_get_signature(message, 1));
    BusWire::ReadBudget budget;
    budget.limit =
        options_.maxPendingBytes > pendingBytes_ ? options_.maxPendingBytes - pendingBytes_ : 0;
    const int r = BusWire::readArguments(message, call->arguments, budget);
    if (r < 0) {
        callPool_.give(std::move(call));
    }
    if (r == -E2BIG) {
        refuse(message, BusErrors::kLimitsExceeded,
               "The calls in progress would hold more than " +
                   std::to_string(options_.maxPendingBytes) + " bytes; try again later");
        return 1;
    }
    if (r < 0) {
        refuse(message, BusErrors::kInvalidArgs, "The arguments cannot be read: " + errnoText(r));
        return 1;
    }
    call->id = nextCallId_++;
    pendingBytes_ += budget.used;
    Pending pending{detail::MessageHandle(sd_bus_message_ref(message)), budget.used};
    if (spareCall_.empty()) {
        calls_.emplace(call->id, std::move(pending));
    } else {
        // The node of an answered call: no allocation per call.
        spareCall_.key() = call->id;
        spareCall_.mapped() = std::move(pending);
        calls_.insert(std::move(spareCall_));
    }
    pending_.store(calls_.size(), std::memory_order_relaxed);
    onCall_(std::move(call));
    return 1;
}

void BusConnection::sendSignal(const Outgoing& out) {
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_signal(bus_.get(), &raw, out.path.c_str(), out.interface.c_str(),
                                      out.member.c_str());
    detail::MessageHandle message(raw);
    for (std::size_t i = 0; r >= 0 && i < out.values.size(); ++i) {
        r = BusWire::appendValue(raw, out.values[i]);
    }
    if (r >= 0) {
        r = sd_bus_send(bus_.get(), raw, nullptr);
    }
    if (r < 0) {
        PLEXA_LOG_WARNING(logger(), kFile, "PlexaUnified::Bus::BusConnection::sendSignal",
                          "cannot emit " << out.interface << "." << out.member << " on " << out.path
                                         << ": " << errnoText(r));
    }
}

void BusConnection::answer(sd_bus_message* call, const Outgoing& out) {
    if (out.kind == Outgoing::Kind::Error) {
        refuse(call, out.errorName.c_str(), out.errorMessage);
        return;
    }
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_return(call, &raw);
    detail::MessageHandle message(raw);
    for (std::size_t i = 0; r >= 0 && i < out.values.size(); ++i) {
        r = BusWire::appendValue(raw, out.values[i]);
    }
    if (r >= 0) {
        r = sd_bus_send(bus_.get(), raw, nullptr);
        if (r < 0) {
            // A caller that has gone away makes sending fail; the call's work is done all the
            // same.
            PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Bus::BusConnection::answer",
                            "the answer to a call was not delivered: " << errnoText(r));
        }
        return;
    }
    refuse(call, BusErrors::kUnrepresentable,
           "The result cannot be sent on the bus: " + errnoText(r));
}

void BusConnection::send(const Outgoing& out) {
    if (out.kind == Outgoing::Kind::Signal) {
        sendSignal(out);
        return;
    }
    auto found = calls_.find(out.callId);
    if (found == calls_.end()) {
        return;
    }
    spareCall_ = calls_.extract(found);
    pendingBytes_ -= spareCall_.mapped().bytes;
    pending_.store(calls_.size(), std::memory_order_relaxed);
    answer(spareCall_.mapped().message.get(), out);
    spareCall_.mapped().message.reset();
}

void BusConnection::failPending() {
    for (auto& [id, pending] : calls_) {
        refuse(pending.message.get(), BusErrors::kStopping, kStoppingText);
    }
    calls_.clear();
    pendingBytes_ = 0;
    pending_.store(0, std::memory_order_relaxed);
    sd_bus_flush(bus_.get());
}

void BusConnection::failQueued() {
    const std::uint64_t running = running_.load();
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->first == running) {
            ++it;
            continue;
        }
        refuse(it->second.message.get(), BusErrors::kStopping, kStoppingText);
        pendingBytes_ -= it->second.bytes;
        it = calls_.erase(it);
    }
    pending_.store(calls_.size(), std::memory_order_relaxed);
}

void BusConnection::drainOutbox() {
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        sleeping_ = false;
        sending_.swap(outbox_);  // both keep their capacity: no allocation per message
    }
    for (const Outgoing& out : sending_) {
        send(out);
    }
    sending_.clear();
}

// Waits for the bus or for something posted; true when the bus is due. When something is posted
// already it returns at once, and the bus is due when it said it may have more (`more`).
// `failed` tells that waiting failed.
bool BusConnection::waitForWork(bool more, bool& failed) {
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        if (!outbox_.empty()) {
            return more;
        }
        sleeping_ = true;  // from now on `post` wakes the poll below
    }
    return waitForBus(bus_.get(), wakeFd_.get(), failed);
}

// sd-bus is asked to process only when it is due: its descriptor is ready, or its timeout has
// passed (sd-bus makes it zero while it holds messages read and not processed yet). So neither
// a call just handed on nor an answer just sent costs a read of the bus that finds nothing.
void BusConnection::run() {
    std::string reason;
    bool busDue = true;
    while (!stopping_.load()) {
        drainOutbox();
        if (refusing_.load() && !queuedFailed_) {
            queuedFailed_ = true;
            failQueued();
        }
        bool more = false;
        if (busDue) {
            const int r = sd_bus_process(bus_.get(), nullptr);
            if (r < 0) {
                reason = "the bus connection failed: " + errnoText(r);
                break;
            }
            if (r > 0 && sd_bus_is_open(bus_.get()) <= 0) {
                continue;  // closing: processing again ends in the connection's error
            }
            more = r > 0;
        }
        bool failed = false;
        busDue = waitForWork(more, failed);
        if (failed) {
            reason = std::string("waiting for the bus failed: ") + std::strerror(errno);
            break;
        }
    }
    drainOutbox();
    if (reason.empty()) {
        failPending();
    }
    sd_bus_flush(bus_.get());
    if (!reason.empty()) {
        PLEXA_LOG_ERROR(logger(), kFile, "PlexaUnified::Bus::BusConnection::run", reason);
        if (onClosed_) {
            onClosed_(reason);
        }
    }
}

}  // namespace PlexaUnified::Bus
