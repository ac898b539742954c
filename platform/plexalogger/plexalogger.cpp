// plexalogger: loggers with per-logger levels, spdlog output and attachable sinks.
#include "plexalogger.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

// A named logger. Its level is the only state read on the hot path.
struct PlexaLogger {
    PlexaLogger(std::string loggerName, int initialLevel)
        : name(std::move(loggerName)), level(initialLevel) {}

    const std::string name;
    // Read with relaxed ordering on each call, since no other data is published through it.
    // Writers hold State's mutex.
    std::atomic<int> level;
    // Set by State::getLogger before the logger is entered in the map and not replaced afterwards,
    // so PlexaLog reads it without a lock.
    std::shared_ptr<spdlog::logger> output;
};

namespace plexalogger {
namespace {

// The level is padded to seven characters but not cut: "info" gains three spaces, while "critical"
// runs one over.
constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%f %-7l [%n] [%t] %g:%# %! - %v";

// One attached sink. `active` counts the calls in progress, so that removeSink can wait for them.
struct SinkRecord {
    SinkId id;
    Sink fn;
    // Works as a pair with `removed`: a caller raises `active` and then reads `removed`, while
    // removeSink sets `removed` and then reads `active`. With the default sequentially consistent
    // order at least one side sees the other, so neither order may be swapped or relaxed.
    std::atomic<int> active{0};
    std::atomic<bool> removed{false};
};

using SinkList = std::vector<std::shared_ptr<SinkRecord>>;

// Sinks being called on this thread (innermost last), so that a sink may remove itself.
thread_local std::vector<const SinkRecord*> t_runningSinks;

struct LevelSpec {
    int defaultLevel = PLEXA_LOG_LEVEL_INFO;
    std::map<std::string, int> overrides;
};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which bytes above 127 can be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Accepts words in any case with blanks around them, or one digit equal to the PlexaLogLevel
// value, so " Debug " and "5" both give PLEXA_LOG_LEVEL_DEBUG. Other text, the empty one included,
// gives nullopt.
std::optional<int> parseLevel(std::string_view text) {
    const std::string word = lower(trim(text));
    if (word == "off" || word == "none" || word == "0")
        return PLEXA_LOG_LEVEL_OFF;
    if (word == "fatal" || word == "critical" || word == "1")
        return PLEXA_LOG_LEVEL_FATAL;
    if (word == "error" || word == "err" || word == "2")
        return PLEXA_LOG_LEVEL_ERROR;
    if (word == "warning" || word == "warn" || word == "3")
        return PLEXA_LOG_LEVEL_WARNING;
    if (word == "info" || word == "information" || word == "4")
        return PLEXA_LOG_LEVEL_INFO;
    if (word == "debug" || word == "5")
        return PLEXA_LOG_LEVEL_DEBUG;
    if (word == "trace" || word == "6")
        return PLEXA_LOG_LEVEL_TRACE;
    return std::nullopt;
}

// Cuts the text at commas and lets later items win over earlier ones.
// "info,services-dispatcher=debug" sets defaultLevel to 4, then overrides["services-dispatcher"]
// to 5. Blank items are skipped, so an empty text gives the defaults; a single bad item rejects
// the whole text.
std::optional<LevelSpec> parseSpec(const std::string& spec) {
    LevelSpec result;
    std::string_view rest(spec);
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view item = trim(rest.substr(0, comma));
        if (!item.empty()) {
            const size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                auto level = parseLevel(item);
                if (!level)
                    return std::nullopt;
                result.defaultLevel = *level;
            } else {
                const std::string_view name = trim(item.substr(0, eq));
                // Everything after the first "=" is the level text, so "a=b=debug" is refused
                // because "b=debug" is no level.
                auto level = parseLevel(item.substr(eq + 1));
                if (name.empty() || !level)
                    return std::nullopt;
                result.overrides[std::string(name)] = *level;
            }
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

// The two scales run in opposite directions, spdlog's values growing with severity, so a cast
// would not do. PLEXA_LOG_LEVEL_OFF has no case here because PlexaLog returns before converting
// it.
spdlog::level::level_enum toSpdlog(int level) {
    switch (level) {
        case PLEXA_LOG_LEVEL_FATAL:
            return spdlog::level::critical;
        case PLEXA_LOG_LEVEL_ERROR:
            return spdlog::level::err;
        case PLEXA_LOG_LEVEL_WARNING:
            return spdlog::level::warn;
        case PLEXA_LOG_LEVEL_INFO:
            return spdlog::level::info;
        case PLEXA_LOG_LEVEL_DEBUG:
            return spdlog::level::debug;
        default:
            return spdlog::level::trace;
    }
}

// Process-wide state. Created on first use and never destroyed, so that loggers stay usable
// from static destructors of any library.
class State {
public:
    State() {
        // A malformed spec is dropped as a whole and the built-in defaults stay.
        if (const char* spec = std::getenv("PLEXA_LOG")) {
            if (auto parsed = parseSpec(spec))
                spec_ = std::move(*parsed);
        }
        if (const char* file = std::getenv("PLEXA_LOG_FILE"); file && *file) {
            try {
                outputSink_ = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, false);
                // Reached only when the file opened, since the sink's constructor throws
                // otherwise; stderr then takes over below.
                flushEveryEntry_ = true;
            } catch (...) {
                outputSink_.reset();
            }
        }
        if (!outputSink_)
            outputSink_ = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        outputSink_->set_pattern(kPattern);
    }

    // Lookup and insertion share one lock, so threads asking for the same new name get the same
    // pointer.
    PlexaLogger* getLogger(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = loggers_.find(name);
        if (it != loggers_.end())
            return it->second;
        auto* logger = new PlexaLogger(name, levelFor(name));
        logger->output = std::make_shared<spdlog::logger>(name, outputSink_);
        // The spdlog logger starts at info and would drop debug and trace entries. Opening it
        // fully leaves the level test in PlexaLog as the only filter.
        logger->output->set_level(spdlog::level::trace);
        if (flushEveryEntry_)
            logger->output->flush_on(spdlog::level::trace);
        loggers_.emplace(name, logger);
        return logger;
    }

    void setLevel(const std::string& name, int level) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored even when no such logger exists yet; getLogger picks it up through levelFor when
        // the logger is created.
        spec_.overrides[name] = level;
        auto it = loggers_.find(name);
        if (it != loggers_.end())
            it->second->level.store(level, std::memory_order_relaxed);
    }

