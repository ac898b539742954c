// ThreadPool under load: throwing tasks, tasks that queue tasks, destruction mid-flight.
#include "common/processing/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Gate.h"
#include "HangGuard.h"
#include "LogCapture.h"
#include "foundation/FunctionTask.h"
#include "foundation/TaskDroppedError.h"

using plexa::ThreadPool;
using namespace std::chrono_literals;

namespace {

using plexatest::Gate;
using plexatest::kHangGuard;

// Loads a thread pool with tasks that throw, queue further tasks or are still running when the
// pool is destroyed. A Countdown tells the test that enough tasks have reached a point, and a Gate
// holds tasks there until the test lets them go. Together they replace sleeps with known states,
// and the waits on futures and counters are bounded by the hang guard. Tasks share these helpers
// through shared pointers, so the helpers stay valid for as long as a task may use them.
std::shared_ptr<plexa::Task> task(const std::string& name, std::function<void()> body) {
    return std::make_shared<TovikCoreUtils::FunctionTask>(std::move(body), name);
}

// Counts to a target and lets one waiter wait for it, bounded.
class Countdown {
public:
    // Members are initialised in the order of their declaration, so promise_ has to stay declared
    // before future_, which is taken from it.
    explicit Countdown(int target) : future_(promise_.get_future()), left_(target) {}
    void hit() {
        // fetch_sub returns the value before the subtraction, so exactly one hit sees 1 and sets
        // the promise. Later hits see 0 or less and do not set it a second time, which would
        // throw.
        if (left_.fetch_sub(1) == 1)
            promise_.set_value();
    }
    bool reached() { return future_.wait_for(kHangGuard) == std::future_status::ready; }

private:
    std::promise<void> promise_;
    std::future<void> future_;
    std::atomic<int> left_;
};

TEST(ThreadPoolStress, ThrowingTasksAndTasksQueueingTasksLeaveEveryThreadUsable) {
    constexpr unsigned kThreads = 4;
    constexpr int kProducers = 4;
    constexpr int kRootsEach = 100;
    constexpr int kChildrenEach = 3;
    plexatest::LogCapture quiet({{"TaskDispatcher", PLEXA_LOG_LEVEL_OFF}});
    ThreadPool pool(kThreads, kThreads, "Stressed", 1000);

    // Every root throws or not, and queues three children that throw every other time; some
    // producers block on their roots, which then rethrow to them.
    const int total = kProducers * kRootsEach * (1 + kChildrenEach);
    // The total is 4 * 100 * (1 + 3) = 1600 hits: one from each root and one from each of its
    // three children.
    auto finished = std::make_shared<Countdown>(total);
    std::atomic<int> rethrown{0};
    std::vector<std::future<void>> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.push_back(std::async(std::launch::async, [&, p] {
            for (int i = 0; i < kRootsEach; ++i) {
                const bool throws = i % 2 == 0;
                auto root = task("Root", [&pool, finished, throws, i] {
                    for (int c = 0; c < kChildrenEach; ++c) {
                        // Children are queued without blocking. If roots waited for them, all four
                        // threads could end up waiting for children that no thread is left to run.
                        pool.enqueue(task("Child",
                                          [finished, c] {
                                              // Counts before throwing; the other way round the
                                              // throwing children would be missing from the total.
                                              finished->hit();
                                              if (c % 2 == 0)
                                                  throw std::runtime_error("child failed");
                                          }),
                                     false, (i + c) % 3 == 0);
                    }
                    finished->hit();
                    // An int is not a std::exception, so this also tests exceptions of foreign
                    // types. The producer catches it as an int.
                    if (throws)
                        throw 7;
                });
                // Holds for producers 0 and 2 with i = 0, 10, ... 90, which makes 20 roots. Each
                // of these i is even, so every blocked root throws, and 20 exceptions are expected
                // back.
                const bool block = p % 2 == 0 && i % 10 == 0;
                try {
                    pool.enqueue(root, block, i % 4 == 0);
                } catch (int) {
                    rethrown.fetch_add(1);
                }
            }
        }));
    }
    for (auto& producer : producers)
        ASSERT_EQ(producer.wait_for(kHangGuard), std::future_status::ready);
    ASSERT_TRUE(finished->reached()) << "a queued task never ran";
    EXPECT_EQ(rethrown.load(), 2 * 10) << "blocked callers of throwing roots see the exception";

