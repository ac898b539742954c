/// @file
/// TovikCoreUtils::FunctionTask: a task that runs a function.
#pragma once

#include <functional>
#include <string>

#include "foundation/Export.h"
#include "foundation/Task.h"

namespace TovikCoreUtils {

/// Runs a std::function as a plexa::Task under a given name. The dispatchers wrap every
/// function they are given in one.
///
/// ```
///  queue.enqueueTask(std::make_shared<TovikCoreUtils::FunctionTask>([] { work(); }, "work"),
///  false);
/// ```
///
/// Not thread-safe: run it on one thread at a time.
class PLEXA_EXPORT FunctionTask : public plexa::Task {
public:
    /// Wraps `function` as a task named `name`.
    FunctionTask(std::function<void()> function, const std::string& name);
    ~FunctionTask() override;

    /// Calls the function; an empty function throws std::bad_function_call.
    void execute() override;
    /// The name given at construction.
    std::string getName() override;
    /// The name given at construction, read in place (what FunctionTask::getName() copies).
    const std::string& name() const noexcept { return name_; }

private:
    std::function<void()> function_;
    std::string name_;
};

}  // namespace TovikCoreUtils
