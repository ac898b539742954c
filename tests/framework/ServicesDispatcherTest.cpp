// Tests of ServicesDispatcher: enqueueing, pumping, waiting, the thread rule
// and its log entries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Gate.h"
#include "HangGuard.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "QueuedSignal.h"
#include "TovikCoreUtils/ThreadUtils.h"
#include "foundation/FunctionTask.h"
#include "foundation/Task.h"
#include "foundation/TaskDroppedError.h"
#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/ServicesDispatcher.h"

using namespace PlexaUnified;
using namespace std::chrono_literals;

namespace {

using plexatest::kHangGuard;
using plexatest::QueuedSignal;
// The name under which the dispatcher's entries are captured and their level is set; with another
// name the log checks would look at the wrong logger.
const std::string kLogger = "services-dispatcher";

// Starts `f` on a new thread at once. An exception thrown by `f` stays in the future until get(),
// and the future's destructor waits for the thread to end, so locals that `f` captures by
// reference must be declared before the future.
template <typename F>
auto onOtherThread(F f) {
    return std::async(std::launch::async, std::move(f));
}

// True says only that the thread has ended, not that it went well: an exception from it shows up
// at get().
template <typename T>
bool finishes(std::future<T>& future) {
    return future.wait_for(kHangGuard) == std::future_status::ready;
}

class CountingCallback : public ServicesDispatcherCallback {
public:
    // The count is atomic because producers on several threads call this at the same time.
    void onTaskQueued() override { calls.fetch_add(1); }
    std::atomic<int> calls{0};
};

// A task whose getName() calls are counted.
class NamedTask : public plexa::Task {
public:
    explicit NamedTask(std::string name) : name_(std::move(name)) {}
    // The counters are plain ints, so a NamedTask may be queued, run and inspected on one thread
    // only.
    void execute() override { ++runs; }
    std::string getName() override {
        ++nameCalls;
        return name_;
    }
    int runs = 0;
    int nameCalls = 0;

private:
    std::string name_;
};

// Gives lower-case digits without a prefix; the caller adds the 0x found in the log text.
std::string hex(std::uint64_t value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

// Milliseconds of real time `f` takes.
template <typename F>
std::chrono::milliseconds timed(F f) {
    // The steady clock cannot be set back, so a change of system time does not disturb the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST(ServicesDispatcher, CallbackIsToldOncePerEnqueueAndTheEventStaysUnset) {
    ServicesDispatcher dispatcher;
    auto callback = std::make_shared<CountingCallback>();
    dispatcher.setDispatcherCallback(callback);
    // With a callback set, an enqueue tells the callback in place of signalling the event that
    // waits use.
    for (int i = 0; i < 3; ++i)
        dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(callback->calls.load(), 3);

    dispatcher.setDispatcherCallback(nullptr);
    // The queue has to be empty before the timed wait, since a queued task would release it at
    // once and hide whether the event was set.
    dispatcher.pumpAll();
    // None of the three enqueues signalled the event: a limited wait runs to its
    // end.
    EXPECT_GE(timed([&] { dispatcher.waitForDispatcherTask(100); }), 90ms);
    // The callback was taken out above, so its count stays at 3.
    dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(callback->calls.load(), 3);
}

TEST(ServicesDispatcher, WithoutCallbackEachEnqueueSignalsOneWait) {
    ServicesDispatcher dispatcher;
    dispatcher.enqueue([] {}, "t");
    // Pumping leaves the queue empty, so only the remembered signal can release the next wait.
    dispatcher.pumpAll();
    // The signal given while nobody waited releases the next wait, and only that
    // one.
    EXPECT_LT(timed([&] { dispatcher.waitForDispatcherTask(10'000); }), 5'000ms);
    // The wait before used up the signal, so this one runs to its limit. The 10 ms below 60 allow
    // for timer rounding.
    EXPECT_GE(timed([&] { dispatcher.waitForDispatcherTask(60); }), 50ms);

    // A queued task releases every wait at once, signal or not.
    dispatcher.enqueue([] {}, "t");
    // Waiting does not take the task. Both unlimited waits return because of the same queued task,
    // which is still there afterwards.
    dispatcher.waitForDispatcherTask();
    dispatcher.waitForDispatcherTask();
    EXPECT_EQ(dispatcher.getQueueSize(), 1);
}

TEST(ServicesDispatcher, WaitForDispatcherTaskTimeOutsAndSignal) {
    ServicesDispatcher dispatcher;
    // A negative limit has to come back although nothing is queued or signalled; it must not be
    // read as "no limit".
    auto negative = onOtherThread([&] { dispatcher.waitForDispatcherTask(-1); });
    ASSERT_TRUE(finishes(negative));
    auto shortLimit = onOtherThread([&] { dispatcher.waitForDispatcherTask(20); });
    ASSERT_TRUE(finishes(shortLimit));

    // An unlimited wait on another thread is released by an enqueue, even once
    // the task has been pumped again.
    std::promise<void> waiting;
    auto waiter = onOtherThread([&] {
        waiting.set_value();
        dispatcher.waitForDispatcherTask();
    });
    // This only shows that the waiter is about to wait. If the enqueue comes first, its signal is
    // remembered, so either order releases the waiter.
    waiting.get_future().wait();
    dispatcher.enqueue([] {}, "wake");
    dispatcher.pumpAll();
    ASSERT_TRUE(finishes(waiter));
}

TEST(ServicesDispatcher, PumpingOffTheDispatcherThreadThrowsAndRunsNothing) {
    ServicesDispatcher dispatcher;
    std::vector<int> order;
    for (int i = 1; i <= 3; ++i)
        dispatcher.enqueue([&order, i] { order.push_back(i); }, "t");

    auto refused = onOtherThread([&] {
        std::vector<std::string> messages;
        // Each pump is called through a member pointer with its own try block, so a refusal by
        // pumpAll() does not keep pumpNext() from being tried.
        for (auto pump : {&ServicesDispatcher::pumpAll, &ServicesDispatcher::pumpNext}) {
            try {
                (dispatcher.*pump)();
                messages.push_back("no exception");
            } catch (DispatcherAccessException& e) {
                messages.push_back(e.getName() + "|" + e.getMessage());
            }
        }
        return messages;
    });
    ASSERT_TRUE(finishes(refused));
    const std::string expected =
        "|An illegal attempt to access  was made from a non dispatcher thread";
    EXPECT_EQ(refused.get(), (std::vector<std::string>{expected, expected}));
    EXPECT_TRUE(order.empty());
    // The refusal comes before a task is taken, so all three are still queued.
    EXPECT_EQ(dispatcher.getQueueSize(), 3);

    // The calling thread makes itself the dispatcher thread and may then pump; the tasks run in
    // the order they were queued.
    auto adopted = onOtherThread([&] {
        dispatcher.resetDispatcherThread();
        dispatcher.pumpAll();
    });
    ASSERT_TRUE(finishes(adopted));
    // get() rethrows what the thread threw, so a refusal there would fail the test here.
    adopted.get();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(dispatcher.checkForUpdateAccess());  // the test thread is no longer it
}

TEST(ServicesDispatcher, PumpAllRunsTasksQueuedByRunningTasks) {
    ServicesDispatcher dispatcher;
    std::vector<std::string> order;
    dispatcher.enqueue(
        [&] {
            order.push_back("outer");
            // Enqueueing from a running task must not wait for a lock the pump holds, or the pump
            // would wait for itself. The new task goes to the end of the queue, behind "second",
            // and the same pumpAll() still runs it.
            dispatcher.enqueue([&] { order.push_back("inner"); }, "inner");
        },
        "outer");
    dispatcher.enqueue([&] { order.push_back("second"); }, "second");
    dispatcher.pumpAll();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "second", "inner"}));
    EXPECT_EQ(dispatcher.getQueueSize(), 0);
}

TEST(ServicesDispatcher, UrgentTaskRunsFirstAndPumpNextRunsOne) {
    ServicesDispatcher dispatcher;
    std::vector<std::string> order;
    for (const char* name : {"n1", "n2", "n3"}) {
        dispatcher.enqueue([&order, name] { order.push_back(name); }, name);
    }
    // The last argument marks the task as urgent, which puts it ahead of the three already queued.
    dispatcher.enqueue([&] { order.push_back("urgent"); }, "urgent", true);

    dispatcher.pumpNext();
    EXPECT_EQ(order, (std::vector<std::string>{"urgent"}));
    EXPECT_EQ(dispatcher.getLastTaskName(), "urgent");
    // One task was taken out of four.
    EXPECT_EQ(dispatcher.getQueueSize(), 3);
    dispatcher.pumpAll();
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "n1", "n2", "n3"}));
    dispatcher.pumpNext();  // empty queue: nothing
    // Pumping an empty queue leaves the last name as it was.
    EXPECT_EQ(dispatcher.getLastTaskName(), "n3");
}

