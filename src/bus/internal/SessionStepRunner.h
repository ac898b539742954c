// SessionStepRunner: runs the bridge's steps through the host session.
#pragma once

#include "bus/internal/StepRunner.h"

namespace PlexaUnified {
class HostSession;
}

namespace PlexaUnified::Bus {

// Runs a step as a one-step request that starts at the target itself: the service's reflector or
// the business object. The session catches plug-in exceptions (PluginThrew).
//
// Thread-safety: dispatcher thread only.
class SessionStepRunner : public StepRunner {
public:
    explicit SessionStepRunner(HostSession& session) : session_(session) {}
    StepOutcome run(const BusTarget& target, const std::string& step,
                    const std::vector<std::shared_ptr<FormalParameter>>& parameters) override;

private:
    HostSession& session_;
};

}  // namespace PlexaUnified::Bus