    // Counts are right afterwards: all threads take a task at the same time, none is lost to
    // a throw and none is still counted busy.
    auto gate = std::make_shared<Gate>();
    // Each task holds its thread at the gate after its hit, so four hits need four different
    // threads at the same time.
    auto together = std::make_shared<Countdown>(kThreads);
    for (unsigned i = 0; i < kThreads; ++i) {
        pool.enqueue(task("Together",
                          [gate, together] {
                              together->hit();
                              gate->pass();
                          }),
                     false, false);
    }
    EXPECT_TRUE(together->reached()) << "fewer threads than started take work";
    // Has to come before the blocking task below: with every thread held at the gate, that call
    // would not return.
    gate->open();
    // One more blocking task still runs: nothing is stuck.
    std::atomic<bool> last{false};
    // The task may refer to the local variable because the blocking call returns only once the
    // task has run.
    pool.enqueue(task("Last", [&last] { last.store(true); }), true, false);
    EXPECT_TRUE(last.load());
}

TEST(ThreadPoolStress, DestroyedWhileTasksRunAndCallersBlockNoCallerHangs) {
    plexatest::LogCapture quiet({{"TaskDispatcher", PLEXA_LOG_LEVEL_OFF}});
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        constexpr unsigned kThreads = 3;
        constexpr int kBlocked = 6;
        auto gate = std::make_shared<Gate>();
        auto running = std::make_shared<Countdown>(kThreads);
        auto afterDestruction = std::make_shared<std::atomic<int>>(0);
        auto pool = std::make_unique<ThreadPool>(kThreads, kThreads, "Doomed", 1000);

        // Every thread runs a task that waits at the gate, then touches only what it owns.
        for (unsigned i = 0; i < kThreads; ++i) {
            pool->enqueue(task("Running",
                               [gate, running, afterDestruction] {
                                   running->hit();
                                   gate->pass();
                                   afterDestruction->fetch_add(1);
                               }),
                          false, false);
        }
        // All threads must be held before the callers start. A free thread would run a "Blocked"
        // task, and its caller would return false.
        ASSERT_TRUE(running->reached());
        // Callers block on tasks queued behind the running ones.
        std::vector<std::future<bool>> callers;
        for (int i = 0; i < kBlocked; ++i) {
            callers.push_back(std::async(std::launch::async, [&pool, i] {
                try {
                    pool->enqueue(task("Blocked", [] {}), true, i % 2 == 0);
                    return false;
                } catch (const plexa::TaskDroppedError&) {
                    return true;
                }
            }));
        }
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        // Waits until all six tasks are in the queue, so every caller is already inside enqueue
        // when the pool is destroyed. The three running tasks are not part of this count.
        while (pool->queueSize() < static_cast<unsigned>(kBlocked) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(pool->queueSize(), static_cast<unsigned>(kBlocked));

        // The gate is still closed, so the destructor must return without waiting for the running
        // tasks. The six queued ones are dropped, and their callers get a TaskDroppedError.
        pool.reset();
        for (auto& caller : callers) {
            ASSERT_EQ(caller.wait_for(kHangGuard), std::future_status::ready)
                << "a blocked caller was left waiting";
            EXPECT_TRUE(caller.get()) << "a dropped task was reported as run";
        }
        // The running tasks finish after the pool is gone.
        gate->open();
        const auto finishBy = std::chrono::steady_clock::now() + kHangGuard;
        // Polls the counter, because with the pool gone the test has no handle left on its
        // threads.
        while (afterDestruction->load() < static_cast<int>(kThreads) &&
               std::chrono::steady_clock::now() < finishBy)
            std::this_thread::yield();
        EXPECT_EQ(afterDestruction->load(), static_cast<int>(kThreads));
    }
}

}  // namespace
