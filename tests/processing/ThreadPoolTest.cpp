// Tests of plexa::ThreadPool: thread counts, ordering, blocking, names, destruction, failures.
#include "common/processing/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "ThreadPoolTestSupport.h"
#include "foundation/TaskDroppedError.h"

namespace {

using namespace pooltest;
using plexa::ThreadPool;

// Thread ids seen by tasks, collected from any thread.
struct TidLog {
    // Guards tids, which pool threads append to while the test thread reads. The two methods that
    // touch the vector take this lock themselves.
    std::mutex mutex;
    std::vector<pid_t> tids;
    void add(pid_t tid) {
        std::lock_guard<std::mutex> lock(mutex);
        tids.push_back(tid);
    }
    // Hands out a copy made under the lock, so a caller can iterate over it while tasks keep
    // adding.
    std::vector<pid_t> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return tids;
    }
    // Works on the copy from all() and takes no lock of its own; std::mutex is not recursive, so
    // locking here and then calling all() would deadlock. Repeats collapse: ids 7, 7, 9 give a set
    // of size 2, which is how the tests count threads rather than tasks.
    std::set<pid_t> distinct() {
        auto v = all();
        return {v.begin(), v.end()};
    }
};

// A task that records its thread, reports that it started and waits at the gate.
std::shared_ptr<plexa::Task> blocker(const std::string& name, std::shared_ptr<TidLog> tids,
                                     std::shared_ptr<Counter> started, std::shared_ptr<Gate> gate) {
    // The shared pointers are captured by value, so the task keeps its log, counter and gate alive
    // even if it outlasts the test body or the pool. The id is recorded before started is raised;
    // a test that has waited for started can therefore read the id at once.
    return makeTask(name, [tids, started, gate] {
        tids->add(currentTid());
        started->add();
        gate->pass();
    });
}

TEST(ThreadPool, FixedPoolRunsFourTasksAtOnceAndAFifthWaitsWithoutAFifthThread) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto tids = std::make_shared<TidLog>();
    auto started = std::make_shared<Counter>();
    auto fifthDone = std::make_shared<Counter>();
    auto fifthTid = std::make_shared<std::atomic<pid_t>>(0);
    ThreadPool pool(4, 4, "Fixed", 100);

    for (int i = 0; i < 4; ++i)
        pool.enqueue(blocker("Long", tids, started, gate), false, false);
    // The gate is still closed, so four started tasks means four tasks in progress together. No
    // thread can have served two of them, hence the four distinct ids expected next.
    ASSERT_TRUE(started->waitFor(4));
    EXPECT_EQ(tids->distinct().size(), 4u);

    pool.enqueue(makeTask("Fifth",
                          [fifthDone, fifthTid] {
                              fifthTid->store(currentTid());
                              fifthDone->add();
                          }),
                 false, false);
    // These two checks look at one moment, and an extra thread might still pick the task up just
    // after them. The id comparison at the end covers that case, because a fifth thread's id would
    // not be among the four recorded by the blockers.
    EXPECT_EQ(pool.queueSize(), 1u);
    EXPECT_EQ(fifthDone->value(), 0);

    gate->open();
    ASSERT_TRUE(fifthDone->waitFor(1));
    EXPECT_EQ(tids->distinct().count(fifthTid->load()), 1u)
        << "the fifth task ran on a thread of its own";
}