    int getLevel(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        return levelFor(name);
    }

    void applySpec(LevelSpec spec) {
        std::lock_guard<std::mutex> lock(mutex_);
        spec_ = std::move(spec);
        // Visits every logger, not just those named, because one whose override is gone must fall
        // back to the new default.
        for (auto& [name, logger] : loggers_)
            logger->level.store(levelFor(name), std::memory_order_relaxed);
    }

    // Hands out a snapshot. A published list is never modified, so callSinks walks it without the
    // lock, and a sink may itself log, add or remove sinks without deadlock.
    std::shared_ptr<const SinkList> sinks() {
        std::lock_guard<std::mutex> lock(sinkMutex_);
        return sinks_;
    }

    SinkId addSink(Sink sink) {
        auto record = std::make_shared<SinkRecord>();
        record->fn = std::move(sink);
        std::lock_guard<std::mutex> lock(sinkMutex_);
        record->id = ++lastSinkId_;
        // Changes go into a copy that then replaces the list, leaving running iterations
        // undisturbed.
        auto next = std::make_shared<SinkList>(*sinks_);
        next->push_back(record);
        sinks_ = std::move(next);
        return record->id;
    }

    // Unlinks the record, flags it, then blocks until calls on other threads end. The caller must
    // not hold a lock that the sink needs, or neither can proceed. An unknown id changes nothing.
    void removeSink(SinkId id) {
        std::shared_ptr<SinkRecord> record;
        {
            std::lock_guard<std::mutex> lock(sinkMutex_);
            auto next = std::make_shared<SinkList>(*sinks_);
            auto it = std::find_if(next->begin(), next->end(),
                                   [id](const auto& r) { return r->id == id; });
            if (it == next->end())
                return;
            record = *it;
            next->erase(it);
            sinks_ = std::move(next);
        }
        // Snapshots taken earlier still contain the record; this flag makes callSinks skip it
        // there. It must be set before `active` is read.
        record->removed.store(true);
        // Calls of this sink on the current thread (a sink removing itself) cannot be waited for.
        const int own = static_cast<int>(
            std::count(t_runningSinks.begin(), t_runningSinks.end(), record.get()));
        // With three calls active and one of them on this thread, the loop sleeps until the count
        // falls to 1. Waiting for 0 would hang a sink that removes itself.
        for (int active = record->active.load(); active > own; active = record->active.load()) {
            record->active.wait(active);
        }
    }

    std::atomic<bool> consoleOutput{true};

private:
    int levelFor(const std::string& name) const {
        auto it = spec_.overrides.find(name);
        return it != spec_.overrides.end() ? it->second : spec_.defaultLevel;
    }

