// makeRecycledFunctionTask: function tasks in recycled memory, for the queues of the framework.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "foundation/Export.h"
#include "foundation/FunctionTask.h"
#include "foundation/Task.h"

namespace PlexaUnified {
namespace Processing {

// A TovikCoreUtils::FunctionTask running `function` under `name`, held with its reference
// count in one block of recycled memory. Made on one thread and released on another (an
// enqueuer and the pumping or pool thread), such tasks would take the general allocator's
// shared, locked path on both sides; recycled blocks move between threads in magazines of 32,
// one short lock per magazine. Under the address sanitizer the block comes from the general
// allocator, so that the sanitizer sees every task's lifetime. `function` is moved into the
// task (taken by reference: one move fewer than by value). Thread-safe.
PLEXA_EXPORT std::shared_ptr<plexa::Task> makeRecycledFunctionTask(std::function<void()>&& function,
                                                                   const std::string& name);

// The exact type of the tasks makeRecycledFunctionTask makes (a final FunctionTask of this
// library's own). Inside the library only; valid once the library is loaded.
extern const std::type_info& recycledFunctionTaskType;

// The name of `task` read in place, exactly what its getName() returns, when `task` was made by
// makeRecycledFunctionTask; nullptr for every other task. One type comparison, inline, no copy
// and no call into the task: a caller may read it under a lock of its own and assign it into a
// string whose capacity it keeps. Thread-safe (the name never changes).
inline const std::string* recycledFunctionTaskName(plexa::Task& task) noexcept {
    if (typeid(task) != recycledFunctionTaskType)
        return nullptr;
    return &static_cast<TovikCoreUtils::FunctionTask&>(task).name();
}

}  // namespace Processing
}  // namespace PlexaUnified