// A thread coming back from a task stands in for a wake-up; one still running a task must not.
// Each round first lets both threads run and return from a burst of short tasks (so that tasks
// are queued while threads come back), then holds one thread in a long task: the next task must
// run on the other thread, whether it slept or was on its way back, and every round must leave
// the pool able to wake its threads again.
TEST(ThreadPool, WhileOneThreadIsHeldByATaskANewTaskRunsOnTheOtherInEveryRound) {
    // Minimum and maximum are both 2, so the pool cannot hide a missed wake-up by starting a third
    // thread.
    ThreadPool pool(2, 2, "Pair", 100);
    for (int round = 0; round < 200; ++round) {
        // Gate and counters are new in each round. The Long task of the previous round may still
        // be on its way out, and it holds its own references to the old ones.
        auto gate = std::make_shared<Gate>();
        OpenOnExit release(gate);
        auto quick = std::make_shared<Counter>();
        auto started = std::make_shared<Counter>();
        auto marker = std::make_shared<Counter>();
        for (int i = 0; i < 8; ++i)
            pool.enqueue(makeTask("Quick", [quick] { quick->add(); }), false, false);
        pool.enqueue(makeTask("Long",
                              [started, gate] {
                                  started->add();
                                  gate->pass();
                              }),
                     false, false);
        // Long was queued behind the eight Quick tasks, so once it has started they have all been
        // taken, and at most one is still running on the other thread. Marker therefore meets that
        // thread either finishing, coming back or asleep.
        ASSERT_TRUE(started->waitFor(1)) << "round " << round;
        pool.enqueue(makeTask("Marker", [marker] { marker->add(); }), false, false);
        ASSERT_TRUE(marker->waitFor(1))
            << "round " << round << ": a task waited behind a running one while a thread slept";
        ASSERT_TRUE(quick->waitFor(8)) << "round " << round;
        // The next round starts without waiting for this thread to return, so its burst is queued
        // while a thread is coming back from a task.
        gate->open();
    }
}

TEST(ThreadPool, GrowsToItsMaximumUnderLoadAndShrinksToItsMinimumWhenIdle) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto tids = std::make_shared<TidLog>();
    auto started = std::make_shared<Counter>();
    // The idle time-out is 50 milliseconds here, short enough for the shrinking to be seen within
    // the test.
    ThreadPool pool(1, 3, "Elastic", std::chrono::milliseconds(50));

    for (int i = 1; i <= 3; ++i) {
        // Waiting for task i before queuing the next one makes sure that the next enqueue finds
        // every existing thread held at the gate. The pool must then grow by one each time, from 1
        // to 2 to 3.
        pool.enqueue(blocker("Long", tids, started, gate), false, false);
        ASSERT_TRUE(started->waitFor(i)) << "task " << i << " did not start";
    }
    // Taken while the three threads are still held, this set is the fixed reference for the rest
    // of the test: both the count of threads left and the check on the survivor use it.
    const std::set<pid_t> threads = tids->distinct();
    EXPECT_EQ(threads.size(), 3u);

    // At the maximum: a fourth task waits instead of getting a thread.
    auto fourthDone = std::make_shared<Counter>();
    pool.enqueue(makeTask("Fourth", [fourthDone] { fourthDone->add(); }), false, false);
    EXPECT_EQ(pool.queueSize(), 1u);

    gate->open();
    ASSERT_TRUE(fourthDone->waitFor(1));
    // Counts how many of the three recorded threads still exist. It is polled because threads end
    // at their own pace after the time-out; the expected end value of 1 is the pool's minimum.
    auto alive = [&] {
        return std::count_if(threads.begin(), threads.end(),
                             [](pid_t t) { return threadAlive(t); });
    };
    ASSERT_TRUE(eventually([&] { return alive() == 1; })) << alive() << " threads left";

    // The survivor keeps serving.
    auto survivorTid = std::make_shared<std::atomic<pid_t>>(0);
    // The enqueue blocks, so survivorTid is set when it returns. An id outside the recorded set
    // would mean that the pool had let its last thread go and started another.
    pool.enqueue(makeTask("After", [survivorTid] { survivorTid->store(currentTid()); }), true,
                 false);
    EXPECT_TRUE(threadAlive(survivorTid->load()));
    EXPECT_EQ(threads.count(survivorTid->load()), 1u);
}

TEST(ThreadPool, UrgentTasksRunBeforeNormalOnesEachInTheOrderQueued) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    auto order = std::make_shared<std::vector<std::string>>();  // written by the one thread only
    // With a single thread, the order in which tasks run is the order in which the pool takes them
    // from its lists.
    ThreadPool pool(1, 1, "Order", 100);

    pool.enqueue(blocker("Hold", std::make_shared<TidLog>(), started, gate), false, false);
    ASSERT_TRUE(started->waitFor(1));
    // Urgent and normal names arrive interleaved and while the thread is held, so the order seen
    // later is the pool's choice. A single first-in-first-out list would give N1, U1, N2, U2, and
    // an urgent list served from the back would give U2 before U1.
    for (std::string name : {"N1", "U1", "N2", "U2"}) {
        const bool urgent = name[0] == 'U';
        pool.enqueue(makeTask(name, [order, name] { order->push_back(name); }), false, urgent);
    }
    EXPECT_EQ(pool.queueSize(), 4u);
    gate->open();
    // A normal task queued last runs after the other four, so when this blocking call returns they
    // have all run and order can be read without a counter.
    pool.enqueue(makeTask("Last", [] {}), true, false);
    EXPECT_EQ(*order, (std::vector<std::string>{"U1", "U2", "N1", "N2"}));
}

