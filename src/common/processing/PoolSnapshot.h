/// @file
/// PoolSnapshot: what a thread pool is doing, as plain data.
#pragma once

#include <cstdint>

namespace plexa {

/// Figures of a plexa::ThreadPool (or of the pool behind a background TaskDispatcher) at one
/// moment. Each field is exact when read; they are read one after another, so a task taken or
/// finished meanwhile may show in some and not in others.
struct PoolSnapshot {
    /// Threads alive.
    unsigned threads = 0;
    /// Threads running a task now.
    unsigned busy = 0;
    /// Tasks waiting in the urgent and normal lists together.
    unsigned queueLength = 0;
    /// Tasks that ended on the pool's threads (returned or threw) since the pool was made.
    std::uint64_t tasksRun = 0;
};

}  // namespace plexa
