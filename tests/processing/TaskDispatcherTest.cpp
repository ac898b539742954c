// Tests of PlexaUnified::Processing::TaskDispatcher: its debug entries, forwarding and sharing.
#include "common/processing/TaskDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "ThreadPoolTestSupport.h"

namespace {

using namespace pooltest;
using PlexaUnified::Processing::TaskDispatcher;

// A task whose name is read only through getName(), counted so that a test can tell whether
// a log entry was composed.
class NamedTask : public plexa::Task {
public:
    // The body may be left out for tests that look only at names, log entries or queue sizes.
    explicit NamedTask(std::string name, std::function<void()> body = {})
        : name_(std::move(name)), body_(std::move(body)) {}
    void execute() override {
        // Calling an empty std::function would throw std::bad_function_call.
        if (body_)
            body_();
    }
    std::string getName() override {
        ++nameReads;
        return name_;
    }
    // Atomic because both the enqueuing thread, for the log entry, and a pool thread, for its
    // name, call getName().
    std::atomic<int> nameReads{0};

private:
    std::string name_;
    std::function<void()> body_;
};

// One row per task overload, so that a test can run the same checks on all three. The word ends
// with a blank because the task's name follows it directly in the message.
struct Operation {
    const char* label;
    void (TaskDispatcher::*enqueue)(std::shared_ptr<plexa::Task>);
    const char* word;
    const char* function;
};

// The type of the enqueue field picks the overload that takes a task; the name alone would be
// ambiguous, as each operation also has one that takes a function.
const Operation kOperations[] = {
    {"enqueue", &TaskDispatcher::enqueue, "Enqueue ",
     "PlexaUnified::Processing::TaskDispatcher::enqueue"},
    {"enqueueBlock", &TaskDispatcher::enqueueBlock, "EnqueueBlock ",
     "PlexaUnified::Processing::TaskDispatcher::enqueueBlock"},
    {"enqueueUrgent", &TaskDispatcher::enqueueUrgent, "EnqueueUrgent ",
     "PlexaUnified::Processing::TaskDispatcher::enqueueUrgent"},
};

TEST(TaskDispatcher, LogsEachTaskEnqueueAtDebugWithItsNameAndTheQueueSizeBefore) {
    plexatest::LogCapture log({{"TaskDispatcher", PLEXA_LOG_LEVEL_DEBUG}});
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.label);
        // A new dispatcher for each operation: with a shared one, a task still waiting from the
        // round before could make the queue size differ from 0.
        TaskDispatcher dispatcher("LogDisp", 1, 100);
        // Drops the entry of the round before, so that exactly one is expected below.
        log.clear();
        (dispatcher.*op.enqueue)(std::make_shared<NamedTask>("Sync"));

        auto entries = log.entries("TaskDispatcher");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, std::string(op.word) + "Sync - Queue Size: 0");
        EXPECT_EQ(entries[0].level, PLEXA_LOG_LEVEL_DEBUG);
        EXPECT_EQ(entries[0].file, "src/common/processing/TaskDispatcher");
        EXPECT_EQ(entries[0].function, op.function);
    }
}

TEST(TaskDispatcher, DebugEntryCountsTheTasksWaitingBeforeThisOne) {
    plexatest::LogCapture log({{"TaskDispatcher", PLEXA_LOG_LEVEL_DEBUG}});
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    TaskDispatcher dispatcher("LogDisp", 1, 100);
    dispatcher.enqueue(
        [started, gate] {
            started->add();
            gate->pass();
        },
        "Hold");
    // Hold must have left the queue and occupy the only thread. Otherwise it could still be
    // counted as waiting, or A could run before B is enqueued.
    ASSERT_TRUE(started->waitFor(1));
    dispatcher.enqueue(std::make_shared<NamedTask>("A"));
    dispatcher.enqueueUrgent(std::make_shared<NamedTask>("B"));
    dispatcher.enqueue(std::make_shared<NamedTask>("C"));
    // Each size is taken before the task itself is added: 0 for A, 1 for B behind A, 2 for C. Hold
    // is absent because it came through a function overload.
    EXPECT_EQ(
        log.messages("TaskDispatcher"),
        (std::vector<std::string>{"Enqueue A - Queue Size: 0", "EnqueueUrgent B - Queue Size: 1",
                                  "Enqueue C - Queue Size: 2"}));
}