TEST(ThreadPool, BlockingEnqueueReturnsAfterTheTaskRanAndPassesItsException) {
    ThreadPool pool(2, 2, "Block", 100);
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto poolThread = std::make_shared<std::atomic<bool>>(false);
    const std::thread::id caller = std::this_thread::get_id();
    pool.enqueue(makeTask("Mark",
                          [ran, poolThread, caller] {
                              poolThread->store(std::this_thread::get_id() != caller);
                              ran->store(true);
                          }),
                 true, false);
    EXPECT_TRUE(ran->load());
    EXPECT_TRUE(poolThread->load());

    // The task throws on a pool thread, yet the exception must surface from enqueue on the calling
    // thread. This call is urgent as well, so blocking is tried with both kinds of task.
    EXPECT_THROW(pool.enqueue(makeTask("Fail", [] { throw std::runtime_error("no"); }), true, true),
                 std::runtime_error);
    // Both threads still serve.
    auto done = std::make_shared<Counter>();
    for (int i = 0; i < 2; ++i)
        pool.enqueue(makeTask("Again", [done] { done->add(); }), true, false);
    EXPECT_EQ(done->value(), 2);
}

TEST(ThreadPool, AnEmptyTaskIsIgnoredWhetherBlockingUrgentOrNot) {
    plexatest::LogCapture log({{"TaskDispatcher", PLEXA_LOG_LEVEL_DEBUG}});
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    ThreadPool pool(1, 1, "Null", 100);
    // The only thread is held, so anything queued would stay visible in the lists.
    pool.enqueue(blocker("Hold", std::make_shared<TidLog>(), started, gate), false, false);
    ASSERT_TRUE(started->waitFor(1));
    pool.enqueue(nullptr, false, false);
    pool.enqueue(nullptr, false, true);
    pool.enqueue(nullptr, true, false);  // returns at once although the only thread is held
    EXPECT_EQ(pool.queueSize(), 0u);

    gate->open();
    auto done = std::make_shared<Counter>();
    // If an empty task had been queued after all, the one thread would have taken it before this
    // normal task. Once this call returns, the log check below would therefore see any failure it
    // caused.
    pool.enqueue(makeTask("After", [done] { done->add(); }), true, false);
    EXPECT_EQ(done->value(), 1);
    EXPECT_TRUE(log.entries("TaskDispatcher").empty());  // nothing failed on the pool thread
}

TEST(ThreadPool, QueueSizeCountsWaitingTasksInBothListsButNotRunningOnes) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    ThreadPool pool(2, 2, "Size", 100);
    EXPECT_EQ(pool.queueSize(), 0u);

    for (int i = 0; i < 2; ++i)
        pool.enqueue(blocker("Hold", std::make_shared<TidLog>(), started, gate), false, false);
    // Without this wait a Hold task might still be in its list, and the size of 0 expected next
    // would depend on timing.
    ASSERT_TRUE(started->waitFor(2));
    EXPECT_EQ(pool.queueSize(), 0u);

    auto done = std::make_shared<Counter>();
    pool.enqueue(makeTask("A", [done] { done->add(); }), false, false);
    pool.enqueue(makeTask("B", [done] { done->add(); }), false, true);
    pool.enqueue(makeTask("C", [done] { done->add(); }), false, false);
    // A and C wait in the normal list and B in the urgent one, so 2 + 1 = 3. Both threads are
    // held, which keeps the number steady while it is read.
    EXPECT_EQ(pool.queueSize(), 3u);

    gate->open();
    ASSERT_TRUE(done->waitFor(3));
    // Read without polling: a task has left its list before it runs, so three finished tasks mean
    // empty lists.
    EXPECT_EQ(pool.queueSize(), 0u);
}

