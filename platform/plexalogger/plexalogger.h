/// @file
/// plexalogger: the logging library the framework and its plug-ins write through.
///
/// Four entry points form the framework's contract (PlexaLogger_getLogger, PlexaLog and the two
/// level tests); the plexalogger namespace adds what hosts and tests need: levels per logger
/// set at run time or from the environment, and sinks that receive every recorded entry.
///
/// Configuration from the environment, read once when the library is first used:
/// ```
///  PLEXA_LOG       level spec, e.g. "info,services-dispatcher=debug" (default level: info).
///                  Levels: off, error, warning (warn), info, debug, trace.
///  PLEXA_LOG_FILE  append entries to this file instead of writing them to stderr (stderr is used
///                  when the file cannot be opened).
/// ```
/// Each output line holds the time, level, logger name, kernel thread id, file:line, function and
/// the message: "2026-12-22 16:20:59.123456 info    [library-loader] [4711] src/x:12 f - text".
///
/// Thread-safety: every function is thread-safe. PlexaLog never throws.
#pragma once

#include <functional>
#include <string>

/// Export macro of the plexalogger library.
#define PLEXALOGGER_EXPORT __attribute__((visibility("default")))

/// Opaque handle of a named logger. Handles live for the whole process and are never released.
struct PlexaLogger;

/// Levels as the framework passes them. Lower values are more severe.
enum PlexaLogLevel : int {
    PLEXA_LOG_LEVEL_OFF = 0,
    PLEXA_LOG_LEVEL_FATAL = 1,
    PLEXA_LOG_LEVEL_ERROR = 2,
    PLEXA_LOG_LEVEL_WARNING = 3,
    PLEXA_LOG_LEVEL_INFO = 4,
    PLEXA_LOG_LEVEL_DEBUG = 5,
    PLEXA_LOG_LEVEL_TRACE = 6,
};

/// Returns the logger of that name, creating it on first use. Never returns null.
PLEXALOGGER_EXPORT PlexaLogger* PlexaLogger_getLogger(const char* name);

/// Records one entry if `level` is enabled for `logger`: written to the output and handed to
/// every attached sink. Never throws, whatever a sink does.
PLEXALOGGER_EXPORT void PlexaLog(PlexaLogger* logger, PlexaLogLevel level, const char* file,
                                 int line, const char* function, const std::string& message);

/// Nonzero when debug (trace) entries of `logger` are recorded. A single atomic read.
///@{
PLEXALOGGER_EXPORT int PlexaLog_isDebugEnabled(PlexaLogger* logger);
PLEXALOGGER_EXPORT int PlexaLog_isTraceEnabled(PlexaLogger* logger);
///@}

namespace plexalogger {

/// One recorded entry as a sink sees it.
struct LogEntry {
    /// The name of the logger the entry was written to.
    std::string logger;
    /// The entry's level.
    PlexaLogLevel level;
    /// The source file the writer gave.
    std::string file;
    /// The line the writer gave.
    int line;
    /// The qualified function name the writer gave.
    std::string function;
    /// The composed text of the entry.
    std::string message;
};

/// A receiver of recorded entries (see addSink).
using Sink = std::function<void(const LogEntry&)>;
/// The id addSink returns, for removeSink.
using SinkId = unsigned long long;

/// Attaches a sink that receives every entry that passes its logger's level, on the logging
/// thread. A sink that throws is ignored for that entry. Returns an id for removeSink.
PLEXALOGGER_EXPORT SinkId addSink(Sink sink);

/// Detaches a sink. When it returns, the sink is neither running nor called again.
PLEXALOGGER_EXPORT void removeSink(SinkId id);

/// Sets the level of one logger (existing or future). Takes effect at once on every thread.
PLEXALOGGER_EXPORT void setLevel(const std::string& logger, PlexaLogLevel level);

/// The level in force for a logger.
PLEXALOGGER_EXPORT PlexaLogLevel getLevel(const std::string& logger);

/// Applies a level spec as PLEXA_LOG takes it ("warning,unified-factory=debug"). The bare
/// level is the default for loggers not named (info when the text names none). Replaces every level
/// set before, also those set by setLevel. Returns false (changing nothing) on a malformed text.
PLEXALOGGER_EXPORT bool configure(const std::string& spec);

/// Enables or disables the library's own output (stderr or PLEXA_LOG_FILE); sinks are unaffected.
PLEXALOGGER_EXPORT void setConsoleOutput(bool enabled);

}  // namespace plexalogger
