/// @file
/// NamedNotifiers: property notifiers of one object, made on demand and found by property name.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace PlexaUnified {

class PropertyNotifier;
class PropertyNotifierImpl;

/// The change signals of an object's properties, one per name, so an object needs no notifier-set
/// class of its own:
///
/// ```
///  std::shared_ptr<PropertyNotifier> notifier(std::string_view name) { return
///  notifiers_.get(name); } void setPhone(const std::string& phone) { ...;
///  notifiers_.fire("phone"); }
/// ```
///
/// Reflected properties connect to get(name) (the builder takes the name); a change fires it.
///
/// Thread-safety: get() and fire() are thread-safe; fire() calls the connected callbacks on the
/// calling thread (the dispatcher thread for changes) with no lock held.
class PLEXA_EXPORT NamedNotifiers {
public:
    NamedNotifiers();
    ~NamedNotifiers();
    NamedNotifiers(const NamedNotifiers&) = delete;
    NamedNotifiers& operator=(const NamedNotifiers&) = delete;

    /// The notifier of `name`, made on first request and kept as long as this object.
    std::shared_ptr<PropertyNotifier> get(std::string_view name);
    /// The same, as the implementation that can fire.
    std::shared_ptr<PropertyNotifierImpl> getImpl(std::string_view name);

    /// Fires the notifier of `name` if it was ever asked for; nothing otherwise.
    void fire(std::string_view name);

private:
    std::mutex lock_;
    std::map<std::string, std::shared_ptr<PropertyNotifierImpl>, std::less<>> notifiers_;
};

}  // namespace PlexaUnified
