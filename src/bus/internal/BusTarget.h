// BusTarget: what one object path of the bridge names, and what a failed step answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bus/BusInterface.h"
#include "bus/internal/PropertySubscriptions.h"

namespace PlexaUnified {
class Reflector;
class UnifiedBusinessObject;
}  // namespace PlexaUnified

namespace PlexaUnified::Bus {

// A D-Bus error to answer: its name (BusErrors) and its message.
struct BusFailure {
    const char* name = nullptr;
    std::string message;
};

// A resolved path. Node and Root list their children; Service and Object carry the object (the
// service itself for a Service), its reflector and its interface.
//
// Thread-safety: plain data made and used on the dispatcher thread.
struct BusTarget {
    enum class Kind { Node, Root, Service, Object };
    Kind kind = Kind::Node;
    std::string path;
    std::vector<std::string> children;
    // The first step of a request on the target: the service's name, or the object's GUID.
    std::string start;
    std::shared_ptr<UnifiedBusinessObject> object;
    std::shared_ptr<Reflector> reflector;
    std::shared_ptr<const BusInterface> interface;
    // The target's property subscriptions (owned by the object table); null for Node and Root.
    PropertySubscriptions* subscriptions = nullptr;

    bool isObject() const { return kind == Kind::Object; }
    bool hasInterface() const { return kind == Kind::Service || kind == Kind::Object; }
};

}  // namespace PlexaUnified::Bus