TEST(ThreadPool, ThreadCarriesTheTaskNameWhileRunningAndThePoolNameWhenIdle) {
    struct Row {
        std::string poolName;
        std::string taskName;
        bool block;
        std::string runningName;
        std::string idleName;
    };
    // The rows cover a plain pair, an empty pool name that falls back to PoolThread, a blocking
    // task that gets the prefix BT-, and names that are too long. Linux keeps 15 characters of a
    // thread name plus the terminator, so the 20 characters of AnEvenLongerTaskName are cut to
    // AnEvenLongerTas.
    const Row rows[] = {
        {"Indexer", "LoadContacts", false, "LoadContacts", "Indexer"},
        {"", "Sync", false, "Sync", "PoolThread"},
        {"Indexer", "Load", true, "BT-Load", "Indexer"},
        {"AVeryLongPoolNameIndeed", "AnEvenLongerTaskName", false, "AnEvenLongerTas",
         "AVeryLongPoolNa"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("pool '" + row.poolName + "', task '" + row.taskName + "'");
        ThreadPool pool(1, 1, row.poolName, 100);
        auto seen = std::make_shared<std::string>();
        auto tid = std::make_shared<std::atomic<pid_t>>(0);
        auto done = std::make_shared<Counter>();
        pool.enqueue(makeTask(row.taskName,
                              [seen, tid, done] {
                                  *seen = currentThreadName();
                                  tid->store(currentTid());
                                  // Raised last, so that the name and the id are already written
                                  // when the test thread stops waiting and reads them.
                                  done->add();
                              }),
                     row.block, false);
        ASSERT_TRUE(done->waitFor(1));
        EXPECT_EQ(*seen, row.runningName);
        // Polled because done is raised inside the task, while the thread takes its idle name back
        // only after the task has returned. A thread that has ended yields no name and so never
        // matches.
        EXPECT_TRUE(eventually([&] { return threadNameOf(tid->load()) == row.idleName; }))
            << "idle name: " << threadNameOf(tid->load()).value_or("<ended>");
    }
}

// Records whether the task ran and when it was destroyed.
class TrackedTask : public plexa::Task {
public:
    TrackedTask(std::shared_ptr<Counter> ran, std::shared_ptr<Counter> destroyed)
        : ran_(std::move(ran)), destroyed_(std::move(destroyed)) {}
    // Runs when the last reference goes. The test hands its tasks straight to enqueue and keeps no
    // pointer, so the count shows when the pool lets go of them.
    ~TrackedTask() override { destroyed_->add(); }
    void execute() override { ran_->add(); }
    std::string getName() override { return "Tracked"; }

private:
    std::shared_ptr<Counter> ran_;
    std::shared_ptr<Counter> destroyed_;
};

TEST(ThreadPool, DestructionDropsQueuedTasksAndLetsRunningOnesFinishBeforeTheirThreadsEnd) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto tids = std::make_shared<TidLog>();
    auto started = std::make_shared<Counter>();
    auto finished = std::make_shared<Counter>();
    auto ran = std::make_shared<Counter>();
    auto destroyed = std::make_shared<Counter>();
    auto pool = std::make_unique<ThreadPool>(2, 2, "Doomed", 100);

    for (int i = 0; i < 2; ++i) {
        // Written out instead of using blocker because finished has to be raised after the gate,
        // to show that a running task gets to its end.
        pool->enqueue(makeTask("Hold",
                               [tids, started, gate, finished] {
                                   tids->add(currentTid());
                                   started->add();
                                   gate->pass();
                                   finished->add();
                               }),
                      false, false);
    }
    ASSERT_TRUE(started->waitFor(2));
    // The second task is urgent and the other two are normal, so the destructor has to empty both
    // lists to reach a count of 3.
    for (int i = 0; i < 3; ++i)
        pool->enqueue(std::make_shared<TrackedTask>(ran, destroyed), false, i == 1);

    // The gate is still closed here, so a destructor that waited for its running tasks would hang.
    // The count of 3 is read right afterwards, which requires the queued tasks to be released
    // before the destructor returns.
    pool.reset();
    EXPECT_EQ(destroyed->value(), 3) << "queued tasks are released by the destructor";
    gate->open();
    ASSERT_TRUE(finished->waitFor(2));
    for (pid_t tid : tids->distinct())
        EXPECT_TRUE(eventually([tid] { return !threadAlive(tid); })) << "thread " << tid;
    // Checked after both threads have ended, so no thread of the pool is left that could still run
    // a dropped task.
    EXPECT_EQ(ran->value(), 0);
}

