/// @file
/// InterpreterResult: the outcome of an interpreter operation, a result or a typed error.
#pragma once

#include <string>
#include <utility>

#include "foundation/Export.h"
#include "interpreter/InterpreterErrorKind.h"

namespace PlexaUnified {

/// Holds what an interpreter operation produced: on success the result and an empty message, on
/// failure an empty result, a fixed English message telling what went wrong and the kind of the
/// failure (InterpreterErrorKind), on which hosts branch. The interpreter hands results out as
/// std::shared_ptr\<InterpreterResult\<T>>.
/// Not thread-safe; immutable once built, so it may be read from several threads.
template <typename T>
class PLEXA_EXPORT InterpreterResult {
public:
    /// A success holding `result`.
    explicit InterpreterResult(T result) : result_(std::move(result)), success_(true) {}

    /// A failure holding `result` (the interpreter always passes an empty one) and the message;
    /// its kind is Unspecified.
    InterpreterResult(T result, const std::string& errorMessage)
        : result_(std::move(result)),
          success_(false),
          errorMessage_(errorMessage),
          errorKind_(InterpreterErrorKind::Unspecified) {}

    /// A failure of the given kind (None is taken as Unspecified: a failure always has a kind).
    InterpreterResult(T result, const std::string& errorMessage, InterpreterErrorKind kind)
        : result_(std::move(result)),
          success_(false),
          errorMessage_(errorMessage),
          errorKind_(kind == InterpreterErrorKind::None ? InterpreterErrorKind::Unspecified
                                                        : kind) {}

    /// Copyable and movable.
    ///@{
    InterpreterResult(const InterpreterResult&) = default;
    InterpreterResult(InterpreterResult&&) = default;
    InterpreterResult& operator=(const InterpreterResult&) = default;
    InterpreterResult& operator=(InterpreterResult&&) = default;
    ~InterpreterResult() = default;
    ///@}

    /// Whether the operation succeeded.
    [[nodiscard]] bool isSuccess() const { return success_; }

    /// A copy of the result (an empty handle on failure).
    [[nodiscard]] T getResult() const { return result_; }

    /// A copy of the message; empty on success.
    [[nodiscard]] std::string getErrorMessage() const { return errorMessage_; }

    /// What went wrong; None on success.
    [[nodiscard]] InterpreterErrorKind getErrorKind() const { return errorKind_; }

private:
    T result_;
    bool success_;
    std::string errorMessage_;
    InterpreterErrorKind errorKind_ = InterpreterErrorKind::None;
};

}  // namespace PlexaUnified
