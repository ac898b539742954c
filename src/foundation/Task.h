/// @file
/// plexa::Task: the unit of work that queues, pools and dispatchers run.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Export.h"

namespace plexa {

/// A piece of work with a name for logs. Always held by std::shared_ptr; a queue or pool holds
/// it until it has run.
///
/// Not thread-safe: queuedTime is written by the queue that holds the task, under that queue's
/// lock; execute() runs on one thread at a time.
class PLEXA_EXPORT Task {
public:
    Task();

    /// The task's work. Exceptions leave execute() unchanged.
    virtual void execute() = 0;
    virtual ~Task();
    /// A name for logs. By default the task's dynamic class name, namespace-qualified and
    /// demangled, without a leading typePrefix ("class "), e.g. "plexa::BlockingTask".
    virtual std::string getName();

    /// Steady-clock time (plexa::SteadyClock, nanoseconds) at which the task was last queued;
    /// 0 until then. Set by the task queue on every enqueue.
    std::int64_t queuedTime = 0;

protected:
    /// Copyable.
    ///@{
    Task(const Task&) = default;
    Task& operator=(const Task&) = default;
    ///@}

    /// The keyword some compilers put before class names in run-time type names.
    std::string typePrefix;
};

}  // namespace plexa
