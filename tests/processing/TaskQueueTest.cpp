// Tests of PlexaUnified::Processing::TaskQueue: ordering, hand-off to waiters, ages, wake-ups.
#include "common/processing/TaskQueue.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HangGuard.h"
#include "ManualClock.h"
#include "foundation/BlockingTask.h"
#include "foundation/SteadyClock.h"
#include "foundation/TaskDroppedError.h"

namespace {

using PlexaUnified::Processing::TaskQueue;
using TaskPtr = std::shared_ptr<plexa::Task>;

using plexatest::kHangGuard;

// Does nothing when executed; the tests tell tasks apart by name or by pointer.
class NamedTask : public plexa::Task {
public:
    explicit NamedTask(std::string name) : name_(std::move(name)) {}
    void execute() override {}
    std::string getName() override { return name_; }

private:
    std::string name_;
};

TaskPtr task(const std::string& name) {
    return std::make_shared<NamedTask>(name);
}

// Takes tasks without blocking, front first, until dequeueTask answers null, so the result is the
// list order and the queue is left empty. Each task is released before the next one is taken.
std::vector<std::string> drain(TaskQueue& queue) {
    std::vector<std::string> names;
    while (auto t = queue.dequeueTask())
        names.push_back(t->getName());
    return names;
}

// Yields until the queue lists `count` blocked waiters; false if that never happens.
bool waitersListed(TaskQueue& queue, int count) {
    // Measured on the standard clock, so a test that replaces the source of plexa::SteadyClock
    // does not disturb the deadline.
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    // Needs the exact count, so tests that block several waiters start them one at a time and
    // check after each.
    while (queue.waiterCount() != count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs the wait on its own thread. The queue is captured by reference, and a future from
// std::async waits for its thread when destroyed, so declaring the future after the queue keeps
// the queue alive long enough.
std::future<TaskPtr> blockedTake(TaskQueue& queue, long timeoutMs = -1) {
    return std::async(std::launch::async,
                      [&queue, timeoutMs] { return queue.waitDequeueTask(timeoutMs); });
}

// Turns a hang into a test failure and a null result instead of blocking in get(). It consumes the
// future, so call it once for each.
TaskPtr result(std::future<TaskPtr>& f) {
    if (f.wait_for(kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "waitDequeueTask hung";
        return nullptr;
    }
    return f.get();
}

TEST(TaskQueue, UrgentTasksJumpTheQueue) {
    TaskQueue queue;
    queue.enqueueTask(task("T1"), false);
    queue.enqueueTask(task("T2"), false);
    queue.enqueueTask(task("T3"), false);
    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"T1", "T2", "T3"}));

    queue.enqueueUrgentTask(task("U1"));
    // The flag has the same effect as enqueueUrgentTask. Each urgent task goes to the very front,
    // so the later U2 leaves before U1.
    queue.enqueueTask(task("U2"), true);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"U2", "U1"}));

    // Without the flag a task is queued as a normal one, behind those already there.
    queue.enqueueTask(task("T1"));
    queue.enqueueTask(task("T2"));
    queue.enqueueUrgentTask(task("U1"));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"U1", "T1", "T2"}));
    EXPECT_EQ(queue.dequeueTask(), nullptr);
    EXPECT_EQ(queue.size(), 0);
}

TEST(TaskQueue, WaitDequeueTakesAQueuedTaskAtOnce) {
    TaskQueue queue;
    auto t = task("T1");
    queue.enqueueTask(t, false);
    EXPECT_EQ(queue.waitDequeueTask(-1), t);
    EXPECT_EQ(queue.waiterCount(), 0);
}

TEST(TaskQueue, TaskGoesStraightToABlockedWaiterNormalOrUrgent) {
    for (bool urgent : {false, true}) {
        SCOPED_TRACE(urgent);
        TaskQueue queue;
        auto taken = blockedTake(queue);
        // Without this check the task could arrive before the consumer blocks, and the test would
        // exercise the list instead of the hand-off.
        ASSERT_TRUE(waitersListed(queue, 1));
        auto t = task("handed");
        queue.enqueueTask(t, urgent);
        // Read before the result is collected: the enqueue itself must have unlisted the waiter
        // and passed it the task without leaving it in the list.
        EXPECT_EQ(queue.size(), 0);
        EXPECT_EQ(queue.waiterCount(), 0);
        EXPECT_EQ(result(taken), t);
        EXPECT_EQ(queue.size(), 0);
    }
}

