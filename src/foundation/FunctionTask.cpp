// TovikCoreUtils::FunctionTask.
#include "foundation/FunctionTask.h"

#include <utility>

namespace TovikCoreUtils {

// Keeps the function after execute(), so one task can run repeatedly, and lets whatever the
// function throws reach the caller of execute().
FunctionTask::FunctionTask(std::function<void()> function, const std::string& name)
    : function_(std::move(function)), name_(name) {}

FunctionTask::~FunctionTask() = default;

void FunctionTask::execute() {
    if (!function_)
        throw std::bad_function_call();
    function_();
}

std::string FunctionTask::getName() {
    return name_;
}

}  // namespace TovikCoreUtils