TEST(ThreadPool, DestructionEndsIdleThreadsPromptly) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto tids = std::make_shared<TidLog>();
    auto started = std::make_shared<Counter>();
    // An idle time-out far beyond the hang guard: only the destructor's wake-up ends them.
    auto pool = std::make_unique<ThreadPool>(3, 3, "Idle", 1000);
    // Holding three tasks at the gate forces three different threads into use, which gives the
    // test the id of every thread it later expects to end.
    for (int i = 0; i < 3; ++i)
        pool->enqueue(blocker("Hold", tids, started, gate), false, false);
    ASSERT_TRUE(started->waitFor(3));
    gate->open();
    const std::set<pid_t> threads = tids->distinct();
    ASSERT_EQ(threads.size(), 3u);
    // A thread bears the pool's name again once it is back from its task, so the destructor below
    // meets idle threads and not ones still at work.
    for (pid_t tid : threads)
        ASSERT_TRUE(eventually([tid] { return threadNameOf(tid) == "Idle"; }));

    pool.reset();
    for (pid_t tid : threads)
        EXPECT_TRUE(eventually([tid] { return !threadAlive(tid); })) << "thread " << tid;
}

TEST(ThreadPool, CallerBlockedOnATaskTheDestructionDropsIsReleasedWithTaskDroppedError) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    auto ran = std::make_shared<Counter>();
    auto pool = std::make_unique<ThreadPool>(1, 1, "Dropper", 100);
    pool->enqueue(blocker("Hold", std::make_shared<TidLog>(), started, gate), false, false);
    ASSERT_TRUE(started->waitFor(1));

    // The calling thread gets a plain pointer because the unique_ptr itself is reset on this
    // thread while that call is still blocked. The call thus ends after the pool object is gone.
    ThreadPool* raw = pool.get();
    auto caller = std::async(std::launch::async, [raw, ran] {
        raw->enqueue(makeTask("Waiting", [ran] { ran->add(); }), true, false);
    });
    // The task must be in the list before the pool is destroyed; otherwise the other thread could
    // call enqueue on a pool that no longer exists.
    ASSERT_TRUE(eventually([&] { return raw->queueSize() == 1; }));
    pool.reset();

    ASSERT_EQ(caller.wait_for(kHangGuard), std::future_status::ready);
    // The exception leaves enqueue on the other thread, is stored in the future and is thrown
    // again here by get().
    EXPECT_THROW(caller.get(), plexa::TaskDroppedError);
    gate->open();
    EXPECT_EQ(ran->value(), 0);
}

TEST(ThreadPool, ThrowingTaskIsLoggedWithItsNameAndTheThreadGoesOnWithRightCounts) {
    struct Row {
        std::string what;
        std::function<void()> body;
        std::string expected;
    };
    // The two rows take different paths: a std::exception has a text that ends up in the message,
    // whereas a thrown int has none and is logged as unknown.
    const Row rows[] = {
        {"std::exception", [] { throw std::runtime_error("disk full"); },
         "Task Boom failed with an exception: disk full"},
        {"other", [] { throw 42; }, "Task Boom failed with an unknown exception"},
    };
    plexatest::LogCapture log;
    // One thread and an idle time-out beyond the hang guard: a busy count left raised by the
    // throw would make the next enqueue skip the wake-up of the idle thread, and that task would
    // never run; a lost thread would leave nobody to run it.
    ThreadPool pool(1, 1, "Thrower", 1000);
    auto tid = std::make_shared<std::atomic<pid_t>>(0);
    auto done = std::make_shared<Counter>();
    pool.enqueue(makeTask("First",
                          [tid, done] {
                              tid->store(currentTid());
                              done->add();
                          }),
                 false, false);
    ASSERT_TRUE(done->waitFor(1));
    const pid_t first = tid->load();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Idle again (named after the pool) means the previous task is over, busy count and all.
        ASSERT_TRUE(eventually([&] { return threadNameOf(first) == "Thrower"; }));
        // Entries of the previous row are removed, so the counts of one below refer to this row's
        // failure alone.
        log.clear();
        // Not blocking on purpose: a blocking enqueue passes the exception to its caller, while
        // here nobody waits for it and the log is where it shows.
        pool.enqueue(makeTask("Boom", row.body), false, false);
        ASSERT_TRUE(eventually([&] { return log.count(row.expected) == 1; }));
        auto entries = log.entries("TaskDispatcher");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, PLEXA_LOG_LEVEL_ERROR);
        ASSERT_TRUE(eventually([&] { return threadNameOf(first) == "Thrower"; }));

        auto next = std::make_shared<std::atomic<pid_t>>(0);
        pool.enqueue(makeTask("Next", [next] { next->store(currentTid()); }), true, false);
        // The same id shows that the throw did not cost the pool its thread and have it replaced
        // by a new one.
        EXPECT_EQ(next->load(), first);
    }
}

