// SdBusClient: a client connection written directly on sd-bus.
#include "SdBusClient.h"

#include <chrono>
#include <stdexcept>
#include <vector>

#include "BusWorld.h"
#include "HangGuard.h"

namespace bustest {

namespace {

// Turns sd-bus's asynchronous calls into handles that a test can wait on. `send` queues a call
// with a heap-allocated Pending, `wait` drives the connection, and `onReply` runs inside that
// processing to fill the Reply and free the Pending. The Reply is shared, so the caller's handle
// outlives the Pending.
struct Pending {
    std::shared_ptr<SdBusClient::Reply> reply;
    sd_bus_slot* slot = nullptr;
};

int onReply(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* pending = static_cast<Pending*>(data);
    SdBusClient::Reply& reply = *pending->reply;
    reply.done = true;
    if (const sd_bus_error* error = sd_bus_message_get_error(message)) {
        reply.errorName = error->name ? error->name : "";
        reply.errorMessage = error->message ? error->message : "";
    } else {
        reply.message.reset(sd_bus_message_ref(message), sd_bus_message_unref);
    }
    // The callback runs once per call, so it gives up both the slot reference obtained in `send`
    // and the Pending itself.
    sd_bus_slot_unref(pending->slot);
    delete pending;
    return 1;
}

}  // namespace

SdBusClient::SdBusClient(const std::string& address, bool anonymous) {
    int r = sd_bus_new(&bus_);
    if (r >= 0)
        r = sd_bus_set_address(bus_, address.c_str());
    if (r >= 0 && anonymous)
        r = sd_bus_set_anonymous(bus_, 1);
    if (r >= 0)
        r = sd_bus_set_bus_client(bus_, 1);
    if (r >= 0)
        r = sd_bus_start(bus_);
    // A constructor that throws gets no destructor call, so the half-made bus is released here.
    if (r < 0) {
        sd_bus_unref(bus_);
        bus_ = nullptr;
        throw std::runtime_error("cannot connect to " + address);
    }
}

SdBusClient::~SdBusClient() {
    if (bus_)
        sd_bus_flush_close_unref(bus_);
}

std::shared_ptr<SdBusClient::Reply> SdBusClient::send(const std::string& path,
                                                      const std::string& interface,
                                                      const std::string& member,
                                                      const Append& append) {
    sd_bus_message* message = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &message, kDest.c_str(), path.c_str(),
                                           interface.c_str(), member.c_str());
    if (r >= 0 && append)
        r = append(message);
    auto* pending = new Pending{std::make_shared<Reply>()};
    // Copied before the call is queued, since the Pending is deleted by either `onReply` or the
    // failure path below.
    auto reply = pending->reply;
    if (r >= 0)
        r = sd_bus_call_async(bus_, &pending->slot, message, onReply, pending,
                              std::chrono::microseconds(plexatest::kHangGuard).count());
    sd_bus_message_unref(message);
    // Nothing was queued, so `onReply` will not run; marking the reply done lets `wait` return at
    // once, with ok() false.
    if (r < 0) {
        delete pending;
        reply->done = true;
        reply->errorName = "(not sent)";
    }
    return reply;
}

void SdBusClient::wait(const std::shared_ptr<Reply>& reply) {
    const auto deadline = std::chrono::steady_clock::now() + plexatest::kHangGuard;
    while (!reply->done && std::chrono::steady_clock::now() < deadline) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0)
            return;
        // Zero means there was nothing to process. Sleeping at most one second (1000000
        // microseconds) lets the loop check the deadline again.
        if (r == 0)
            sd_bus_wait(bus_, 1000000);
    }
}

SdBusClient::Reply SdBusClient::call(const std::string& path, const std::string& interface,
                                     const std::string& member, const Append& append) {
    auto reply = send(path, interface, member, append);
    wait(reply);
    return *reply;
}

}  // namespace bustest
