// Collects the warning and error entries the framework logs during one shell operation.
#include "LogCollector.h"

#include <utility>

namespace PlexaShell {

std::string LogCollector::shownMessage(const Entry& entry) {
    // Only blanks and tabs count as no text here, so an empty message also falls through to the
    // explanations below.
    if (entry.message.find_first_not_of(" \t") != std::string::npos)
        return entry.message;
    if (entry.function.find("LibraryManifest") != std::string::npos)
        return "(an entry without text: a library manifest could not be read as an XML document)";
    return "(an entry without text)";
}

LogCollector::LogCollector() {
    // The sink captures this object's address, so it must be removed before the object goes away,
    // which the destructor does.
    sink_ = plexalogger::addSink([this](const plexalogger::LogEntry& entry) { onEntry(entry); });
}

LogCollector::~LogCollector() {
    plexalogger::removeSink(sink_);
}

void LogCollector::begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    // Set under the same lock that onEntry() takes, since another thread may be logging at this
    // moment.
    thread_ = std::this_thread::get_id();
    active_ = true;
}

std::vector<LogCollector::Entry> LogCollector::end() {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
    // The exchange leaves the list empty, so a second end() without a begin() returns nothing.
    return std::exchange(entries_, {});
}

void LogCollector::onEntry(const plexalogger::LogEntry& entry) {
    // Filtered before the lock is taken, so entries of no interest never wait on the mutex.
    if (entry.level > PLEXA_LOG_LEVEL_WARNING || entry.level == PLEXA_LOG_LEVEL_OFF)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!active_ || std::this_thread::get_id() != thread_)
        return;
    entries_.push_back({entry.logger, entry.level == PLEXA_LOG_LEVEL_WARNING ? "warning" : "error",
                        entry.function, entry.message});
}

}  // namespace PlexaShell
