// InterpreterStepRunner: runs the bridge's steps through the framework's interpreter.
#pragma once

#include <memory>

#include "bus/internal/StepRunner.h"
#include "interpreter/Interpreter.h"

namespace PlexaUnified::Bus {

// Runs a step as a one-step request starting at the target: at the service by its name, or at
// the business object by its GUID. Plug-in exceptions are caught and described.
//
// Thread-safety: dispatcher thread only.
class InterpreterStepRunner : public StepRunner {
public:
    InterpreterStepRunner();
    StepOutcome run(const BusTarget& target, const std::string& step,
                    const std::vector<std::shared_ptr<FormalParameter>>& parameters) override;
    // Forgets the services' reflectors (the bridge stops).
    void clear();

private:
    std::shared_ptr<Interpreter::ReflectorMap> reflectors_;
    std::shared_ptr<Interpreter::UnifiedBusinessObjectMap> callObjects_;
    Interpreter interpreter_;
};

}  // namespace PlexaUnified::Bus
