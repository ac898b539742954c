// `monitor PATH`: print each change of the property a path ends in, until a count of changes,
// a time-out or Ctrl-C.
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "MonitorLimits.h"
#include "Session.h"
#include "ShellCommand.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/ServiceFactory.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"
#include "interpreter/InterpreterResult.h"
#include "interpreter/Subscription.h"

namespace PlexaShell {

namespace {

using namespace PlexaUnified;
using Clock = std::chrono::steady_clock;

// Set by SIGINT while a monitor runs; the monitor's loop looks at it between waits.
std::atomic<bool> interrupted{false};

// The handler does nothing but store to an atomic flag, because a signal handler may only do
// async-signal-safe work; printing and disconnecting are left to the code that runs after the
// loop.
extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

// Turns Ctrl-C into a request to stop monitoring for its lifetime.
class InterruptGuard {
public:
    InterruptGuard() {
        // Cleared before the handler goes in: a Ctrl-C left over from an earlier monitor must not
        // end this one, and clearing afterwards could drop a signal that arrived in between.
        interrupted.store(false);
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        // Keeps the action that was in force so that the destructor can put it back, after which
        // Ctrl-C has its former effect again.
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
    // A copy would restore the saved action a second time, at a moment unrelated to the end of the
    // wait.
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction previous_ {};
};

// Local time of day to the millisecond, for example 09:05:03.007. It uses the system clock because
// people read it; the deadline in wait() uses the steady clock, which changes to the system time
// do not move.
std::string wallClockNow() {
    const auto now = std::chrono::system_clock::now();
    const auto time = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&time, &local);
    std::ostringstream text;
    // The width of 3 holds for the next value only, so it stands directly before the milliseconds;
    // with the zero fill, 7 becomes 007 rather than a misleading .7.
    text << std::put_time(&local, "%H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis;
    return text.str();
}

// Why a monitor ended.
enum class EndReason { Count, Timeout, Interrupt };

// These words are the "ended" values of the JSON summary, so changing one changes what a script
// reading that output sees.
const char* toString(EndReason reason) {
    switch (reason) {
        case EndReason::Count:
            return "count";
        case EndReason::Timeout:
            return "timeout";
        case EndReason::Interrupt:
            return "interrupt";
    }
    return "?";
}

// What the callbacks share with the loop; they may outlive the command if a connection is not
// released.
struct Changes {
    int received = 0;
    std::optional<int> limit;
    // Without a limit this is never true, so only the time-out or Ctrl-C ends the wait. A limit of
    // 0 is full from the start, and wait() then returns Count before pumping anything.
    bool full() const { return limit && received >= *limit; }
};

class MonitorCommand : public ShellCommand {
public:
    std::vector<std::string> names() const override { return {"monitor"}; }

