// The plain-data messages that pass between the bus thread and the dispatcher thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bus/BusValue.h"

namespace PlexaUnified::Bus {

// A method call as the bus thread received it; `id` names it until it is answered.
struct IncomingCall {
    std::uint64_t id = 0;
    std::string sender;
    std::string path;
    std::string interface;
    std::string member;
    std::string signature;
    std::vector<BusValue> arguments;
};

// What the dispatcher thread hands back: the answer to a call, or a signal to emit.
struct Outgoing {
    enum class Kind { Reply, Error, Signal };
    Kind kind = Kind::Reply;
    std::uint64_t callId = 0;      // Reply and Error
    std::string errorName;         // Error
    std::string errorMessage;      // Error
    std::string path;              // Signal
    std::string interface;         // Signal
    std::string member;            // Signal
    std::vector<BusValue> values;  // Reply and Signal

    static Outgoing reply(std::uint64_t id, std::vector<BusValue> values) {
        Outgoing out;
        out.kind = Kind::Reply;
        out.callId = id;
        out.values = std::move(values);
        return out;
    }
    static Outgoing error(std::uint64_t id, std::string name, std::string message) {
        Outgoing out;
        out.kind = Kind::Error;
        out.callId = id;
        out.errorName = std::move(name);
        out.errorMessage = std::move(message);
        return out;
    }
    static Outgoing signal(std::string path, std::string interface, std::string member,
                           std::vector<BusValue> values) {
        Outgoing out;
        out.kind = Kind::Signal;
        out.path = std::move(path);
        out.interface = std::move(interface);
        out.member = std::move(member);
        out.values = std::move(values);
        return out;
    }
};

}  // namespace PlexaUnified::Bus
