// Collects the warning and error entries the framework logs during one shell operation.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plexalogger.h"

namespace PlexaShell {

// Attaches a plexalogger sink for its lifetime. Between begin() and end() it keeps the warning
// and error entries logged on the thread that called begin() (the shell's dispatcher thread,
// where the framework loads and injects libraries), so that a failed lookup can show why it
// failed: the manifest read, the dlerror text, the factory's refusal.
//
// Thread-safe: the sink may be called from any thread; entries of other threads are ignored.
class LogCollector {
public:
    struct Entry {
        std::string logger;
        std::string level;  // "error" or "warning"
        std::string function;
        std::string message;
    };

    // The message as the shell shows it: the entry's own text, or for an entry without text
    // (the loader logs a single blank when a manifest is no XML document) what it means.
    static std::string shownMessage(const Entry& entry);

    LogCollector();
    ~LogCollector();
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;

    // Starts collecting on the calling thread, dropping what an earlier operation collected.
    void begin();
    // Stops collecting and hands out the entries collected since begin().
    std::vector<Entry> end();

private:
    void onEntry(const plexalogger::LogEntry& entry);

    plexalogger::SinkId sink_ = 0;
    std::mutex mutex_;
    bool active_ = false;
    std::thread::id thread_;
    std::vector<Entry> entries_;
};

}  // namespace PlexaShell
