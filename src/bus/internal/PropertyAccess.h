// PropertyAccess: org.freedesktop.DBus.Properties on the bridge's paths.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "bus/BusValue.h"
#include "bus/internal/BusMessages.h"
#include "bus/internal/BusTarget.h"

namespace PlexaUnified::Bus {

class BusDiagnostics;
class ObjectTable;
class StepRunner;
class ValueCodec;

// What the root's org.plexa.Unified.Bridge properties show.
struct BridgeStatus {
    std::string busName;
    bool revealSecrets = false;
    std::function<std::size_t()> pendingCalls;
    std::function<std::size_t()> subscriptions;
};

// Get, Set and GetAll. Each reaches exactly one exported property of the path's interface by its
// exact name (the bridge's own properties on the root); any other name is UnknownProperty and
// nothing runs. A property is read with the step "get<name>" and set with "set<name>". With
// `diagnostics`, the root also has the read-only org.plexa.Unified.Diagnostics properties; a
// GetAll with an empty interface name there answers both interfaces' properties.
//
// Thread-safety: dispatcher thread only.
class PropertyAccess {
public:
    PropertyAccess(ObjectTable& objects, StepRunner& runner, ValueCodec& codec, BridgeStatus status,
                   BusDiagnostics* diagnostics = nullptr);

    // Answers a Get, Set or GetAll call on `target` (Service, Object or Root).
    Outgoing handle(const IncomingCall& call, const BusTarget& target);
    // a{sv}: every property of the target that can be read now.
    BusValue all(const BusTarget& target);
    // The value of `property`; nullopt with `failure` when it cannot be read or sent.
    std::optional<BusValue> read(const BusTarget& target, const BusProperty& property,
                                 BusFailure& failure);

private:
    Outgoing get(const IncomingCall& call, const BusTarget& target, const std::string& name);
    Outgoing set(const IncomingCall& call, const BusTarget& target, const std::string& name);
    Outgoing onRoot(const IncomingCall& call, const std::string& name);
    Outgoing onDiagnostics(const IncomingCall& call);
    std::optional<BusFailure> unknown(const BusInterface& interface, const std::string& name);
    BusValue bridge();

    ObjectTable& objects_;
    StepRunner& runner_;
    ValueCodec& codec_;
    BridgeStatus status_;
    BusDiagnostics* diagnostics_;
};

}  // namespace PlexaUnified::Bus
