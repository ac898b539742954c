// BusConnection: the sd-bus connection of the bridge and the thread that serves it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bus/internal/BusMessages.h"
#include "bus/internal/BusOutbox.h"
#include "bus/internal/IncomingCallPool.h"
#include "bus/internal/SdBusHandles.h"

namespace PlexaUnified::Bus {

// Owns one sd-bus connection and the bus thread, the only thread that touches it. The bus thread
// reads method calls for every object path, refuses at once callers whose uid is not allowed (or
// not known), calls beyond the pending limit and calls whose arguments would take more than the
// bytes left of the in-flight budget, and hands every other call, decoded into plain data, to the
// call handler (which queues it for the dispatcher thread and returns). Answers and signals come
// back through `post` from any thread and are sent by the bus thread in the order posted.
//
// Every call that expects a reply gets exactly one: its answer, a refusal, or, when the bridge
// stops first, the error "org.plexa.Unified.Error.Stopping". A reply that cannot be built is
// replaced by an error with a fixed text. A call whose caller has gone away is still answered
// (the bus drops the answer).
//
// Thread-safety: `post`, `recycle`, `pendingCalls`, `requestStop`, `setRunning` and `stop` are
// thread-safe; construction and `start` on one thread before sharing.
class BusConnection : public BusOutbox {
public:
    struct Options {
        std::string address;  // "session", "system" or a D-Bus address
        std::string name;     // the well-known name to own
        std::set<uid_t> allowedUids;
        std::size_t maxPendingCalls = 1024;
        std::size_t maxPendingBytes = 256u << 20;
    };
    // Takes a call the connection filled; hand it back through `recycle` once it is answered.
    using CallHandler = std::function<void(std::shared_ptr<IncomingCall> call)>;
    using ClosedHandler = std::function<void(const std::string& reason)>;

    // Connects and owns the name. Throws std::runtime_error whose message says what failed.
    BusConnection(Options options, CallHandler onCall, ClosedHandler onClosed);
    ~BusConnection() override;
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Starts the bus thread.
    void start();
    // From now on new calls are refused with the Stopping error, and every call received and
    // not answered yet gets it too, but the one marked running; answers still go out.
    void requestStop();
    // Marks the call the dispatcher thread runs now (0: none); the one a stop request spares.
    void setRunning(std::uint64_t id) { running_.store(id); }
    // Stops and joins the bus thread, sending what was posted before; every call not answered
    // by then gets the Stopping error. Idempotent; not from the bus thread.
    void stop();

    // Queues an answer or a signal for the bus thread.
    void post(Outgoing message) override;
    // Takes back a call the call handler got, once it is answered, for reuse; any thread.
    void recycle(std::shared_ptr<IncomingCall> call);

    // Calls received and not yet answered.
    std::size_t pendingCalls() const { return pending_.load(std::memory_order_relaxed); }
    // The connection's unique name (":1.42").
    const std::string& uniqueName() const { return uniqueName_; }

private:
    struct Pending {
        detail::MessageHandle message;
        std::size_t bytes = 0;
    };
    static int onMessage(sd_bus_message* message, void* self, sd_bus_error* error);
    static int onNameOwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
    int handle(sd_bus_message* message);
    bool admit(sd_bus_message* message);
    void run();
    bool waitForWork(bool more, bool& failed);
    void drainOutbox();
    void send(const Outgoing& message);
    void sendSignal(const Outgoing& message);
    void answer(sd_bus_message* call, const Outgoing& message);
    void refuse(sd_bus_message* call, const char* name, const std::string& text);
    void failPending();
    void failQueued();
    std::optional<uid_t> callerUid(const char* sender);
    void wake();

    Options options_;
    CallHandler onCall_;
    ClosedHandler onClosed_;
    detail::BusHandle bus_;
    detail::SlotHandle filterSlot_;
    detail::SlotHandle ownerSlot_;
    detail::FileDescriptor wakeFd_;
    std::string uniqueName_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<std::size_t> pending_{0};
    std::atomic<std::uint64_t> running_{0};

    IncomingCallPool callPool_;

    std::mutex outboxLock_;
    std::vector<Outgoing> outbox_;
    bool sleeping_ = false;  // the bus thread waits, or is about to: `post` must wake it

    // Bus thread only.
    std::vector<Outgoing> sending_;  // the batch being sent, swapped with `outbox_`
    std::uint64_t nextCallId_ = 1;
    std::size_t pendingBytes_ = 0;
    bool queuedFailed_ = false;
    std::unordered_map<std::uint64_t, Pending> calls_;
    std::unordered_map<std::uint64_t, Pending>::node_type spareCall_;  // reused for the next call
    std::unordered_map<std::string, std::optional<uid_t>> senderUids_;
};

}  // namespace PlexaUnified::Bus