// A function task of the host's own whose getName() is not the name it was given.
class RenamedFunctionTask : public TovikCoreUtils::FunctionTask {
public:
    using TovikCoreUtils::FunctionTask::FunctionTask;
    // The prefix makes the override tell itself apart from the stored name, so a shortcut that
    // reads the stored name of a function task would give "own" and fail.
    std::string getName() override { return "renamed:" + TovikCoreUtils::FunctionTask::getName(); }
};

// A task of its own kind that runs `body` and counts its getName() calls.
class OwnTask : public plexa::Task {
public:
    OwnTask(std::function<void()> body, std::string name)
        : body_(std::move(body)), name_(std::move(name)) {}
    void execute() override { body_(); }
    std::string getName() override {
        ++nameCalls;
        return name_;
    }
    int nameCalls = 0;

private:
    std::function<void()> body_;
    std::string name_;
};

TEST(ServicesDispatcher, LastTaskNameIsTheRunningTasksNameForEveryKindOfTask) {
    ServicesDispatcher dispatcher;
    std::vector<std::string> seen;
    // Reads the name from inside the running task, so it must already be set before execute() is
    // called.
    auto record = [&] { seen.push_back(dispatcher.getLastTaskName()); };
    const std::string longName(40, 'l');  // longer than any in-place small string
    const std::string longer(300, 'm');   // past the capacity the 40 left behind
    enum class Kind { Function, Renamed, Own };
    struct Row {
        std::string name;
        Kind kind;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"short", Kind::Function, "short"},
        {longName, Kind::Function, longName},
        {"x", Kind::Function, "x"},  // shorter after longer: no stale tail
        {"", Kind::Function, ""},
        {longer, Kind::Function, longer},
        {"own", Kind::Renamed, "renamed:own"},  // a FunctionTask subclass: its getName() counts
        {longName, Kind::Own, longName},
        {"after", Kind::Function, "after"},
    };
    // Keeps the tasks alive after the pump so that their call counts can still be read.
    std::vector<std::shared_ptr<OwnTask>> own;
    for (const Row& row : rows) {
        if (row.kind == Kind::Function) {
            dispatcher.enqueue(record, row.name);
        } else if (row.kind == Kind::Renamed) {
            // A ready-made task is passed here, not a function and a name, so the dispatcher has
            // only the task itself to ask for the name.
            dispatcher.enqueue(std::make_shared<RenamedFunctionTask>(record, row.name));
        } else {
            own.push_back(std::make_shared<OwnTask>(record, row.name));
            dispatcher.enqueue(own.back());
        }
    }
    dispatcher.pumpAll();
    std::vector<std::string> expected;
    for (const Row& row : rows)
        expected.push_back(row.expected);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(dispatcher.getLastTaskName(), "after");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->nameCalls, 1);  // asked once, at pick-up
}

