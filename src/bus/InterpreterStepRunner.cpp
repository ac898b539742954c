// InterpreterStepRunner: runs the bridge's steps through the framework's interpreter.
#include "bus/internal/InterpreterStepRunner.h"

#include "framework/ExceptionDescriber.h"
#include "interpreter/Request.h"
#include "reflection/ActualParameter.h"

namespace PlexaUnified::Bus {

namespace {

// The kind of a refusal of the interpreter.
StepOutcome::Kind kindOf(const Interpreter::ReturnValueResult& result) {
    // The kind is read from the opening words of the message, so these prefixes must match the
    // interpreter's texts exactly, including case. Any other wording becomes Failed.
    const std::string& message = result.getErrorMessage();
    auto starts = [&message](const char* prefix) {
        return message.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
    };
    if (starts("No Service called")) {
        return StepOutcome::Kind::ServiceNotFound;
    }
    if (starts("The parameters entered for")) {
        return StepOutcome::Kind::ParametersRejected;
    }
    if (starts("No Method or Property named")) {
        return StepOutcome::Kind::MemberNotFound;
    }
    return StepOutcome::Kind::Failed;
}

// Call it only from within a catch block.
std::string describeCurrent() {
    const ExceptionDescriber::Description description = ExceptionDescriber::describeCurrent();
    if (description.category == ExceptionDescriber::Category::Unknown) {
        return "an unknown exception";
    }
    return "an exception: " + description.text;
}

}  // namespace

// Both maps are shared with the interpreter, so what run() puts into them later is there for the
// next execute().
InterpreterStepRunner::InterpreterStepRunner()
    : reflectors_(std::make_shared<Interpreter::ReflectorMap>()),
      callObjects_(std::make_shared<Interpreter::UnifiedBusinessObjectMap>()),
      interpreter_(reflectors_) {
    interpreter_.setUnifiedBusinessObjectMap(callObjects_);
}

StepOutcome InterpreterStepRunner::run(
    const BusTarget& target, const std::string& step,
    const std::vector<std::shared_ptr<FormalParameter>>& parameters) {
    std::shared_ptr<Request> request;
    // An object is reached in two steps: guid G1 and step Rename give the request
    // UnifiedBusinessObject/Rename, with G1 as the guid parameter of the first part. The map entry
    // lets that guid lead to the object.
    if (target.isObject()) {
        (*callObjects_)[target.start] = target.object;
        request = std::make_shared<Request>("UnifiedBusinessObject/" + step);
        request->addParameterToMethod(
            "UnifiedBusinessObject",
            std::make_shared<ActualParameter<std::string>>("string", "guid", target.start));
    } else {
        (*reflectors_)[target.start] = target.reflector;
        // A service is the start of the request itself: service Library and step Scan give
        // Library/Scan.
        request = std::make_shared<Request>(target.start + "/" + step);
    }
    // Added in the order given, which is the order of the method's arguments.
    for (const auto& parameter : parameters) {
        request->addParameterToMethod(step, parameter);
    }
    StepOutcome outcome;
    try {
        auto result = interpreter_.execute(request);
        if (result->isSuccess()) {
            outcome.value = result->getResult();
        } else {
            outcome.kind = kindOf(*result);
            outcome.message = result->getErrorMessage();
        }
    } catch (...) {
        outcome.kind = StepOutcome::Kind::PluginThrew;
        outcome.message = "Plug-in code threw " + describeCurrent();
    }
    // Reached after success, refusal and exception alike, so the map does not keep the object
    // alive between calls. Reflectors stay until clear().
    callObjects_->clear();
    return outcome;
}

void InterpreterStepRunner::clear() {
    reflectors_->clear();
    callObjects_->clear();
}

}  // namespace PlexaUnified::Bus
