// CallRouter: one method call in, its one answer out.
#pragma once

#include "bus/internal/BusMessages.h"
#include "bus/internal/PropertyAccess.h"
#include "bus/internal/StepRunner.h"

namespace PlexaUnified::Bus {

class BusDiagnostics;
class ObjectTable;
class ValueCodec;

// Decides what a call reaches and what it answers: Introspect, the Properties and ObjectManager
// members, or a method of the path's interface, which it runs through the step runner. The
// call's signature is compared with the member's before any argument is converted or anything
// runs. Failures of a step are answered by their kind (`errorNameOf`), never by their text; the
// text passes through as the message. Never throws: plug-in exceptions become PluginException.
//
//   CallRouter router(objects, runner, codec, status);
//   outbox.post(router.route(call));
//
// Thread-safety: dispatcher thread only.
class CallRouter {
public:
    CallRouter(ObjectTable& objects, StepRunner& runner, ValueCodec& codec, BridgeStatus status,
               BusDiagnostics* diagnostics = nullptr);

    // The answer to `call` (a reply or an error for its id).
    Outgoing route(const IncomingCall& call);
    // a{sa{sv}}: the target's interface with its properties, for InterfacesAdded.
    BusValue interfacesOf(const BusTarget& target);
    // The D-Bus error name for a step's failure.
    static const char* errorNameOf(HostOutcomeKind kind);
    // The outcome kind an answer stands for: Success for a reply, the kind behind an error name
    // (InvalidRequest for the names of no kind).
    static HostOutcomeKind outcomeOf(const Outgoing& answer);

private:
    Outgoing guarded(const IncomingCall& call);
    Outgoing answer(const IncomingCall& call);
    Outgoing method(const IncomingCall& call, const BusTarget& target);
    Outgoing notFound(const IncomingCall& call, const BusInterface& interface);
    Outgoing run(const IncomingCall& call, const BusTarget& target, const BusMethod& method);
    Outgoing unknownMember(const IncomingCall& call);
    Outgoing invalidSignature(const IncomingCall& call, const std::string& expected,
                              const std::string& member);
    std::string introspect(const BusTarget& target);
    BusValue managedObjects();

    ObjectTable& objects_;
    StepRunner& runner_;
    ValueCodec& codec_;
    PropertyAccess properties_;
    BusDiagnostics* diagnostics_;
};

}  // namespace PlexaUnified::Bus