TEST(ServicesDispatcher, ThrowingTaskLeavesThePumpAndTheRestStayQueued) {
    ServicesDispatcher dispatcher;
    int after = 0;
    dispatcher.enqueue([] { throw std::runtime_error("task failed"); }, "bad");
    dispatcher.enqueue([&] { ++after; }, "good");
    // The exception passes straight through pumpAll(), which ends there: "bad" is already off the
    // queue and "good" has not been touched.
    EXPECT_THROW(dispatcher.pumpAll(), std::runtime_error);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(dispatcher.getQueueSize(), 1);
    // The pump lock was released: another thread may switch, and a later pump
    // runs the rest.
    auto other = onOtherThread([&] {
        dispatcher.resetDispatcherThread();
        dispatcher.pumpAll();
    });
    ASSERT_TRUE(finishes(other));
    other.get();
    EXPECT_EQ(after, 1);
}

TEST(ServicesDispatcher, ExecutionTimeMessagesAgainstTheGuard) {
    struct Row {
        int runMs;
        bool information;
    };
    // The guard of 2000 ms is an upper limit that is still allowed: 2000 gives the debug text and
    // 2001 the information text.
    const Row rows[] = {{1000, false}, {2000, false}, {2001, true}, {2500, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE("task running " + std::to_string(row.runMs) + " ms");
        plexatest::ManualClock clock;
        plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_DEBUG}});
        ServicesDispatcher dispatcher;
        // The task moves the clock itself, so its running time is exactly runMs whatever the real
        // speed.
        dispatcher.enqueue([&] { clock.advance(std::chrono::milliseconds(row.runMs)); }, "work");
        // The clock moves between enqueue and pump, so these 300 ms count as waiting and not as
        // running.
        clock.advance(300ms);  // waiting time
        dispatcher.pumpAll();

        const std::string run =
            " executed (work) in [" + std::to_string(row.runMs) + "] milliseconds. ";
        // Both texts begin alike; for 2001 ms they start with " executed (work) in [2001]
        // milliseconds. " and differ only in the sentence on the guard.
        const std::string info = run +
                                 "This task exceeded the guard execution time of [2000] "
                                 "milliseconds. Waiting time was [300] milliseconds";
        const std::string debug = run + "Waiting time was [300] milliseconds";
        EXPECT_EQ(log.count(" executing (work)"), 1u);
        // Just one of the two texts is expected, so a slow task does not get a debug entry as
        // well.
        EXPECT_EQ(log.count(info), row.information ? 1u : 0u);
        EXPECT_EQ(log.count(debug), row.information ? 0u : 1u);
        for (const auto& entry : log.entries(kLogger)) {
            if (entry.message == info) {
                EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_INFO);
                EXPECT_EQ(entry.function, "PlexaUnified::ServicesDispatcher::executeTask");
                EXPECT_EQ(entry.file, "src/framework/ServicesDispatcher");
            }
            if (entry.message == debug) {
                EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_DEBUG);
            }
        }
    }
}

