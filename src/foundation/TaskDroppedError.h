/// @file
/// plexa::TaskDroppedError: a blocking task was destroyed before it ran.
#pragma once

#include <stdexcept>
#include <string>

#include "foundation/Export.h"

namespace plexa {

/// Thrown to the enqueuer waiting on a plexa::BlockingTask that was destroyed without having
/// run (for instance dropped by a queue's clear() or by a pool's destruction).
/// what(): "Task '<name>' was dropped before it ran".
///
/// Thread-safe: immutable once thrown.
class PLEXA_EXPORT TaskDroppedError : public std::runtime_error {
public:
    /// The error for the task named `taskName`.
    explicit TaskDroppedError(const std::string& taskName);
    ~TaskDroppedError() override;
};

}  // namespace plexa