TEST(ThreadPool, FailedThreadStartIsLoggedNotCountedAndTheTaskWaitsForARunningThread) {
    plexatest::LogCapture log;
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    auto tids = std::make_shared<TidLog>();

    // The constructor's only start fails: the pool has no thread, and knows it.
    ThreadPool::failThreadStartsForTesting(1);
    ThreadPool pool(1, 2, "Fragile", 100);
    EXPECT_EQ(log.countContaining("Could not start a thread for pool Fragile"), 1u);

    // Counted correctly, the first enqueue finds every thread (none) busy and starts one.
    pool.enqueue(blocker("Hold", tids, started, gate), false, false);
    ASSERT_TRUE(started->waitFor(1));

    // The second thread's start fails: logged, and the task stays queued.
    ThreadPool::failThreadStartsForTesting(1);
    auto done = std::make_shared<Counter>();
    pool.enqueue(makeTask("Queued", [done] { done->add(); }), false, false);
    // The log has not been cleared, so the constructor's message and this one add up to 2. It is
    // read without polling, as the failed start is logged before enqueue returns.
    EXPECT_EQ(log.countContaining("Could not start a thread for pool Fragile"), 2u);
    EXPECT_EQ(pool.queueSize(), 1u);

    gate->open();
    ASSERT_TRUE(done->waitFor(1));
    // The setting belongs to the class and not to this pool, so it is put back to zero for the
    // tests that follow.
    ThreadPool::failThreadStartsForTesting(0);
}

TEST(ThreadPool, PoolsDestroyedWhileTheirThreadsRunLeaveNoDanglingAccess) {
    // Run under the address and thread sanitizers: tasks outlive their pools, threads wake,
    // finish and end after the pools are gone.
    auto tids = std::make_shared<TidLog>();
    auto finished = std::make_shared<Counter>();
    auto enqueued = 0;
    for (int round = 0; round < 20; ++round) {
        auto gate = std::make_shared<Gate>();
        {
            // No task can pass the closed gate inside this scope, so at most four of the eight are
            // running when the pool is destroyed and the others are dropped. The time-out of 1
            // millisecond also lets threads reach the end of their idle wait around the same time.
            ThreadPool pool(2, 4, "Brief", std::chrono::milliseconds(1));
            for (int i = 0; i < 8; ++i) {
                pool.enqueue(makeTask("Work",
                                      [tids, finished, gate] {
                                          tids->add(currentTid());
                                          gate->pass();
                                          finished->add();
                                      }),
                             false, i % 3 == 0);
                ++enqueued;
            }
        }
        // Opened after the scope has ended, so the held tasks finish, and their threads wind down,
        // without a pool.
        gate->open();
    }
    // The ids are fetched anew on every attempt, so a thread that records itself late is waited
    // for too.
    ASSERT_TRUE(eventually([&] {
        for (pid_t tid : tids->distinct())
            if (threadAlive(tid))
                return false;
        return true;
    }));
    // An upper bound and not an equality: tasks dropped with their pool never raise finished, and
    // how many were taken in each round depends on timing.
    EXPECT_LE(finished->value(), enqueued);
}

}  // namespace