    std::mutex mutex_;
    LevelSpec spec_;
    std::map<std::string, PlexaLogger*> loggers_;
    spdlog::sink_ptr outputSink_;
    bool flushEveryEntry_ = false;

    std::mutex sinkMutex_;
    // Starts as an empty list rather than null, as addSink, removeSink and callSinks dereference
    // it unchecked.
    std::shared_ptr<const SinkList> sinks_ = std::make_shared<SinkList>();
    SinkId lastSinkId_ = 0;
};

State& state() {
    static State* instance = new State();
    return *instance;
}

void callSinks(const PlexaLogger& logger, PlexaLogLevel level, const char* file, int line,
               const char* function, const std::string& message) {
    const auto sinks = state().sinks();
    // Returns before the entry's strings are copied, keeping logging without sinks cheap.
    if (sinks->empty())
        return;
    const LogEntry entry{logger.name, level, file ? file : "", line, function ? function : "",
                         message};
    for (const auto& record : *sinks) {
        // Marks the call as active for removeSink, and releases it on every way out.
        struct ActiveCall {
            SinkRecord& record;
            explicit ActiveCall(SinkRecord& r) : record(r) { record.active.fetch_add(1); }
            ~ActiveCall() {
                record.active.fetch_sub(1);
                record.active.notify_all();
            }
        } call(*record);
        // Must follow the increment in ActiveCall: tested earlier, a removal could finish between
        // the test and the call.
        if (record->removed.load())
            continue;
        try {
            t_runningSinks.push_back(record.get());
            record->fn(entry);
        } catch (...) {
            // A failing sink loses this entry only; logging never fails its caller.
        }
        // Runs after a throwing sink too, so the thread's stack does not keep an entry for a call
        // that has ended.
        if (!t_runningSinks.empty() && t_runningSinks.back() == record.get())
            t_runningSinks.pop_back();
    }
}

}  // namespace

SinkId addSink(Sink sink) {
    return state().addSink(std::move(sink));
}

void removeSink(SinkId id) {
    state().removeSink(id);
}

void setLevel(const std::string& logger, PlexaLogLevel level) {
    state().setLevel(logger, level);
}

PlexaLogLevel getLevel(const std::string& logger) {
    return static_cast<PlexaLogLevel>(state().getLevel(logger));
}

bool configure(const std::string& spec) {
    auto parsed = parseSpec(spec);
    // Parsing finishes before any state is touched, so a refused text leaves all levels as they
    // were.
    if (!parsed)
        return false;
    state().applySpec(std::move(*parsed));
    return true;
}

void setConsoleOutput(bool enabled) {
    state().consoleOutput.store(enabled, std::memory_order_relaxed);
}

}  // namespace plexalogger

PlexaLogger* PlexaLogger_getLogger(const char* name) {
    // A null name shares the logger of the empty name.
    return plexalogger::state().getLogger(name ? name : "");
}

void PlexaLog(PlexaLogger* logger, PlexaLogLevel level, const char* file, int line,
              const char* function, const std::string& message) {
    // Higher numbers are more verbose: at INFO (4) a DEBUG entry (5) is dropped and an ERROR (2)
    // passes. A logger set to OFF (0) drops everything, as the lowest recordable level is 1.
    if (logger == nullptr || level <= PLEXA_LOG_LEVEL_OFF ||
        level > logger->level.load(std::memory_order_relaxed))
        return;
    try {
        if (plexalogger::state().consoleOutput.load(std::memory_order_relaxed)) {
            // Passing the message as a string view logs it verbatim, so braces in it are not taken
            // as format fields.
            const spdlog::source_loc where{file ? file : "", line, function ? function : ""};
            logger->output->log(where, plexalogger::toSpdlog(level),
                                spdlog::string_view_t(message));
        }
    } catch (...) {
        // Output failures are not the caller's concern.
    }
    // Kept apart from the output's try block so that a failed write still lets the sinks have the
    // entry. It also catches a failure while the entry is being built.
    try {
        plexalogger::callSinks(*logger, level, file, line, function, message);
    } catch (...) {
    }
}

// Looks at the level alone, so it stays 1 with console output off, when sinks may still want the
// entry. A null logger gives 0.
int PlexaLog_isDebugEnabled(PlexaLogger* logger) {
    return logger != nullptr &&
                   logger->level.load(std::memory_order_relaxed) >= PLEXA_LOG_LEVEL_DEBUG
               ? 1
               : 0;
}

int PlexaLog_isTraceEnabled(PlexaLogger* logger) {
    return logger != nullptr &&
                   logger->level.load(std::memory_order_relaxed) >= PLEXA_LOG_LEVEL_TRACE
               ? 1
               : 0;
}