TEST(TaskQueue, OldestWaiterIsServedFirst) {
    TaskQueue queue;
    auto first = blockedTake(queue);
    ASSERT_TRUE(waitersListed(queue, 1));
    // A timed waiter behind an unlimited one, so both kinds have to share one order of arrival.
    auto second = blockedTake(queue, 20000);
    ASSERT_TRUE(waitersListed(queue, 2));
    auto t1 = task("T1");
    auto t2 = task("T2");
    queue.enqueueTask(t1, false);
    // Urgency orders queued tasks, not waiters: this one still goes to the second waiter, because
    // the first already has T1.
    queue.enqueueTask(t2, true);
    EXPECT_EQ(result(first), t1);
    EXPECT_EQ(result(second), t2);
    EXPECT_EQ(queue.size(), 0);
}

TEST(TaskQueue, WaitOnAnEmptyQueueTimesOut) {
    TaskQueue queue;
    EXPECT_EQ(queue.waitDequeueTask(0), nullptr);
    EXPECT_EQ(queue.waiterCount(), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.waitDequeueTask(50), nullptr);
    // Only the lower bound is checked, since a busy machine may wake the thread much later.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(queue.waiterCount(), 0);

    // Later tasks are queued, not handed to the departed waiter.
    queue.enqueueTask(task("T1"), false);
    EXPECT_EQ(queue.size(), 1);
}

TEST(TaskQueue, NegativeTimeOutsWaitWithoutLimit) {
    for (long timeout : {-1L, -2L, -100000L}) {
        SCOPED_TRACE(timeout);
        TaskQueue queue;
        auto taken = blockedTake(queue, timeout);
        // A negative value taken for a deadline already past would return null at once, and the
        // waiter would not stay listed.
        ASSERT_TRUE(waitersListed(queue, 1));
        auto t = task("late");
        queue.enqueueTask(t, false);
        EXPECT_EQ(result(taken), t);
    }
}

TEST(TaskQueue, WakeUpAllReleasesEveryWaiterEmptyHanded) {
    TaskQueue queue;
    std::vector<std::future<TaskPtr>> waiters;
    for (int i = 0; i < 3; ++i) {
        // The first waiter has a time limit and the other two have none, so the wake-up must reach
        // both kinds.
        waiters.push_back(blockedTake(queue, i == 0 ? 20000 : -1));
        ASSERT_TRUE(waitersListed(queue, i + 1));
    }
    queue.wakeUpAll();
    // The waiters are unlisted by wakeUpAll itself, before their threads have had to run.
    EXPECT_EQ(queue.waiterCount(), 0);
    for (auto& w : waiters)
        EXPECT_EQ(result(w), nullptr);
    queue.enqueueTask(task("T1"), false);
    // The task stays queued, which shows that no released waiter is still counted as a taker.
    EXPECT_EQ(queue.size(), 1);
}

TEST(TaskQueue, FrontTaskAgeFollowsTheClock) {
    plexatest::ManualClock clock;
    TaskQueue queue;
    EXPECT_EQ(queue.getFirstTaskQueuedTime(), std::chrono::milliseconds(0));

    auto t = task("T1");
    queue.enqueueTask(t, false);
    EXPECT_EQ(t->queuedTime, clock.now());
    EXPECT_EQ(queue.getFirstTaskQueuedTime(), std::chrono::milliseconds(0));
    // 1,999,900 microseconds are 1999.9 ms, and the age is cut down to whole milliseconds, not
    // rounded to 2000.
    clock.advance(std::chrono::microseconds(1'999'900));
    EXPECT_EQ(queue.getFirstTaskQueuedTime(), std::chrono::milliseconds(1999));

    // An urgent task becomes the front task with its own age.
    queue.enqueueUrgentTask(task("U1"));
    clock.advance(std::chrono::milliseconds(7));
    // T1 is by now more than two seconds old, so 7 ms can only be the age of U1.
    EXPECT_EQ(queue.getFirstTaskQueuedTime(), std::chrono::milliseconds(7));

    // Taken and queued again: the age counts from the second enqueue.
    queue.clear();
    queue.enqueueTask(t, false);
    clock.advance(std::chrono::seconds(5));
    ASSERT_EQ(queue.dequeueTask(), t);
    // The second enqueue must overwrite the stamp; keeping the first would give 5010 ms below
    // instead of 10.
    queue.enqueueTask(t, false);
    clock.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(queue.getFirstTaskQueuedTime(), std::chrono::milliseconds(10));
}