TEST(ServicesDispatcher, DebugEntriesOfATaskComeInPairsWhenTheLevelChangesWhileItRuns) {
    struct Row {
        PlexaLogLevel before;
        PlexaLogLevel during;  // set by the first task while it runs
        // Counts the entries with "(switch)" in them: one when debug was on at the start, none
        // when it was off.
        size_t firstTaskEntries;
    };
    // Debug switched off while a task runs: its "executed" entry is not recorded. Switched on:
    // the task logs neither entry (no "executed" without its "executing"). The next task
    // follows the level in force.
    const Row rows[] = {{PLEXA_LOG_LEVEL_DEBUG, PLEXA_LOG_LEVEL_INFO, 1u},
                        {PLEXA_LOG_LEVEL_INFO, PLEXA_LOG_LEVEL_DEBUG, 0u}};
    for (const Row& row : rows) {
        SCOPED_TRACE("debug " + std::string(row.before == PLEXA_LOG_LEVEL_DEBUG ? "off" : "on") +
                     " while the task runs");
        plexatest::LogCapture log({{kLogger, row.before}});
        ServicesDispatcher dispatcher;
        // The level changes in the middle of the task, after the decision on its "executing" entry
        // and before the one on its "executed" entry.
        dispatcher.enqueue([&] { plexalogger::setLevel(kLogger, row.during); }, "switch");
        dispatcher.enqueue([] {}, "next");
        dispatcher.pumpAll();
        EXPECT_EQ(log.countContaining("(switch)"), row.firstTaskEntries);
        // The single entry has to be the "executing" one; a lone "executed" would also give a
        // count of 1.
        if (row.firstTaskEntries == 1u) {
            EXPECT_EQ(log.count(" executing (switch)"), 1u);
        }
        // With debug on, the next task logs "executing" and "executed", hence 2. The enqueue entry
        // writes the name without brackets and does not match "(next)".
        const size_t next = row.during == PLEXA_LOG_LEVEL_DEBUG ? 2u : 0u;
        EXPECT_EQ(log.countContaining("(next)"), next);
    }
}

TEST(ServicesDispatcher, SlowTaskIsReportedAlsoWithDebugOff) {
    plexatest::ManualClock clock;
    plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_INFO}});
    ServicesDispatcher dispatcher;
    // 2500 ms is past the guard and is logged at information level, while the 1000 ms of "quick"
    // only deserve a debug entry and leave no trace.
    dispatcher.enqueue([&] { clock.advance(2500ms); }, "slow");
    dispatcher.enqueue([&] { clock.advance(1000ms); }, "quick");
    dispatcher.pumpAll();
    EXPECT_EQ(log.countContaining(" executed (slow) in [2500] milliseconds. This task exceeded"),
              1u);
    EXPECT_EQ(log.countContaining("(quick)"), 0u);
}

TEST(ServicesDispatcher, DebugTextsAreNotComposedWhenDebugIsOff) {
    plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_INFO}});
    ServicesDispatcher dispatcher;
    auto task = std::make_shared<NamedTask>("named");
    dispatcher.enqueue(task);
    dispatcher.pumpAll();
    EXPECT_EQ(task->runs, 1);
    // The text of a debug entry needs the name too, so composing one and throwing it away would
    // raise this count.
    EXPECT_EQ(task->nameCalls, 1);  // only to record the last task name
    EXPECT_TRUE(log.messages(kLogger).empty());
}

TEST(ServicesDispatcher, EnqueueAndPumpExitAreLoggedWhenEnabled) {
    plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_TRACE}});
    ServicesDispatcher dispatcher;
    dispatcher.enqueue([] {}, "traced");
    dispatcher.pumpAll();
    EXPECT_EQ(log.count("ServicesDispatcher.enqueue: traced"), 1u);
    EXPECT_EQ(log.count(" pumpAll.exit "), 1u);
    // The queue is empty here, so an exit entry could only come from pumpNext() itself, and the
    // count must stay at 1.
    dispatcher.pumpNext();
    EXPECT_EQ(log.count(" pumpAll.exit "),
              1u);  // pumpNext logs nothing of its own
}