TEST(TaskDispatcher, FunctionOverloadsAndDisabledDebugLogNothingAndComposeNothing) {
    plexatest::LogCapture log({{"TaskDispatcher", PLEXA_LOG_LEVEL_INFO}});
    TaskDispatcher dispatcher("Quiet", 1, 100);
    auto task = std::make_shared<NamedTask>("Quiet");
    for (const Operation& op : kOperations)
        (dispatcher.*op.enqueue)(task);
    // With a single thread, the return of this call means that the three tasks before it have run.
    // It takes a function, so it adds nothing to nameReads.
    dispatcher.enqueueBlock([] {}, "Fence");
    const int readsByThePool = task->nameReads.load();  // one per run, for the thread name
    // One task object was enqueued three times and its name read once per run; a fourth read would
    // mean that a message was composed although debug is off.
    EXPECT_EQ(readsByThePool, 3);
    EXPECT_TRUE(log.entries("TaskDispatcher").empty());

    // Debug is now enabled, so the silence below is due to the function overloads and not to the
    // level.
    plexatest::LogCapture debug({{"TaskDispatcher", PLEXA_LOG_LEVEL_DEBUG}});
    dispatcher.enqueue([] {}, "F1");
    dispatcher.enqueueUrgent([] {}, "F2");
    dispatcher.enqueueBlock([] {}, "F3");
    EXPECT_TRUE(debug.entries("TaskDispatcher").empty());
}

TEST(TaskDispatcher, AnEmptyTaskIsIgnoredByEveryOverload) {
    // Debug logging on: the log entry is where an empty task would be read first.
    plexatest::LogCapture log({{"TaskDispatcher", PLEXA_LOG_LEVEL_DEBUG}});
    TaskDispatcher dispatcher("NullDisp", 1, 100);
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.label);
        (dispatcher.*op.enqueue)(nullptr);
        EXPECT_EQ(dispatcher.queueSize(), 0u);
    }
    // The one pool thread is still there and runs what comes next.
    auto after = std::make_shared<NamedTask>("After");
    // Would not return if an empty task had ended the only pool thread.
    dispatcher.enqueueBlock(after);
    EXPECT_EQ(after->nameReads.load(), 2);  // the debug entry, the thread name
    // The single message also shows that the three empty tasks left no entry.
    EXPECT_EQ(log.messages("TaskDispatcher"),
              (std::vector<std::string>{"EnqueueBlock After - Queue Size: 0"}));
}

TEST(TaskDispatcher, EnqueueBlockReturnsAfterTheTaskRanOnAPoolThread) {
    TaskDispatcher dispatcher("BlockDisp", 2, 100);
    auto ranOn = std::make_shared<std::string>();
    // The block makes the plain string fit to be read below: the task has finished writing it when
    // the call returns. While a task runs, its thread is named "BT-" plus the task's name.
    dispatcher.enqueueBlock(
        std::make_shared<NamedTask>("Sync", [ranOn] { *ranOn = currentThreadName(); }));
    EXPECT_EQ(*ranOn, "BT-Sync");

    auto ran = std::make_shared<std::atomic<bool>>(false);
    dispatcher.enqueueBlock([ran] { ran->store(true); }, "Fn");
    EXPECT_TRUE(ran->load());
}

TEST(TaskDispatcher, UrgentTaskRunsBeforeNormalTasksAlreadyWaiting) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    auto order = std::make_shared<std::vector<std::string>>();  // written by the one thread only
    TaskDispatcher dispatcher("UrgentDisp", 1, 100);
    dispatcher.enqueue(
        [started, gate] {
            started->add();
            gate->pass();
        },
        "Hold");
    // Until Hold has started it is itself a waiting normal task, which the urgent ones could
    // overtake.
    ASSERT_TRUE(started->waitFor(1));

    // Tasks and functions alternate in both groups, so the expected order also shows that the two
    // kinds of overload share the same queue.
    dispatcher.enqueue(std::make_shared<NamedTask>("N1", [order] { order->push_back("N1"); }));
    dispatcher.enqueue([order] { order->push_back("N2"); }, "N2");
    dispatcher.enqueueUrgent(
        std::make_shared<NamedTask>("U1", [order] { order->push_back("U1"); }));
    dispatcher.enqueueUrgent([order] { order->push_back("U2"); }, "U2");
    gate->open();
    // A normal task, so it runs behind N2; after it returns, order is complete and no longer
    // written.
    dispatcher.enqueueBlock([] {}, "Fence");
    // Enqueued as N1, N2, U1, U2: the urgent ones go ahead of the normal ones, and each group
    // keeps its own order.
    EXPECT_EQ(*order, (std::vector<std::string>{"U1", "U2", "N1", "N2"}));
}