TEST(TaskQueue, HandedOverTaskIsStampedToo) {
    plexatest::ManualClock clock;
    TaskQueue queue;
    auto taken = blockedTake(queue);
    ASSERT_TRUE(waitersListed(queue, 1));
    // Time moves on after the waiter has blocked, so a stamp taken when the wait began would be
    // three seconds too early.
    clock.advance(std::chrono::seconds(3));
    auto t = task("T1");
    queue.enqueueTask(t, false);
    EXPECT_EQ(result(taken), t);
    EXPECT_EQ(t->queuedTime, clock.now());
}

// True when thread `tid` of this process sleeps in the kernel (as a thread blocked on a lock
// does).
bool threadAsleep(pid_t tid) {
    // If the thread is gone the file cannot be opened, the text stays empty and the answer is
    // false.
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The command name may itself contain a parenthesis, so the last one is sought. In "12 (a) b)
    // S 1" it is the one after b, and the state letter stands two characters further on.
    const auto end = text.rfind(')');  // the state follows the parenthesised command name
    return end != std::string::npos && end + 2 < text.size() &&
           (text[end + 2] == 'S' || text[end + 2] == 'D');
}

// A clock source for two racing enqueuers. Every read gives a later time than the one before.
// The first read on the held thread, once it has its time, lets the second enqueuer go and
// holds the held thread until that enqueuer has queued or sleeps trying to (waiting for the
// queue lock).
struct HoldingClock {
    // The clock source is a static function with no object behind it, so its state has to be
    // static as well; the atomics let both enqueuers use it.
    static inline std::atomic<std::int64_t> ticks{0};
    static inline std::atomic<pid_t> heldThread{0};
    static inline std::atomic<pid_t> secondThread{0};
    static inline std::atomic<bool> holding{false};
    static inline std::atomic<bool> secondStarted{false};
    static inline std::atomic<bool> secondQueued{false};
    static inline std::atomic<bool> heldTooLong{false};
    static inline std::promise<void> letSecondGo;

    static void reset() {
        ticks = 0;
        holding = false;
        secondStarted = false;
        secondQueued = false;
        heldTooLong = false;
        // A promise can be fulfilled only once, so each case needs a new one. Call reset before
        // taking the future and before installing the clock.
        letSecondGo = std::promise<void>();
    }
    static std::int64_t read() {
        // The first read gives 1,000,000 and the next 2,000,000; fetch_add makes each value
        // unique, so two stamps cannot tie.
        const std::int64_t now = (ticks.fetch_add(1) + 1) * 1'000'000;
        // The thread is compared first, so reads on other threads cannot use up the single hold;
        // the exchange lets later reads on the held thread pass.
        if (::gettid() == heldThread.load() && !holding.exchange(true)) {
            letSecondGo.set_value();
            const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
            // secondStarted is tested before the sleep state, because until then the second thread
            // may be asleep waiting for its go signal, not for the queue. It also guarantees that
            // secondThread has been set.
            while (!secondQueued.load() && !(secondStarted.load() && threadAsleep(secondThread))) {
                if (std::chrono::steady_clock::now() > deadline) {
                    heldTooLong = true;
                    break;
                }
                std::this_thread::yield();
            }
        }
        // The time was fixed before the hold, so a queue that read the clock outside its lock
        // could give the held task the older stamp although it was queued later.
        return now;
    }
};

