// SdBusClient: a client connection written directly on sd-bus, for calls the command-line
// clients cannot make (very large arguments, an ANONYMOUS login).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <systemd/sd-bus.h>

namespace bustest {

// One connection to the world's bus. Not thread-safe: one test thread uses it.
class SdBusClient {
public:
    // What a call answered.
    struct Reply {
        bool done = false;  // an answer came (a reply or an error)
        std::string errorName;
        std::string errorMessage;
        std::shared_ptr<sd_bus_message> message;  // the reply; null for an error
        bool ok() const { return done && errorName.empty(); }
    };
    using Append = std::function<int(sd_bus_message*)>;

    // Connects; `anonymous` logs in with ANONYMOUS instead of EXTERNAL. Throws
    // std::runtime_error when it cannot.
    explicit SdBusClient(const std::string& address, bool anonymous = false);
    ~SdBusClient();
    SdBusClient(const SdBusClient&) = delete;
    SdBusClient& operator=(const SdBusClient&) = delete;

    // Sends a call to the bridge; `append` adds its arguments. Answers a handle to wait on.
    std::shared_ptr<Reply> send(const std::string& path, const std::string& interface,
                                const std::string& member, const Append& append = {});
    // Processes the connection until `reply` is done or the hang guard passes.
    void wait(const std::shared_ptr<Reply>& reply);
    // send and wait.
    Reply call(const std::string& path, const std::string& interface, const std::string& member,
               const Append& append = {});

private:
    sd_bus* bus_ = nullptr;
};

}  // namespace bustest
