// InterpreterResult: the outcome of an interpreter operation, a result or an error message.
#pragma once

#include <string>
#include <utility>

#include "foundation/Export.h"

namespace PlexaUnified {

// Holds what an interpreter operation produced: on success the result and an empty message, on
// failure an empty result and a fixed English message telling what went wrong. The interpreter
// hands results out as std::shared_ptr<InterpreterResult<T>>.
// Not thread-safe; immutable once built, so it may be read from several threads.
template <typename T>
class PLEXA_EXPORT InterpreterResult {
public:
    // A success holding `result`.
    explicit InterpreterResult(T result) : result_(std::move(result)), success_(true) {}

    // A failure holding `result` (the interpreter always passes an empty one) and the message.
    InterpreterResult(T result, const std::string& errorMessage)
        : result_(std::move(result)), success_(false), errorMessage_(errorMessage) {}

    // Copyable and movable.
    InterpreterResult(const InterpreterResult&) = default;
    InterpreterResult(InterpreterResult&&) = default;
    InterpreterResult& operator=(const InterpreterResult&) = default;
    InterpreterResult& operator=(InterpreterResult&&) = default;
    ~InterpreterResult() = default;

    // Whether the operation succeeded.
    [[nodiscard]] bool isSuccess() const { return success_; }

    // A copy of the result (an empty handle on failure).
    [[nodiscard]] T getResult() const { return result_; }

    // A copy of the message; empty on success.
    [[nodiscard]] std::string getErrorMessage() const { return errorMessage_; }

private:
    T result_;
    bool success_;
    std::string errorMessage_;
};

}  // namespace PlexaUnified