// Two enqueues racing from two threads: the one that reads the clock first is held just after
// its read until the other has queued (or waits for the lock). The stamps must follow the order
// in which the two enqueues took effect: the list order for normal tasks, its reverse for urgent
// ones, the order of the waiters served for a hand-off; through both enqueue overloads.
TEST(TaskQueue, StampsFollowTheOrderOfTheEnqueuesAcrossThreads) {
    struct Case {
        const char* name;
        bool urgent;
        bool handOff;
        bool reporting;  // through enqueueTask(task, urgent, seen)
    };
    const Case cases[] = {
        {"normal", false, false, false},
        {"urgent", true, false, false},
        {"handed to waiters", false, true, false},
        {"normal, reporting what it saw", false, false, true},
        {"urgent, reporting what it saw", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskQueue queue;
        std::vector<std::future<TaskPtr>> waiters;
        if (c.handOff) {
            for (int i = 1; i <= 2; ++i) {
                // Uses a finite limit, so a waiter that is never served still ends and its future
                // can be destroyed.
                waiters.push_back(blockedTake(
                    queue,
                    std::chrono::duration_cast<std::chrono::milliseconds>(kHangGuard).count()));
                ASSERT_TRUE(waitersListed(queue, i));
            }
        }
        HoldingClock::reset();
        // Set before the source is installed, so the hold falls on this thread's own enqueue; the
        // waiters block on other threads.
        HoldingClock::heldThread = ::gettid();
        plexa::SteadyClock::setSourceForTesting(&HoldingClock::read);

        auto enqueue = [&](const TaskPtr& t) {
            TaskQueue::Enqueued seen;
            if (c.reporting) {
                ASSERT_TRUE(queue.enqueueTask(t, c.urgent, seen));
                EXPECT_EQ(seen.stamp, t->queuedTime);
            } else {
                queue.enqueueTask(t, c.urgent);
            }
        };
        const TaskPtr held = task("held");
        const TaskPtr other = task("other");
        // Taken before the second thread starts and before the held enqueue can fulfil the
        // promise.
        std::future<void> go = HoldingClock::letSecondGo.get_future();
        auto second = std::async(std::launch::async, [&] {
            HoldingClock::secondThread = ::gettid();
            if (go.wait_for(kHangGuard) != std::future_status::ready)
                return;
            HoldingClock::secondStarted = true;
            enqueue(other);
            HoldingClock::secondQueued = true;
        });
        enqueue(held);
        const bool secondDone = second.wait_for(kHangGuard) == std::future_status::ready;
        // The real clock is restored before the assertions, as a failing one returns from the test
        // and would leave the substitute in place for later tests.
        plexa::SteadyClock::setSourceForTesting(nullptr);
        ASSERT_TRUE(secondDone) << "the second enqueue hung";
        ASSERT_FALSE(HoldingClock::heldTooLong) << "the second enqueuer never queued or waited";

        std::vector<TaskPtr> effectOrder;  // the order in which the enqueues took effect
        if (c.handOff) {
            // The waiters were listed one by one and the oldest is served first, so their order
            // here is the order of the enqueues.
            for (auto& w : waiters)
                effectOrder.push_back(result(w));
        } else {
            while (auto t = queue.dequeueTask())
                effectOrder.push_back(t);
            // Urgent tasks go to the front, so the later enqueue is dequeued first; reversing
            // restores the order of effect.
            if (c.urgent)
                std::reverse(effectOrder.begin(), effectOrder.end());
        }
        ASSERT_EQ(effectOrder.size(), 2u);
        ASSERT_TRUE(effectOrder[0] && effectOrder[1]);
        // Strictly less, since no two clock reads return the same time.
        EXPECT_LT(effectOrder[0]->queuedTime, effectOrder[1]->queuedTime)
            << "first in effect: " << effectOrder[0]->getName();
    }
}

TEST(TaskQueue, ClearDropsTasksButLeavesWaitersBlocked) {
    TaskQueue queue;
    std::weak_ptr<plexa::Task> watched;
    {
        // The test's own pointer ends with this block, leaving the queue as the only owner; the
        // weak pointer then shows whether clear really let the task go.
        auto t = task("T1");
        watched = t;
        queue.enqueueTask(t, false);
        queue.enqueueTask(task("T2"), false);
    }
    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_TRUE(watched.expired());

    auto taken = blockedTake(queue);
    ASSERT_TRUE(waitersListed(queue, 1));
    queue.clear();
    // The waiter must still be listed, and the task queued next must reach it.
    EXPECT_EQ(queue.waiterCount(), 1);
    auto t = task("after");
    queue.enqueueTask(t, false);
    EXPECT_EQ(result(taken), t);
}

TEST(TaskQueue, ClearReleasesTheEnqueuerOfABlockingTask) {
    TaskQueue queue;
    auto blocking = std::make_shared<plexa::BlockingTask>(task("load"));
    // Fetched first, because the pointer is moved away on the next line and the queue then holds
    // the task alone.
    auto completion = blocking->completion();
    queue.enqueueTask(std::move(blocking), false);
    queue.clear();
    // The dropped task will never run, so wait has to throw instead of blocking for good.
    EXPECT_THROW(completion->wait(), plexa::TaskDroppedError);
}

// A task whose destructor queues a follow-up on the same queue: the queue must release tasks
// with its lock let go.
class RequeueOnRelease : public plexa::Task {
public:
    // Keeps a reference to the queue and uses it in the destructor, so the queue must outlive the
    // task.
    RequeueOnRelease(TaskQueue& queue, std::string name) : queue_(queue), name_(std::move(name)) {}
    ~RequeueOnRelease() override { queue_.enqueueTask(task(name_ + "-follow-up"), false); }
    void execute() override {}

private:
    TaskQueue& queue_;
    std::string name_;
};

TEST(TaskQueue, ReleasedTasksMayUseTheQueueFromTheirDestructors) {
    TaskQueue queue;
    queue.enqueueTask(std::make_shared<RequeueOnRelease>(queue, "A"), false);
    queue.enqueueTask(std::make_shared<RequeueOnRelease>(queue, "B"), false);
    queue.clear();
    // Both follow-ups survive, so clear takes the old tasks out before releasing them, and it
    // releases them in queue order.
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"A-follow-up", "B-follow-up"}));

    // A closed queue releases what it held and every later task, outside the lock too; the
    // follow-ups of those are refused in turn.
    queue.enqueueTask(std::make_shared<RequeueOnRelease>(queue, "C"), false);
    queue.close();
    // C was released by close and its follow-up refused, so nothing remains.
    EXPECT_EQ(queue.size(), 0);
    std::weak_ptr<plexa::Task> refused;
    {
        auto t = std::make_shared<RequeueOnRelease>(queue, "D");
        refused = t;
        TaskQueue::Enqueued seen;
        // The pointer is moved in, so an expired weak pointer afterwards proves that the refusing
        // queue kept no reference.
        EXPECT_FALSE(queue.enqueueTask(std::move(t), false, seen));
    }
    EXPECT_TRUE(refused.expired());
    EXPECT_EQ(queue.size(), 0);
}

