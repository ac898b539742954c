/// @file
/// Guarded: one value with its own lock, shared by an object's setter and its getters.
#pragma once

#include <mutex>
#include <utility>

namespace PlexaUnified {

/// A field that a setter changes on the dispatcher thread while getters read it on any thread
/// (hosts read properties from their own threads). Every read is a copy taken under the lock, so
/// a getter written as `return title_.get();` is safe wherever it runs:
///
/// ```
///  PlexaUnified::Guarded<std::string> title_{"untitled"};
///  std::string getTitle() const { return title_.get(); }
///  void setTitle(const std::string& title) { change(title_, title, "title"); }  // the base's
/// ```
///
/// Thread-safe. Not copyable. `V` must be copyable and equality-comparable.
template <class V>
class Guarded {
public:
    /// A value-initialised value.
    Guarded() = default;
    /// Holds `value`.
    explicit Guarded(V value) : value_(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    /// A copy of the value.
    V get() const {
        std::lock_guard<std::mutex> lock(lock_);
        return value_;
    }

    /// Stores `value`; true when it differs from the value before (false stores nothing).
    bool set(const V& value) {
        std::lock_guard<std::mutex> lock(lock_);
        if (value_ == value)
            return false;
        value_ = value;
        return true;
    }

private:
    mutable std::mutex lock_;
    V value_{};
};

}  // namespace PlexaUnified
