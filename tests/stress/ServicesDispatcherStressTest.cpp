// ServicesDispatcher under load: producers, a pumping dispatcher thread and random clears.
#include "framework/ServicesDispatcher.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HangGuard.h"
#include "LogCapture.h"
#include "foundation/Task.h"
#include "foundation/TaskDroppedError.h"

using PlexaUnified::ServicesDispatcher;
using namespace std::chrono_literals;

namespace {

using plexatest::kHangGuard;

// What happened to one task: how often it ran and whether it has been released.
struct Fate {
    std::atomic<int> runs{0};
    std::atomic<bool> released{false};
};

// A task that records its runs and its release in its Fate.
class RecordingTask : public plexa::Task {
public:
    explicit RecordingTask(Fate& fate) : fate_(fate) {}
    ~RecordingTask() override { fate_.released.store(true); }
    void execute() override { fate_.runs.fetch_add(1); }
    std::string getName() override { return "Recording"; }

private:
    Fate& fate_;
};

// How a blocked producer came back from enqueueBlock.
enum class Return { NotBlocking, Ran, Dropped };

TEST(ServicesDispatcherStress, ProducersPumpAndRandomClearsLoseNoCallerAndRunNoTaskTwice) {
    constexpr int kProducers = 8;
    constexpr int kTasksEach = 400;
    // The clears and the watchdog log at information level; keep the run quiet.
    plexatest::LogCapture quiet({{"services-dispatcher", PLEXA_LOG_LEVEL_ERROR}});
    auto dispatcher = std::make_shared<ServicesDispatcher>();
    std::vector<Fate> fates(kProducers * kTasksEach);
    std::vector<Return> returns(fates.size(), Return::NotBlocking);
    std::atomic<bool> producing{true};
    std::atomic<int> clears{0};

    // The dispatcher thread: pumps until the producers are done and the queue is empty.
    std::promise<void> pumperReady;
    auto pumper = std::async(std::launch::async, [&] {
        dispatcher->resetDispatcherThread();
        pumperReady.set_value();
        while (producing.load() || dispatcher->getQueueSize() > 0) {
            dispatcher->waitForDispatcherTask(5);
            dispatcher->pumpAll();
        }
    });
    ASSERT_EQ(pumperReady.get_future().wait_for(kHangGuard), std::future_status::ready);

    // Clears the queue at random moments while the producers run.
    auto clearer = std::async(std::launch::async, [&] {
        std::minstd_rand random(7);
        while (producing.load()) {
            for (int spin = random() % 2000; spin > 0; --spin)
                std::this_thread::yield();
            dispatcher->clear();
            clears.fetch_add(1);
        }
    });

    std::vector<std::future<void>> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.push_back(std::async(std::launch::async, [&, p] {
            std::minstd_rand random(100 + p);
            for (int i = 0; i < kTasksEach; ++i) {
                const size_t index = static_cast<size_t>(p * kTasksEach + i);
                auto task = std::make_shared<RecordingTask>(fates[index]);
                const bool urgent = random() % 5 == 0;
                if (random() % 4 != 0) {
                    dispatcher->enqueue(std::move(task), urgent);
                    continue;
                }
                try {
                    dispatcher->enqueueBlock(std::move(task), urgent);
                    returns[index] = Return::Ran;
                } catch (const plexa::TaskDroppedError&) {
                    returns[index] = Return::Dropped;
                }
            }
        }));
    }
    for (auto& producer : producers)
        ASSERT_EQ(producer.wait_for(kHangGuard), std::future_status::ready)
            << "a caller blocked in enqueueBlock was never released";
    producing.store(false);
    ASSERT_EQ(clearer.wait_for(kHangGuard), std::future_status::ready);
    ASSERT_EQ(pumper.wait_for(kHangGuard), std::future_status::ready);
    pumper.get();

    int ran = 0;
    int dropped = 0;
    for (size_t i = 0; i < fates.size(); ++i) {
        SCOPED_TRACE("task " + std::to_string(i));
        const int runs = fates[i].runs.load();
        ASSERT_LE(runs, 1) << "a task ran twice";
        ASSERT_TRUE(fates[i].released.load()) << "a task was neither run nor dropped";
        if (returns[i] == Return::Ran) {
            EXPECT_EQ(runs, 1) << "enqueueBlock returned for a task that did not run";
        }
        if (returns[i] == Return::Dropped) {
            EXPECT_EQ(runs, 0) << "enqueueBlock reported a task dropped that ran";
        }
        (runs == 1 ? ran : dropped) += 1;
    }
    EXPECT_GT(clears.load(), 0);
    EXPECT_EQ(ran + dropped, static_cast<int>(fates.size()));
    EXPECT_EQ(dispatcher->getQueueSize(), 0);
}

}  // namespace

namespace {

// A name of one letter repeated, longer than any string keeps in place: a torn copy mixes
// letters or lengths.
std::string letterName(int i) {
    return std::string(40, static_cast<char>('a' + i % 26));
}

bool isWholeName(const std::string& name) {
    return name.size() == 40 && name.find_first_not_of(name[0]) == std::string::npos &&
           name[0] >= 'a' && name[0] <= 'z';
}

}  // namespace

// The pick-up writes the last task name and the times under the task-info lock while other
// threads read them (getLastTaskName, snapshot, the watchdog of every enqueue): each reader
// sees one whole name, and a running task's name, never a mixture.
TEST(ServicesDispatcherStress, TaskInfoReadersOnOtherThreadsSeeWholeNames) {
    ServicesDispatcher dispatcher;
    constexpr int kTasks = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    auto reader = std::async(std::launch::async, [&] {
        while (!done.load()) {
            const std::string last = dispatcher.getLastTaskName();
            if (!last.empty() && !isWholeName(last))
                torn.fetch_add(1);
            const auto snapshot = dispatcher.snapshot();
            if (snapshot.taskRunning && !isWholeName(snapshot.runningTaskName))
                torn.fetch_add(1);
            if (!snapshot.longestTaskName.empty() && !isWholeName(snapshot.longestTaskName))
                torn.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    auto producer = std::async(std::launch::async, [&] {
        for (int i = 0; i < kTasks; ++i)
            dispatcher.enqueue([] {}, letterName(i));
    });
    // Pumps on this thread until every task has run and the reader has read at least once.
    int ran = 0;
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while ((ran < kTasks || reads.load() == 0) && std::chrono::steady_clock::now() < deadline) {
        const auto before = dispatcher.snapshot().tasksRun;
        dispatcher.pumpAll();
        ran += static_cast<int>(dispatcher.snapshot().tasksRun - before);
    }
    done.store(true);
    producer.get();
    reader.get();
    EXPECT_EQ(ran, kTasks);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(isWholeName(dispatcher.getLastTaskName()));
}
