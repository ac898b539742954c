// StepRunner: runs one reflected step (a method, or a property's get or set) on a bus target.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bus/internal/BusTarget.h"
#include "host/HostOutcome.h"

namespace PlexaUnified {
class FormalParameter;
class ReturnValue;
}  // namespace PlexaUnified

namespace PlexaUnified::Bus {

// What running a step gave: its value, or a failure of a kind the router turns into an error
// name; the message is for people and passes to the caller unchanged.
using StepOutcome = HostOutcome<std::shared_ptr<ReturnValue>>;

// The seam between the call router and the framework: the router decides what to run and what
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
