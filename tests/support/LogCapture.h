// Test helper: records the log entries of the process while it lives.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plexalogger.h"

namespace plexatest {

// Attaches a sink on construction and detaches it on destruction. Optionally raises the level
// of named loggers for its lifetime and restores the previous levels afterwards.
// Thread-safe: entries may arrive from any thread.
class LogCapture {
public:
    explicit LogCapture(std::vector<std::pair<std::string, PlexaLogLevel>> levels = {})
        : levels_(std::move(levels)) {
        for (auto& [name, level] : levels_) {
            PlexaLogLevel previous = plexalogger::getLevel(name);
            plexalogger::setLevel(name, level);
            level = previous;
        }
        id_ = plexalogger::addSink([this](const plexalogger::LogEntry& entry) {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back(entry);
        });
    }
    ~LogCapture() {
        plexalogger::removeSink(id_);
        for (const auto& [name, level] : levels_)
            plexalogger::setLevel(name, level);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<plexalogger::LogEntry> entries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    // Entries of one logger, in the order recorded.
    std::vector<plexalogger::LogEntry> entries(const std::string& logger) const {
        std::vector<plexalogger::LogEntry> out;
        for (auto& e : entries())
            if (e.logger == logger)
                out.push_back(e);
        return out;
    }
    // Messages of one logger (all of them when `logger` is empty).
    std::vector<std::string> messages(const std::string& logger = {}) const {
        std::vector<std::string> out;
        for (auto& e : entries())
            if (logger.empty() || e.logger == logger)
                out.push_back(e.message);
        return out;
    }
    // Number of entries whose message equals `message` exactly.
    size_t count(const std::string& message) const {
        auto all = messages();
        return static_cast<size_t>(std::count(all.begin(), all.end(), message));
    }
    // Number of entries whose message contains `fragment`.
    size_t countContaining(const std::string& fragment) const {
        size_t n = 0;
        for (auto& m : messages())
            if (m.find(fragment) != std::string::npos)
                ++n;
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

private:
    std::vector<std::pair<std::string, PlexaLogLevel>> levels_;
    plexalogger::SinkId id_{};
    mutable std::mutex mutex_;
    std::vector<plexalogger::LogEntry> entries_;
};

}  // namespace plexatest