TEST(ServicesDispatcher, SafeSizeMessagesWhenTakingAndClearing) {
    const std::string safe = "Task queue is back to a safe size";
    const std::string cleared = "Task queue is back to a safe size (cleared)";
    plexatest::LogCapture log;
    ServicesDispatcher dispatcher;
    // Seven tasks are two above the guard size of 5, so the first take must stay silent and the
    // second must log.
    for (int i = 0; i < 7; ++i)
        dispatcher.enqueue([] {}, "t");
    dispatcher.pumpNext();  // leaves 6
    EXPECT_EQ(log.count(safe), 0u);
    dispatcher.pumpNext();  // leaves exactly 5
    EXPECT_EQ(log.count(safe), 1u);
    dispatcher.pumpNext();  // leaves 4
    // The message marks the step from 6 to 5; going further down does not repeat it.
    EXPECT_EQ(log.count(safe), 1u);

    dispatcher.clear();  // 4 queued: nothing logged
    // Five tasks are not above the guard size, so clearing them is not a return to a safe size.
    for (int i = 0; i < 5; ++i)
        dispatcher.enqueue([] {}, "t");
    dispatcher.clear();  // exactly 5
    EXPECT_EQ(log.count(cleared), 0u);
    // Six is the smallest queue for which clearing logs its own text.
    for (int i = 0; i < 6; ++i)
        dispatcher.enqueue([] {}, "t");
    dispatcher.clear();
    EXPECT_EQ(log.count(cleared), 1u);
    EXPECT_EQ(dispatcher.getQueueSize(), 0);
    // The cleared text begins with the safe text, yet this count stays at 1, so count() is relied
    // on to compare whole messages.
    EXPECT_EQ(log.count(safe), 1u);
}

TEST(ServicesDispatcher, SafeSizeMessageFollowsTheQueueThroughClearAndNewTasks) {
    const std::string safe = "Task queue is back to a safe size";
    plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_INFO}});
    ServicesDispatcher dispatcher;
    // The queue is cleared while still far above the guard. A size remembered from these 20 tasks
    // would put the next message at the wrong moment.
    for (int i = 0; i < 20; ++i)
        dispatcher.enqueue([] {}, "t");
    dispatcher.pumpNext();  // 19 left
    dispatcher.clear();
    for (int i = 0; i < 6; ++i)
        dispatcher.enqueue([] {}, "t");
    // From 6 to 5 after the clear: this is the one message expected so far.
    dispatcher.pumpNext();  // 5 left
    EXPECT_EQ(log.count(safe), 1u);

    // Tasks queued while the queue drains are counted when it comes down to the guard size.
    dispatcher.clear();
    for (int i = 0; i < 10; ++i)
        dispatcher.enqueue([] {}, "t");
    // Nine tasks are left. If the three added next went unnoticed, the message would come after
    // four more takes, at a true size of 8.
    dispatcher.pumpNext();  // 9 left
    for (int i = 0; i < 3; ++i)
        dispatcher.enqueue([] {}, "t");  // 12
    // 12 less 6 leaves 6, still one above the guard size, so nothing new is logged.
    for (int i = 0; i < 6; ++i)
        dispatcher.pumpNext();  // 6 left
    EXPECT_EQ(log.count(safe), 1u);
    // The step from 6 to 5 gives the second message.
    dispatcher.pumpNext();  // 5 left
    EXPECT_EQ(log.count(safe), 2u);
}

TEST(ServicesDispatcher, ClearDropsTasksUnrun) {
    ServicesDispatcher dispatcher;
    auto task = std::make_shared<NamedTask>("dropped");
    dispatcher.enqueue(task);
    dispatcher.clear();
    dispatcher.pumpAll();
    EXPECT_EQ(task->runs, 0);
    // Only the test's own pointer is left, so clear() has let go of the task and not just skipped
    // it.
    EXPECT_EQ(task.use_count(), 1);
}

