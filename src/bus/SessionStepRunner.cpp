// SessionStepRunner: runs the bridge's steps through the host session.
#include "bus/internal/SessionStepRunner.h"

#include "host/HostSession.h"
#include "interpreter/Request.h"

namespace PlexaUnified::Bus {

StepOutcome SessionStepRunner::run(
    const BusTarget& target, const std::string& step,
    const std::vector<std::shared_ptr<FormalParameter>>& parameters) {
    auto request = std::make_shared<Request>(step);
    for (const auto& parameter : parameters) {
        request->addParameterToMethod(step, parameter);
    }
    StepOutcome outcome = target.isObject() ? session_.call(target.object, request)
                                            : session_.call(target.reflector, request);
    if (outcome.kind == HostOutcomeKind::PluginThrew) {
        outcome.message = "Plug-in code threw an exception: " + outcome.message;
    }
    return outcome;
}

}  // namespace PlexaUnified::Bus
