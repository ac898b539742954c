// BusConnection: the sd-bus connection of the bridge and the thread that serves it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <systemd/sd-bus.h>

#include "bus/internal/BusMessages.h"

namespace PlexaUnified::Bus {

// Owns one sd-bus connection and the bus thread, the only thread that touches it. The bus thread
// reads method calls for every object path, refuses callers whose uid is not allowed and calls
// beyond the pending limit at once, and hands every other call, decoded into plain data, to the
// call handler (which queues it for the dispatcher thread and returns). Answers and signals come
// back through `post` from any thread and are sent by the bus thread in the order posted.
//
// A call whose caller has gone away is still answered (the bus drops the answer); nothing on the
// server side depends on the caller staying.
//
// Thread-safety: `post`, `pendingCalls` and `stop` are thread-safe; construction and `start` on
// one thread before sharing.
class BusConnection {
public:
    struct Options {
        std::string address;  // "session", "system" or a D-Bus address
        std::string name;     // the well-known name to own
        std::set<uid_t> allowedUids;
        std::size_t maxPendingCalls = 1024;
    };
    using CallHandler = std::function<void(IncomingCall call)>;
    using ClosedHandler = std::function<void(const std::string& reason)>;

    // Connects and owns the name. Throws std::runtime_error whose message says what failed.
    BusConnection(Options options, CallHandler onCall, ClosedHandler onClosed);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Starts the bus thread.
    void start();
    // Stops and joins the bus thread (sending what was posted before); unanswered calls are
    // dropped. Idempotent; not from the bus thread.
    void stop();

    // Queues an answer or a signal for the bus thread.
    void post(Outgoing message);
    void post(std::vector<Outgoing> messages);

    // Calls received and not yet answered.
    std::size_t pendingCalls() const { return pending_.load(std::memory_order_relaxed); }
    // The connection's unique name (":1.42").
    const std::string& uniqueName() const { return uniqueName_; }

private:
    static int onMessage(sd_bus_message* message, void* self, sd_bus_error* error);
    static int onNameOwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
    int handle(sd_bus_message* message);
    void run();
    void drainOutbox();
    void send(const Outgoing& message);
    bool callerAllowed(sd_bus_message* message, uid_t& uid);
    void wake();

    Options options_;
    CallHandler onCall_;
    ClosedHandler onClosed_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* fallbackSlot_ = nullptr;
    sd_bus_slot* ownerSlot_ = nullptr;
    int wakeFd_ = -1;
    std::string uniqueName_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> pending_{0};

    std::mutex outboxLock_;
    std::vector<Outgoing> outbox_;

    // Bus thread only.
    std::uint64_t nextCallId_ = 1;
    std::unordered_map<std::uint64_t, sd_bus_message*> calls_;
    std::unordered_map<std::string, uid_t> senderUids_;
};

}  // namespace PlexaUnified::Bus