TEST(ServicesDispatcher, ResetDispatcherThreadSwitchesTheCheckAndLogsOnce) {
    plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_DEBUG}});
    ServicesDispatcher dispatcher;
    const std::uint64_t testThread = TovikCoreUtils::ThreadUtils::getCurrentThreadId();
    // The thread that creates the dispatcher is its dispatcher thread until another one resets it.
    EXPECT_TRUE(dispatcher.checkForUpdateAccess());
    EXPECT_NO_THROW(dispatcher.ensureUpdateAccess("x"));

    auto b = onOtherThread([&] {
        dispatcher.resetDispatcherThread();
        // The second reset comes from the thread that already has the role, changes nothing and
        // must log nothing.
        dispatcher.resetDispatcherThread();
        EXPECT_TRUE(dispatcher.checkForUpdateAccess());
        EXPECT_NO_THROW(dispatcher.ensureUpdateAccess("x"));
        return TovikCoreUtils::ThreadUtils::getCurrentThreadId();
    });
    ASSERT_TRUE(finishes(b));
    const std::uint64_t threadB = b.get();

    const auto resets = log.countContaining("Reset dispatcher thread");
    EXPECT_EQ(resets, 1u);
    // The entry names the old and the new thread by their ids in hexadecimal, the old one being
    // the test thread.
    EXPECT_EQ(log.count("Reset dispatcher thread from [0x" + hex(testThread) + "] to [0x" +
                        hex(threadB) + "]"),
              1u);
    // The role has moved and is not shared: the thread that had it at first is now refused.
    EXPECT_FALSE(dispatcher.checkForUpdateAccess());
    EXPECT_THROW(dispatcher.ensureUpdateAccess("x"), DispatcherAccessException);
}

TEST(ServicesDispatcher, EnsureUpdateAccessOffTheThreadThrowsAndLogsAtDebug) {
    plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_DEBUG}});
    ServicesDispatcher dispatcher;
    auto worker = onOtherThread([&] {
        EXPECT_FALSE(dispatcher.checkForUpdateAccess());
        try {
            dispatcher.ensureUpdateAccess("x");
        } catch (DispatcherAccessException& e) {
            // The exception carries the name given to ensureUpdateAccess(), and the log text below
            // contains the same name.
            return e.getName();
        }
        return std::string("no exception");
    });
    ASSERT_TRUE(finishes(worker));
    EXPECT_EQ(worker.get(), "x");
    EXPECT_EQ(log.count("ensureUpdateAccess An illegal attempt to access x was "
                        "made from a non "
                        "dispatcher thread"),
              1u);
}

// ---- enqueueBlock
// -------------------------------------------------------------------------

TEST(ServicesDispatcher, EnqueueBlockReturnsOnlyAfterThePumpRanTheTask) {
    ServicesDispatcher dispatcher;
    auto queued = std::make_shared<QueuedSignal>();
    dispatcher.setDispatcherCallback(queued);
    std::atomic<bool> ran{false};
    auto caller = onOtherThread([&] { dispatcher.enqueueBlock([&] { ran = true; }, "load"); });

    // The pump must wait until the task is queued. Pumping too early would find nothing, and the
    // caller would then wait for a pump that never comes.
    ASSERT_TRUE(queued->waitFor());
    // A wait of 0 ms only asks for the state: the caller is still blocked while its task is in the
    // queue.
    EXPECT_EQ(caller.wait_for(0ms), std::future_status::timeout);
    EXPECT_FALSE(ran.load());
    dispatcher.pumpAll();
    ASSERT_TRUE(finishes(caller));
    caller.get();
    EXPECT_TRUE(ran.load());
    // A blocking task is queued under the given name with "BT-" in front.
    EXPECT_EQ(dispatcher.getLastTaskName(), "BT-load");
}

TEST(ServicesDispatcher, EnqueueBlockRethrowsTheTaskExceptionOnBothSides) {
    ServicesDispatcher dispatcher;
    auto queued = std::make_shared<QueuedSignal>();
    dispatcher.setDispatcherCallback(queued);
    auto caller = onOtherThread(
        [&] { dispatcher.enqueueBlock([] { throw std::runtime_error("load failed"); }, "load"); });
    ASSERT_TRUE(queued->waitFor());
    // The pumping thread gets the exception as from an ordinary task, and the blocked caller gets
    // it as well, so neither side takes a failed load for a success.
    EXPECT_THROW(dispatcher.pumpAll(), std::runtime_error);
    ASSERT_TRUE(finishes(caller));
    EXPECT_THROW(caller.get(), std::runtime_error);
}

TEST(ServicesDispatcher, EnqueueBlockIsReleasedWhenClearDropsItsTask) {
    ServicesDispatcher dispatcher;
    auto queued = std::make_shared<QueuedSignal>();
    dispatcher.setDispatcherCallback(queued);
    std::atomic<bool> ran{false};
    auto caller = onOtherThread([&] { dispatcher.enqueueBlock([&] { ran = true; }, "load"); });
    ASSERT_TRUE(queued->waitFor());
    // Dropping the task must wake its caller, who would otherwise wait for a run that can no
    // longer happen.
    dispatcher.clear();
    ASSERT_TRUE(finishes(caller));
    // The separate error type lets a caller tell "never run" from a task that ran and failed.
    EXPECT_THROW(caller.get(), plexa::TaskDroppedError);
    dispatcher.pumpAll();
    EXPECT_FALSE(ran.load());
}