    Outcome run(const Command& command, Session& session) override {
        auto prepared = session.prepare(command.path, command.parameters);
        if (!prepared)
            return prepared.failure();
        if (prepared->startsAtObject())
            return Failure::badInput(
                "a monitored path starts at a service, not at a business object");

        // Shared ownership lets every copy of the report lambda and the waiting loop see the same
        // count.
        auto changes = std::make_shared<Changes>();
        changes->limit = command.count;
        auto subscription = subscribe(*prepared, session, changes);
        auto result = session.interpreter().subscribe(subscription);
        if (!result->isSuccess())
            return Failure::failed(result->getErrorMessage());
        auto connection = result->getResult();

        // The wait comes first, then the disconnect, then the summary. The callbacks hold the
        // session by reference, so the connection is released before run() returns; lock() yields
        // nothing when the connection is already gone.
        const EndReason ended = wait(command, session, *changes);
        if (auto living = connection.lock())
            living->disconnect();

        auto& output = session.output();
        if (output.json())
            output.emit({{"command", "monitor"},
                         {"path", prepared->path},
                         {"changes", changes->received},
                         {"ended", toString(ended)}});
        // A time-out is a failure only when a count was asked for and missed: 3 changes of 5
        // within 10 s fails, while a time-out without a count ends normally. In JSON mode the
        // summary above is emitted in both cases.
        if (ended == EndReason::Timeout && changes->limit && !changes->full()) {
            std::ostringstream message;
            message << "timed out after " << *command.timeout << " s with " << changes->received
                    << " of " << *changes->limit << " changes";
            return Failure::failed(message.str());
        }
        return done();
    }

private:
    static std::shared_ptr<Subscription> subscribe(const PreparedPath& prepared, Session& session,
                                                   const std::shared_ptr<Changes>& changes) {
        auto report = [&session, changes](const std::string& id,
                                          const Subscription::ValueGetter& getter,
                                          const std::string& change) {
            // Changes past the limit are dropped here, since the loop can only check the count
            // between tasks, not within one.
            if (changes->full())
                return;
            // Counted before the value is read, so a getter that throws still uses up one change.
            ++changes->received;
            auto value = getter ? getter() : nullptr;
            session.remember(value);
            const std::string time = wallClockNow();
            auto& output = session.output();
            if (output.json()) {
                nlohmann::json object{{"command", "monitor"},
                                      {"time", time},
                                      {"identifier", id},
                                      {"value", session.values().json(value)}};
                // The key is left out for a property that is not a list, whose callback passes an
                // empty text.
                if (!change.empty())
                    object["change"] = change;
                output.emit(object);
            } else {
                // Ending with std::endl flushes each line, so a change shows up at once even when
                // the output goes to a pipe.
                output.text() << time << "  " << id << "  "
                              << session.values().text(value).value_or("")
                              << (change.empty() ? "" : "  " + change) << std::endl;
            }
        };
        auto subscription = std::make_shared<Subscription>(prepared.path, prepared.path);
        prepared.attachTo(*subscription);
        subscription->setNonListPropertyCallback(
            [report](std::string id, Subscription::ValueGetter getter) { report(id, getter, ""); });
        // Serves both list callbacks that carry a flag and two integers; the values are printed as
        // they come, for example (true, 2, 1). The mutable object list below passes one integer
        // more and therefore needs its own lambda.
        auto listCallback = [report](std::string id, Subscription::ValueGetter getter, bool a,
                                     int b, int c) {
            report(id, getter,
                   "(" + std::string(a ? "true" : "false") + ", " + std::to_string(b) + ", " +
                       std::to_string(c) + ")");
        };
        subscription->setBasicListPropertyCallback(listCallback);
        subscription->setObjectListPropertyCallback(listCallback);
        subscription->setMutableObjectListPropertyCallback(
            [report](std::string id, Subscription::ValueGetter getter, bool a, int b, int c,
                     int d) {
                report(id, getter,
                       "(" + std::string(a ? "true" : "false") + ", " + std::to_string(b) + ", " +
                           std::to_string(c) + ", " + std::to_string(d) + ")");
            });
        return subscription;
    }

    // Pumps the services queue until the count, the time-out or Ctrl-C. The time-out is bounded
    // by the command line (MonitorLimits), so the deadline cannot overflow.
    static EndReason wait(const Command& command, Session& session, const Changes& changes) {
        InterruptGuard guard;
        auto& factory = session.factory();
        const auto dispatcher = session.unified()->getServicesDispatcher();
        // Stays empty when no time-out was given, and the loop then skips the deadline check.
        std::optional<Clock::time_point> deadline;
        if (command.timeout) {
            // A negative time-out becomes 0, which makes the deadline already due on the first
            // pass.
            const double seconds =
                std::clamp(*command.timeout, 0.0, MonitorLimits::kMaxTimeoutSeconds);
            // Going through a duration of double keeps fractions: 1.5 gives a deadline 1500 ms
            // ahead.
            deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
        }
        for (;;) {
            // The count is checked before the other two, so a last change that arrives just as the
            // deadline passes still ends the monitor as Count.
            if (changes.full())
                return EndReason::Count;
            if (interrupted.load())
                return EndReason::Interrupt;
            // Upper bound of one wait in milliseconds, so that the flag set by Ctrl-C is looked at
            // regularly even when no task arrives.
            long waitMs = 200;
            if (deadline) {
                const auto remaining = *deadline - Clock::now();
                if (remaining <= Clock::duration::zero())
                    return EndReason::Timeout;
                // The cast truncates, so 1 is added: with 0.4 ms left the wait is 1 ms instead of
                // 0, which would spin until the deadline. With 150.7 ms left it is 151, and with 5
                // s left the cap of 200 applies.
                waitMs = static_cast<long>(std::min<std::int64_t>(
                    200,
                    std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count() + 1));
            }
            factory.waitForDispatcherTask(waitMs);
            // Drains what has queued up, but stops as soon as the count is reached and leaves the
            // remaining tasks in the queue.
            while (dispatcher->getQueueSize() > 0 && !changes.full()) {
                // A task that throws is reported as a failure and the loop goes on, so one bad
                // task does not end the monitor.
                try {
                    factory.pumpNextDispatcherTask();
                } catch (...) {
                    session.output().failure("pump", Failure::failed("a services task threw " +
                                                                     describeCurrentException()));
                }
            }
        }
    }
};

}  // namespace

std::unique_ptr<ShellCommand> makeMonitorCommand() {
    return std::make_unique<MonitorCommand>();
}

}  // namespace PlexaShell
