/// @file
/// Request: an execution path of names joined by "/" plus typed parameters attached per method
/// name.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

class FormalParameter;
class ParametersCollection;
namespace detail {
class StepCache;
}

/// Tells the interpreter what to call. The first piece of the path names where execution starts
/// (a service name, or "UnifiedBusinessObject" for an object found by the GUID attached to that
/// name); every further piece is one step applied to what the previous step returned. The path
/// never carries parameters: they are attached by method name, and every occurrence of a name in
/// the path receives the same collection.
///
/// ```
///  auto request = std::make_shared<Request>("Calls/getActiveCall/Duration");
///  request->addParameterToMethod("getActiveCall", parameter);
///  auto result = interpreter.execute(request);
/// ```
///
/// A request is consumed while it executes: the interpreter takes its names off the front. A host
/// that runs one request many times builds it once and executes a copy each time: a request and
/// its copies remember which methods their steps' names found, so copies after the first skip
/// that lookup (whether a method accepts the parameters is asked on every execution).
/// Names are compared byte for byte. Nothing here throws, logs or reports.
/// Not thread-safe: one thread builds it and hands it to the interpreter.
class PLEXA_EXPORT Request {
public:
    /// Splits the path at every "/" (no escaping, no trimming); the last piece becomes the last
    /// method. Any text gives at least one piece.
    explicit Request(std::string executionPath);

    /// Copies share their parameter collections and remembered lookups with the source (the
    /// source's first copy makes the lookups; copying one request on several threads at once is
    /// safe, as reading it is).
    ///@{
    Request(const Request& other);
    Request& operator=(const Request& other);
    ///@}
    /// Moving leaves the source with empty texts, no names, no collections and nothing remembered.
    ///@{
    Request(Request&& other) noexcept;
    Request& operator=(Request&& other) noexcept;
    ~Request();
    ///@}

    /// Appends the parameter to the collection of `methodName`, creating the collection on first
    /// use. An empty handle is ignored.
    void addParameterToMethod(std::string methodName, std::shared_ptr<FormalParameter> parameter);

    /// Stores `parameters` (shared, not copied) for `methodName` when that name has no collection
    /// yet; otherwise the stored one stays and the new one is dropped. An empty handle is ignored.
    void addParameterCollectionToMethod(std::string methodName,
                                        std::shared_ptr<ParametersCollection> parameters);

    /// The path as given to the constructor.
    std::string getExecutionPath();

    /// The last piece of the path, fixed at construction.
    std::string getLastMethod();

    /// The names not yet taken, in path order.
    std::vector<std::string> getMethodNames();

    /// Takes the first remaining name off the list and returns it; the empty text when none remain.
    std::string getNextMethod();

    /// The collection stored under exactly `methodName` (shared with the request), or an empty
    /// handle.
    std::shared_ptr<ParametersCollection> getParameterCollectionByMethod(std::string methodName);

private:
    friend class Interpreter;

    /// The collection stored under exactly `methodName`, or an empty handle; no copy of the name or
    /// of the handle. Valid while the request is neither changed nor destroyed.
    [[nodiscard]] const std::shared_ptr<ParametersCollection>& parametersOf(
        const std::string& methodName) const;

    /// Takes the first remaining name as `getNextMethod` does, but hands it out in place: nullptr
    /// when none remain. Valid while the request is neither changed nor destroyed.
    [[nodiscard]] const std::string* takeNextName() noexcept;

    /// How many names have been taken: the position in the path of the name taken last, plus one.
    [[nodiscard]] std::size_t takenCount() const noexcept { return nextMethod_; }

    /// The lookups remembered for this request and its copies; nullptr before the first copy and
    /// after a move.
    [[nodiscard]] detail::StepCache* stepCache() const noexcept {
        return steps_.load(std::memory_order_acquire);
    }

    std::string executionPath_;
    std::string lastMethod_;
    /// The pieces of the path; those before `nextMethod_` have been taken.
    std::vector<std::string> methodNames_;
    std::size_t nextMethod_ = 0;
    std::map<std::string, std::shared_ptr<ParametersCollection>> parameterCollections_;
    /// One reference to the lookups shared with copies, or nullptr: made by the first copy (a
    /// request that is never copied has none), published with one atomic exchange.
    mutable std::atomic<detail::StepCache*> steps_{nullptr};
};

// The operations the interpreter calls for every step are defined here so that they inline.

inline std::string Request::getNextMethod() {
    if (nextMethod_ >= methodNames_.size()) {
        return std::string();
    }
    // A taken name is never read again, so it can be moved out.
    return std::move(methodNames_[nextMethod_++]);
}

inline std::shared_ptr<ParametersCollection> Request::getParameterCollectionByMethod(
    std::string methodName) {
    auto found = parameterCollections_.find(methodName);
    if (found == parameterCollections_.end()) {
        return nullptr;
    }
    return found->second;
}

inline const std::string* Request::takeNextName() noexcept {
    // A taken name stays in the list (getMethodNames lists only those not yet taken).
    return nextMethod_ < methodNames_.size() ? &methodNames_[nextMethod_++] : nullptr;
}

inline const std::shared_ptr<ParametersCollection>& Request::parametersOf(
    const std::string& methodName) const {
    static const std::shared_ptr<ParametersCollection> none;
    auto found = parameterCollections_.find(methodName);
    return found == parameterCollections_.end() ? none : found->second;
}

}  // namespace PlexaUnified
