// `monitor PATH`: print each change of the property a path ends in, until a count of changes,
// a time-out or Ctrl-C.
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>

#include "MonitorLimits.h"
#include "PathOptions.h"
#include "Printer.h"
#include "PropertyWatch.h"
#include "Session.h"
#include "ShellCommand.h"
#include "framework/ServiceFactory.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"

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

// A whole number from 1 to INT_MAX, said in words when it is not.
CLI::Validator countValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::size_t used = 0;
            long long value = 0;
            try {
                value = std::stoll(text, &used);
            } catch (...) {
                used = 0;
            }
            if (used != text.size() || text.empty() || value < MonitorLimits::kMinCount ||
                value > MonitorLimits::kMaxCount)
                return "must be a whole number from " + std::to_string(MonitorLimits::kMinCount) +
                       " to " + std::to_string(MonitorLimits::kMaxCount) + ", not \"" + text + "\"";
            return {};
        },
        "N >= 1");
}

// A finite number of seconds from 0 to the longest monitor time.
CLI::Validator timeoutValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::size_t used = 0;
            double value = 0;
            try {
                value = std::stod(text, &used);
            } catch (...) {
                used = 0;
            }
            if (used != text.size() || text.empty() || !std::isfinite(value) || value < 0 ||
                value > MonitorLimits::kMaxTimeoutSeconds)
                return "must be a number of seconds from 0 to " +
                       std::to_string(static_cast<long long>(MonitorLimits::kMaxTimeoutSeconds)) +
                       ", not \"" + text + "\"";
            return {};
        },
        "SECONDS");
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

class MonitorCommand : public ShellCommand {
public:
    std::string name() const override { return "monitor"; }
    std::string usage() const override {
        return std::string("monitor PATH ") + PathOptions::kParameterSyntax +
               " [--count N] [--timeout SECONDS]";
    }
    Argument firstArgument() const override { return Argument::Path; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(
            "monitor",
            "print each change of the property PATH ends in, until the count, the time-out or "
            "Ctrl-C");
        options_.declarePath(*command, "SERVICE/.../property");
        options_.declareParameters(*command);
        command->add_option("--count", count_, "stop after N changes (N >= 1)")
            ->check(countValidator());
        command->add_option("--timeout", timeout_, "stop after SECONDS (0 to 1000000)")
            ->check(timeoutValidator());
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        auto prepared = session.prepare(options_.path, options_.parameters);
        if (!prepared)
            return prepared.failure();
        if (prepared->startsAtObject())
            return Failure::badInput(
                "a monitored path starts at a service, not at a business object");
        auto watch = PropertyWatch::start("monitor", *prepared, session, printer, count_);
        if (!watch)
            return watch.failure();

        const EndReason ended = wait(session, printer, **watch);
        const int received = (*watch)->received();
        const bool full = (*watch)->full();
        watch->reset();  // disconnects

        if (printer.json())
            printer.emit({{"command", "monitor"},
                          {"path", prepared->path},
                          {"changes", received},
                          {"ended", toString(ended)}});
        if (ended == EndReason::Timeout && count_ && !full) {
            std::ostringstream message;
            message << "timed out after " << *timeout_ << " s with " << received << " of "
                    << *count_ << " changes";
            return Failure::failed(message.str());
        }
        return done();
    }

private:
    // Pumps the services queue until the count, the time-out or Ctrl-C. The time-out is bounded
    // by the command line (MonitorLimits), so the deadline cannot overflow.
    EndReason wait(Session& session, Printer& printer, const PropertyWatch& watch) const {
        InterruptGuard guard;
        auto& factory = session.factory();
        const auto dispatcher = session.unified()->getServicesDispatcher();
        std::optional<Clock::time_point> deadline;
        if (timeout_) {
            const double seconds = std::clamp(*timeout_, 0.0, MonitorLimits::kMaxTimeoutSeconds);
            deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
        }
        for (;;) {
            if (watch.full())
                return EndReason::Count;
            if (interrupted.load())
                return EndReason::Interrupt;
            long waitMs = 200;
            if (deadline) {
                const auto remaining = *deadline - Clock::now();
                if (remaining <= Clock::duration::zero())
                    return EndReason::Timeout;
                waitMs = static_cast<long>(std::min<std::int64_t>(
                    200,
                    std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count() + 1));
            }
            factory.waitForDispatcherTask(waitMs);
            while (dispatcher->getQueueSize() > 0 && !watch.full()) {
                if (auto failure = session.pumpOne())
                    printer.failure("pump", *failure);
            }
        }
    }

    PathOptions options_;
    std::optional<int> count_;
    std::optional<double> timeout_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeMonitorCommand() {
    return std::make_unique<MonitorCommand>();
}

}  // namespace PlexaShell
