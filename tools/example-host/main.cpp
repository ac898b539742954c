// plexa-example-host: a small host that logs through plexalogger and runs a few tasks through
// a TaskQueue on two worker threads, one of them waited for with a BlockingTask.
#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/processing/TaskQueue.h"
#include "foundation/BlockingTask.h"
#include "foundation/FunctionTask.h"
#include "foundation/Logging.h"
#include "foundation/TaskDroppedError.h"
#include "foundation/ThreadName.h"

namespace {

constexpr const char* kFile = "tools/example-host/main";

PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("example-host");
    return instance;
}

std::shared_ptr<plexa::Task> task(const std::string& name, std::function<void()> body) {
    return std::make_shared<TovikCoreUtils::FunctionTask>(std::move(body), name);
}

// Takes tasks until woken without one; a task's exception is logged, never lost.
void work(PlexaUnified::Processing::TaskQueue& queue, int index) {
    plexa::setThreadName("example-" + std::to_string(index));
    while (auto next = queue.waitDequeueTask(-1)) {
        try {
            next->execute();
        } catch (const std::exception& e) {
            PLEXA_LOG_ERROR(logger(), kFile, "work",
                            "Task '" << next->getName() << "' failed: " << e.what());
        }
    }
    PLEXA_LOG_DEBUG(logger(), kFile, "work", "Worker " << index << " stops");
}

// Queues three tasks and, behind them, an urgent one that goes first.
void queueGreetings(PlexaUnified::Processing::TaskQueue& queue, std::atomic<int>& done) {
    for (int i = 1; i <= 3; ++i) {
        queue.enqueueTask(task("greeting-" + std::to_string(i),
                               [i, &done] {
                                   PLEXA_LOG_INFO(logger(), kFile, "greeting",
                                                  "Hello from task " << i);
                                   ++done;
                               }),
                          false);
    }
    queue.enqueueUrgentTask(task("urgent", [&done] {
        PLEXA_LOG_INFO(logger(), kFile, "urgent", "Urgent task runs first");
        ++done;
    }));
    PLEXA_LOG_INFO(logger(), kFile, "main", "Queued " << queue.size() << " tasks");
}

// Waits for one task to run, and learns of another's failure.
void runBlockingTasks(PlexaUnified::Processing::TaskQueue& queue, std::atomic<int>& done) {
    auto blocking = std::make_shared<plexa::BlockingTask>(task("sum", [&done] {
        long long sum = 0;
        for (int i = 1; i <= 1000; ++i)
            sum += i;
        PLEXA_LOG_INFO(logger(), kFile, "sum", "Sum of 1..1000 is " << sum);
        ++done;
    }));
    auto completion = blocking->completion();
    queue.enqueueTask(std::move(blocking), false);
    completion->wait();
    PLEXA_LOG_INFO(logger(), kFile, "main", "Blocking task completed");

    auto failing = std::make_shared<plexa::BlockingTask>(
        task("failing", [] { throw std::runtime_error("on purpose"); }));
    auto failed = failing->completion();
    queue.enqueueTask(std::move(failing), false);
    try {
        failed->wait();
    } catch (const std::exception& e) {
        PLEXA_LOG_WARNING(logger(), kFile, "main",
                          "The enqueuer learnt of the failure: " << e.what());
    }
}

// Waits until every simple task ran, then releases the workers.
void stop(PlexaUnified::Processing::TaskQueue& queue, const std::atomic<int>& done,
          std::vector<std::thread>& workers) {
    const auto last = std::make_shared<plexa::BlockingTask>(task("last", [] {}));
    auto lastDone = last->completion();
    queue.enqueueTask(last, false);
    lastDone->wait();
    while (done.load() < 5)
        std::this_thread::yield();
    while (queue.waiterCount() < 2)
        std::this_thread::yield();
    queue.wakeUpAll();
    for (auto& w : workers)
        w.join();
}

}  // namespace

int main() {
    PLEXA_LOG_INFO(logger(), kFile, "main", "Example host starts");
    PlexaUnified::Processing::TaskQueue queue;
    std::atomic<int> done{0};
    // Queued before any worker runs: the urgent task goes first.
    queueGreetings(queue, done);
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back(work, std::ref(queue), i);
    runBlockingTasks(queue, done);
    stop(queue, done, workers);
    PLEXA_LOG_INFO(logger(), kFile, "main",
                   "Example host ran " << done.load() << " tasks and stops");
    return 0;
}