TEST(ServicesDispatcher, EnqueueBlockIsReleasedWhenTheDispatcherIsDestroyed) {
    auto dispatcher = std::make_unique<ServicesDispatcher>();
    auto queued = std::make_shared<QueuedSignal>();
    dispatcher->setDispatcherCallback(queued);
    // The caller uses a plain pointer because a shared one would keep the dispatcher alive and
    // there would be no destruction to test.
    ServicesDispatcher* raw = dispatcher.get();
    auto caller = onOtherThread([raw] { raw->enqueueBlock([] {}, "load"); });
    ASSERT_TRUE(queued->waitFor());
    // The other thread is still inside enqueueBlock() at this point, so its wait has to end
    // although the dispatcher it called is going away.
    dispatcher.reset();
    ASSERT_TRUE(finishes(caller));
    EXPECT_THROW(caller.get(), plexa::TaskDroppedError);
}

// A caller still on its way into the queue when the dispatcher goes: with debug logging on,
// enqueue names the task before queueing it, and this task's name holds the caller there.
TEST(ServicesDispatcher, EnqueueBlockNotYetQueuedIsReleasedWhenTheDispatcherIsDestroyed) {
    class HeldInNaming : public plexa::Task {
    public:
        void execute() override { ran = true; }
        std::string getName() override {
            // Only the first call stops here. The exchange makes that hold even with two threads,
            // and later calls return the name at once.
            if (!entered.exchange(true)) {
                // Opening this gate tells the test that the caller has reached the naming step;
                // the next line then holds it there.
                naming.open();
                release->pass();
            }
            return "held";
        }
        std::atomic<bool> entered{false};
        std::atomic<bool> ran{false};
        plexatest::Gate naming;
        std::shared_ptr<plexatest::Gate> release = std::make_shared<plexatest::Gate>();
    };
    // Debug level is a condition of the test: without it enqueue would not ask for the name before
    // queueing, and the caller would not be held at this point.
    plexatest::LogCapture log({{kLogger, PLEXA_LOG_LEVEL_DEBUG}});
    auto task = std::make_shared<HeldInNaming>();
    plexatest::OpenOnExit releaseOnExit(task->release);
    auto dispatcher = std::make_unique<ServicesDispatcher>();
    auto callback = std::make_shared<CountingCallback>();
    dispatcher->setDispatcherCallback(callback);
    ServicesDispatcher* raw = dispatcher.get();
    auto caller = onOtherThread([raw, task] { raw->enqueueBlock(task); });
    // From here on the caller is known to be inside enqueue with its task not yet in the queue.
    ASSERT_TRUE(task->naming.pass());

    // The order matters: the dispatcher goes first and the caller is let on afterwards, so it
    // comes to a queue that has already closed.
    dispatcher.reset();
    task->release->open();
    ASSERT_TRUE(finishes(caller));
    EXPECT_THROW(caller.get(), plexa::TaskDroppedError);
    // The task was neither queued nor run directly.
    EXPECT_FALSE(task->ran.load());
    EXPECT_EQ(callback->calls.load(), 0);  // refused, so nobody is told of a queued task
}

TEST(ServicesDispatcher, EnqueueBlockOnTheDispatcherThreadRunsTheTaskDirectly) {
    ServicesDispatcher dispatcher;
    auto callback = std::make_shared<CountingCallback>();
    dispatcher.setDispatcherCallback(callback);
    int runs = 0;
    // Waiting here would never end, since the waiting thread is the one that has to pump. The task
    // therefore runs inside the call, without passing through the queue or telling the callback.
    dispatcher.enqueueBlock([&] { ++runs; }, "direct");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dispatcher.getQueueSize(), 0);
    EXPECT_EQ(callback->calls.load(), 0);
    // A direct run lets the exception out to the caller just as a blocked wait does.
    EXPECT_THROW(dispatcher.enqueueBlock([] { throw std::runtime_error("x"); }, "direct"),
                 std::runtime_error);

    // Also from inside a running task (a task may itself need blocking work
    // done).
    dispatcher.enqueue([&] { dispatcher.enqueueBlock([&] { ++runs; }, "nested"); }, "outer");
    // "outer" runs from the queue and "nested" runs inside it at once, which takes the count from
    // 1 to 2.
    dispatcher.pumpAll();
    EXPECT_EQ(runs, 2);
}