TEST(TaskQueue, EnqueueReportsItsStampTheFrontStampAndTheSizeAndTakesTheSizeLeft) {
    plexatest::ManualClock clock;
    TaskQueue queue;
    TaskQueue::Enqueued seen;
    ASSERT_TRUE(queue.enqueueTask(task("T1"), false, seen));
    // The manual clock stands still until advanced, so this equals the stamp the enqueue has just
    // given.
    const std::int64_t first = clock.now();
    EXPECT_EQ(seen.stamp, first);
    EXPECT_EQ(seen.frontQueuedTime, first);
    EXPECT_EQ(seen.size, 1);

    clock.advance(std::chrono::milliseconds(3));
    ASSERT_TRUE(queue.enqueueTask(task("T2"), false, seen));
    EXPECT_EQ(seen.stamp, clock.now());
    EXPECT_EQ(seen.frontQueuedTime, first);  // the front is still T1
    EXPECT_EQ(seen.size, 2);
    ASSERT_TRUE(queue.enqueueTask(task("U1"), true, seen));
    EXPECT_EQ(seen.frontQueuedTime, clock.now());  // an urgent task is the new front
    EXPECT_EQ(seen.size, 3);
    EXPECT_FALSE(queue.enqueueTask(nullptr, false, seen));
    EXPECT_EQ(seen.size, 3);  // unchanged

    // Starts at -1, a value no queue size can have, so a missing write would show. Taking U1
    // leaves T1 and T2, hence 2.
    int remaining = -1;
    EXPECT_EQ(queue.dequeueTask(remaining)->getName(), "U1");
    EXPECT_EQ(remaining, 2);
    queue.dequeueTask(remaining);
    queue.dequeueTask(remaining);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(queue.dequeueTask(remaining), nullptr);
    EXPECT_EQ(remaining, 0);
}