TEST(TaskDispatcher, CopiesShareOnePoolThatLivesWithTheLastCopy) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    auto ran = std::make_shared<Counter>();
    // Held by pointer so that the first dispatcher can be destroyed in the middle of the test.
    auto original = std::make_unique<TaskDispatcher>("SharedDisp", 1, 100);
    original->enqueue(
        [started, gate] {
            started->add();
            gate->pass();
        },
        "Hold");
    ASSERT_TRUE(started->waitFor(1));

    TaskDispatcher copy(*original);
    TaskDispatcher assigned("Other", 1, 100);
    // The dispatcher gives up its own pool "Other" and joins the shared one, as the equal queue
    // sizes below show.
    assigned = copy;
    copy.enqueue([ran] { ran->add(); }, "ViaCopy");
    assigned.enqueue([ran] { ran->add(); }, "ViaAssigned");
    // ViaCopy and ViaAssigned wait while Hold runs, and all three dispatchers report the same 2.
    EXPECT_EQ(original->queueSize(), 2u);
    EXPECT_EQ(copy.queueSize(), 2u);
    EXPECT_EQ(assigned.queueSize(), 2u);

    // Destroyed while the gate is still closed, with one task running and two waiting; neither may
    // be lost.
    original.reset();
    TaskDispatcher moved(std::move(copy));
    EXPECT_EQ(moved.queueSize(), 2u) << "the pool lives on with the remaining copies";
    gate->open();
    moved.enqueueBlock([] {}, "Fence");
    EXPECT_EQ(ran->value(), 2);
    EXPECT_EQ(assigned.queueSize(), 0u);
}

TEST(TaskDispatcher, RunsExactlyItsThreadCountOfThreadsNamedAfterIt) {
    auto gate = std::make_shared<Gate>();
    OpenOnExit release(gate);
    auto started = std::make_shared<Counter>();
    // Sized in advance, so each task writes a slot of its own and the vector never grows under
    // them.
    auto tids = std::make_shared<std::vector<pid_t>>(4);
    TaskDispatcher dispatcher("CommonTaskDisp", 4, 100);
    for (int i = 0; i < 4; ++i) {
        dispatcher.enqueue(
            [started, gate, tids, i] {
                (*tids)[static_cast<size_t>(i)] = currentTid();
                // Counted after the thread id is stored. As the gate then holds each task, four
                // starts mean four different threads.
                started->add();
                gate->pass();
            },
            "Hold");
    }
    ASSERT_TRUE(started->waitFor(4));
    auto fifth = std::make_shared<Counter>();
    dispatcher.enqueue([fifth] { fifth->add(); }, "Fifth");
    // With four tasks held, a fifth thread would have taken this task; its waiting shows that
    // there is none.
    EXPECT_EQ(dispatcher.queueSize(), 1u);
    gate->open();
    ASSERT_TRUE(fifth->waitFor(1));
    // The threads carry a task's name while running it and return to the dispatcher's name some
    // time after, so the check polls instead of reading once.
    for (pid_t tid : *tids)
        EXPECT_TRUE(eventually([tid] { return threadNameOf(tid) == "CommonTaskDisp"; }));
}

TEST(TaskDispatcher, EveryFunctionTaskFromManyProducersRunsExactlyOnce) {
    constexpr int kProducers = 4;
    constexpr int kTasksEach = 5000;
    // One counter per task, 20000 in all, so a lost or repeated task can be told by its slot.
    auto runs = std::make_shared<std::vector<std::atomic<int>>>(kProducers * kTasksEach);
    auto done = std::make_shared<Counter>();
    TaskDispatcher dispatcher("ManyDisp", 3, 100);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&dispatcher, runs, done, p] {
            for (int i = 0; i < kTasksEach; ++i) {
                // Unique across producers: producer 2 with i = 3 gets slot 10003.
                const size_t slot = static_cast<size_t>(p * kTasksEach + i);
                auto body = [runs, done, slot] {
                    (*runs)[slot].fetch_add(1);
                    done->add();
                };
                // Mixes both queues' paths: 715 of each producer's 5000 tasks, i = 0, 7, up to
                // 4998, are urgent.
                if (i % 7 == 0)
                    dispatcher.enqueueUrgent(body, "Urgent");
                else
                    dispatcher.enqueue(body, "Normal");
            }
        });
    }
    // The producers hold the dispatcher by reference and must end before it does.
    for (auto& producer : producers)
        producer.join();
    ASSERT_TRUE(done->waitFor(kProducers * kTasksEach));
    // The total alone would not do: one task run twice and another lost would also add up to
    // 20000.
    for (size_t slot = 0; slot < runs->size(); ++slot)
        ASSERT_EQ((*runs)[slot].load(), 1) << "task " << slot;
}

}  // namespace