// ---- Concurrency
// --------------------------------------------------------------------------

TEST(ServicesDispatcher, EightProducersEveryTaskRunsOnceInProducerOrder) {
    constexpr int kProducers = 8;
    constexpr int kTasksEach = 100'000;
    // At error level the 800,000 tasks do not fill the capture with entries.
    plexatest::LogCapture quiet({{kLogger, PLEXA_LOG_LEVEL_ERROR}});
    ServicesDispatcher dispatcher;

    std::vector<int> next(kProducers, 0);  // dispatcher thread only
    std::atomic<long long> outOfOrder{0};
    std::atomic<long long> ran{0};
    std::atomic<bool> producersDone{false};

    std::promise<void> adopted;
    auto pumper = onOtherThread([&] {
        // The tasks touch `next` without a lock, which is right only because they all run on this
        // one thread.
        dispatcher.resetDispatcherThread();
        adopted.set_value();
        const auto deadline = std::chrono::steady_clock::now() + 120s;  // hang guard only
        while (std::chrono::steady_clock::now() < deadline) {
            // This is read before the pump. Once it is true every enqueue has returned, so a queue
            // found empty after this pump stays empty; the loop may then end without leaving a
            // task behind.
            const bool lastRound = producersDone.load();
            // The limit of 50 ms brings the loop round even when no more tasks come, so that it
            // notices the end of the producers.
            dispatcher.waitForDispatcherTask(50);
            dispatcher.pumpAll();
            if (lastRound && dispatcher.getQueueSize() == 0)
                break;
        }
    });
    // The pumper names itself the dispatcher thread before the first task is
    // queued.
    ASSERT_EQ(adopted.get_future().wait_for(kHangGuard), std::future_status::ready);

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kTasksEach; ++i) {
                dispatcher.enqueue(
                    [&, p, i] {
                        // Each producer's tasks carry the numbers 0, 1, 2 and so on, and next[p]
                        // is the one due. There is no expected order between different producers.
                        if (next[p] != i)
                            outOfOrder.fetch_add(1);
                        // Set from the task's own number even after a mismatch, so one lost task
                        // counts once and not again for each task after it.
                        next[p] = i + 1;
                        // Relaxed order is enough, as only the total matters and it is read after
                        // the pumper has ended.
                        ran.fetch_add(1, std::memory_order_relaxed);
                    },
                    "stress");
            }
        });
    }
    for (auto& t : producers)
        t.join();
    // Set only after all producers are joined; any earlier and the pumper could stop with tasks
    // still to come.
    producersDone = true;
    // The pumper gives up by itself after its deadline; this only guards against a hang.
    ASSERT_EQ(pumper.wait_for(150s), std::future_status::ready);
    // Rethrows anything the pumper threw, and from here on `next` can be read on this thread.
    pumper.get();
    EXPECT_EQ(ran.load(), static_cast<long long>(kProducers) * kTasksEach);
    EXPECT_EQ(outOfOrder.load(), 0);
    // Each producer must end at 100,000, which also catches tasks lost from the end of its
    // sequence, where no later task would show the gap.
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(next[p], kTasksEach);
}

TEST(ServicesDispatcher, CallbackReplacedWhileOtherThreadsEnqueue) {
    plexatest::LogCapture quiet({{kLogger, PLEXA_LOG_LEVEL_ERROR}});
    ServicesDispatcher dispatcher;
    auto a = std::make_shared<CountingCallback>();
    auto b = std::make_shared<CountingCallback>();
    std::atomic<bool> stop{false};
    auto switcher = onOtherThread([&] {
        // Goes round a, b and no callback until told to stop, so enqueues meet each of the three
        // states and the changes between them.
        for (int i = 0; !stop.load(); ++i) {
            dispatcher.setDispatcherCallback(i % 3 == 0 ? a : (i % 3 == 1 ? b : nullptr));
        }
    });
    constexpr int kEnqueues = 20'000;
    std::vector<std::thread> producers;
    for (int p = 0; p < 2; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < kEnqueues; ++i)
                dispatcher.enqueue([] {}, "t");
        });
    }
    for (auto& t : producers)
        t.join();
    stop = true;
    ASSERT_TRUE(finishes(switcher));
    // Only an upper limit can be given: an enqueue that finds no callback tells nobody, so the sum
    // depends on timing, but no enqueue may tell both.
    EXPECT_LE(a->calls.load() + b->calls.load(), 2 * kEnqueues);
    // Nothing pumps in this test, so all 40,000 tasks must still be queued, whatever callback each
    // one met.
    EXPECT_EQ(dispatcher.getQueueSize(), 2 * kEnqueues);
}

}  // namespace