// A waiter whose time-out runs out while producers hand over tasks never drops one.
TEST(TaskQueue, ShortTimeOutsRacingProducersLoseNothing) {
    TaskQueue queue;
    constexpr int kTasks = 20000;
    std::atomic<bool> stop{false};
    auto consumer = std::async(std::launch::async, [&] {
        int got = 0;
        while (got < kTasks && !stop.load()) {
            // The limit alternates between 0 and 1 ms as tasks are taken, so time-outs keep
            // expiring around the moment of a hand-off. A null result is simply tried again.
            if (queue.waitDequeueTask(got % 2))
                ++got;
        }
        return got;
    });
    for (int i = 0; i < kTasks; ++i)
        queue.enqueueTask(task("t"), (i % 3) == 0);
    if (consumer.wait_for(kHangGuard) != std::future_status::ready) {
        // Lets the consumer leave its loop after at most one more short wait, so that get() below
        // returns even when a task is missing.
        stop = true;
        ADD_FAILURE() << "a task was lost";
    }
    EXPECT_EQ(consumer.get(), kTasks);
    EXPECT_EQ(queue.size(), 0);
}

class CountedTask : public plexa::Task {
public:
    // Borrows the counters, which must outlive the tasks.
    CountedTask(std::vector<std::atomic<int>>& counts, int id) : counts_(counts), id_(id) {}
    void execute() override {
        // Relaxed order is enough for a plain tally: the totals are read only after the consumers'
        // futures are ready, which makes these writes visible.
        counts_[static_cast<size_t>(id_)].fetch_add(1, std::memory_order_relaxed);
    }

private:
    std::vector<std::atomic<int>>& counts_;
    int id_;
};

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kStressTasks = 200'000;  // sanitizers slow every lock down; keep to a few seconds
#else
constexpr int kStressTasks = 1'000'000;
#endif

// Several producers and consumers with random short time-outs: every task is taken once.
TEST(TaskQueueStress, EveryTaskIsTakenExactlyOnce) {
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    TaskQueue queue;
    // Given its full size at once, since atomics can be neither copied nor moved when a vector
    // grows.
    std::vector<std::atomic<int>> counts(kStressTasks);
    std::atomic<int> consumed{0};
    std::atomic<bool> stop{false};

    std::vector<std::future<void>> consumers;
    for (int c = 0; c < kConsumers; ++c) {
        consumers.push_back(std::async(std::launch::async, [&, c] {
            // Fixed seeds, 17 to 20, repeat the same sequence of choices in each run; only the
            // interleaving of the threads varies.
            std::mt19937 random(static_cast<unsigned>(c) + 17u);
            // Both ends are included: -1 waits without limit, 0 does not wait, and 1 to 3 are
            // short waits.
            std::uniform_int_distribution<int> timeout(-1, 3);
            while (!stop.load()) {
                const bool nonBlocking = random() % 8 == 0;
                auto t = nonBlocking ? queue.dequeueTask() : queue.waitDequeueTask(timeout(random));
                if (!t)
                    continue;
                t->execute();
                // Counted after execute, so once the total is reached every task has also marked
                // its own counter.
                consumed.fetch_add(1);
            }
        }));
    }
    std::vector<std::future<void>> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.push_back(std::async(std::launch::async, [&, p] {
            // Producer 1 makes ids 1, 5, 9 and so on. The four series do not overlap and together
            // cover each id once; every fifth id is urgent.
            for (int id = p; id < kStressTasks; id += kProducers)
                queue.enqueueTask(std::make_shared<CountedTask>(counts, id), id % 5 == 0);
        }));
    }
    for (auto& f : producers)
        f.wait();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (consumed.load() < kStressTasks && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(consumed.load(), kStressTasks);
    // Set before the wake-ups, so a released consumer sees it and leaves. The wake-ups are
    // repeated because a consumer may have passed the check but not yet be waiting when one is
    // sent.
    stop = true;
    for (auto& f : consumers) {
        // Consumers in an unlimited wait are released by wakeUpAll.
        while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            queue.wakeUpAll();
    }
    EXPECT_EQ(queue.size(), 0);
    int wrong = 0;
    // Checked for each id, because a lost task and a doubled one cancel out in the total: counts
    // of 0 and 2 add up like 1 and 1.
    for (auto& count : counts)
        wrong += count.load() != 1;
    EXPECT_EQ(wrong, 0) << "tasks not taken exactly once";
}

}  // namespace
