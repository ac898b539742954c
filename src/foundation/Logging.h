/// @file
/// Helpers for writing log entries through plexalogger.
///
/// Each entry is composed in a std::ostringstream from the stream expression given. Error,
/// warning and information entries are always composed; debug and trace entries are composed
/// only after the logger said that level is enabled, so a disabled entry costs one atomic read.
///
/// ```
///  PLEXA_LOG_INFO(logger(), kFile, "PlexaUnified::LibraryLoader::LoadLib",
///                 "Commencing Loading Services Library " << record->path);
/// ```
#pragma once

#include <sstream>
#include <string>

#include "plexalogger.h"

/// Composes `expr` (a stream expression) and writes it to `logger` at `level`, with the source
/// file,
/// the current line and the function name.
#define PLEXA_LOG_AT(logger, level, file, function, expr)                                   \
    do {                                                                                    \
        std::ostringstream plexa_log_stream_;                                               \
        plexa_log_stream_ << expr;                                                          \
        PlexaLog((logger), (level), (file), __LINE__, (function), plexa_log_stream_.str()); \
    } while (0)

/// Error, warning and information entries: always composed.
///@{
#define PLEXA_LOG_ERROR(logger, file, function, expr) \
    PLEXA_LOG_AT(logger, PLEXA_LOG_LEVEL_ERROR, file, function, expr)
#define PLEXA_LOG_WARNING(logger, file, function, expr) \
    PLEXA_LOG_AT(logger, PLEXA_LOG_LEVEL_WARNING, file, function, expr)
#define PLEXA_LOG_INFO(logger, file, function, expr) \
    PLEXA_LOG_AT(logger, PLEXA_LOG_LEVEL_INFO, file, function, expr)
///@}

/// A debug entry, composed only when the logger has debug enabled.
#define PLEXA_LOG_DEBUG(logger, file, function, expr)                                     \
    do {                                                                                  \
        PlexaLogger* plexa_log_logger_ = (logger);                                        \
        if (PlexaLog_isDebugEnabled(plexa_log_logger_))                                   \
            PLEXA_LOG_AT(plexa_log_logger_, PLEXA_LOG_LEVEL_DEBUG, file, function, expr); \
    } while (0)

/// A trace entry, composed only when the logger has trace enabled.
#define PLEXA_LOG_TRACE(logger, file, function, expr)                                     \
    do {                                                                                  \
        PlexaLogger* plexa_log_logger_ = (logger);                                        \
        if (PlexaLog_isTraceEnabled(plexa_log_logger_))                                   \
            PLEXA_LOG_AT(plexa_log_logger_, PLEXA_LOG_LEVEL_TRACE, file, function, expr); \
    } while (0)
