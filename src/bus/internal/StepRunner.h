// StepRunner: runs one reflected step (a method, or a property's get or set) on a bus target.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bus/internal/BusTarget.h"

namespace PlexaUnified {
class FormalParameter;
class ReturnValue;
}  // namespace PlexaUnified

namespace PlexaUnified::Bus {

// What running a step gave: a value, or a failure of a kind the router turns into an error name.
// The message is for people and passes to the caller unchanged.
struct StepOutcome {
    enum class Kind {
        Done,
        ServiceNotFound,     // the start of the request names no service
        MemberNotFound,      // no method or property of that name
        ParametersRejected,  // the member refused the parameters
        NoReflector,         // a value on the way has no reflector
        PluginThrew,         // plug-in code threw; the message describes the exception
        Failed               // anything else the interpreter refused
    };
    Kind kind = Kind::Done;
    std::string message;
    std::shared_ptr<ReturnValue> value;

    bool done() const { return kind == Kind::Done; }
};

// The seam between the call router and the interpreter: the router decides what to run and what
// to answer, a runner runs it. Never throws: plug-in exceptions are the PluginThrew kind.
//
// Thread-safety: dispatcher thread only.
class StepRunner {
public:
    virtual ~StepRunner() = default;
    // Runs `step` on `target` with `parameters`, in their order.
    virtual StepOutcome run(const BusTarget& target, const std::string& step,
                            const std::vector<std::shared_ptr<FormalParameter>>& parameters) = 0;
};

}  // namespace PlexaUnified::Bus
