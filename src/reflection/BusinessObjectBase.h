/// @file
/// BusinessObjectBase: what every business object a plug-in hands out repeats, with its reflected
/// name as its interface name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/Guarded.h"
#include "framework/NamedNotifiers.h"
#include "framework/NotifierDeclarations.h"
#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "reflection/ReflectedName.h"

namespace PlexaUnified {

class PropertyNotifier;
class UnifiedFactory;

/// The base of a plug-in's own business object `T` (the class itself: `class Note : public
/// BusinessObjectBase<Note>`). It answers getInterfaceName() (and so toString()) with T's
/// reflected name, the one place the object's type is named, so the reflector reflect\<T>()
/// registers is the one requests find. It also gives the object its GUID notifier, property
/// notifiers by name and a one-line setter:
///
/// ```
///  class Note : public PlexaUnified::BusinessObjectBase<Note> {
///  public:
///      static constexpr const char* kReflectedName = "Note";
///      explicit Note(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
///          : BusinessObjectBase(std::move(factory)) {}
///      std::string getTitle() const { return title_.get(); }                  // any thread
///      void setTitle(const std::string& title) { change(title_, title, "title"); }
///  private:
///      PlexaUnified::Guarded<std::string> title_;
///  };
/// ```
///
/// ```
///  PlexaUnified::reflect<Note>().property("title", &Note::getTitle, &Note::setTitle, "title");
/// ```
///
/// Thread rules: a committed object is built and changed on the dispatcher thread only (change()
/// and EnsureUpdateAccess(true) throw DispatcherAccessException elsewhere). Getters may be called
/// on any thread, while a change runs: keep every field a getter reads in a Guarded\<V> (or guard
/// it
/// yourself), never a plain member. notifier() is thread-safe; notify() fires on the calling
/// thread.
template <class T>
class BusinessObjectBase : public UnifiedBusinessObjectImpl {
public:
    /// A committed object (dispatcher thread only: throws DispatcherAccessException elsewhere),
    /// or with `uncommitted` true one that may be built and filled on any thread until
    /// commitToServicesDispatcher().
    explicit BusinessObjectBase(std::shared_ptr<UnifiedFactory> factory, bool uncommitted = false)
        : UnifiedBusinessObjectImpl(std::move(factory), uncommitted, std::string(reflectedName())) {
    }

    /// T's reflected name: "Note".
    std::string getInterfaceName() final { return std::string(reflectedName()); }

    /// The notifier of the property `name`, made on first request and kept for the object's life;
    /// the builder's notifier names connect here. Thread-safe.
    std::shared_ptr<PropertyNotifier> notifier(std::string_view name) { return named_.get(name); }

    /// Fires the notifier of `name` if anyone asked for it, with no lock held. The first fire of a
    /// name that no reflected property of T declares logs a warning (NotifierDeclarations).
    /// Dispatcher thread, after the change.
    void notify(std::string_view name) {
        NotifierDeclarations::checkFired(reflectedName(), name);
        named_.fire(name);
    }

protected:
    /// The setter's whole work: checks update access (throws DispatcherAccessException off the
    /// dispatcher thread, before anything changes), stores `value` and, when it changed, fires
    /// the notifier `name`. Answers whether it changed.
    template <class V>
    bool change(Guarded<V>& field, const std::type_identity_t<V>& value, std::string_view name) {
        EnsureUpdateAccess(true);
        if (!field.set(value))
            return false;
        notify(name);
        return true;
    }

    /// The object's notifier set: the GUID notifier (fired by fireOnInfoChanged()).
    void createNotifiers() override {
        if (notifiers)
            return;
        auto set = std::make_shared<UnifiedBusinessObjectNotifiersImpl>();
        notifiers = set;
        addObserver(set);
    }

private:
    static constexpr std::string_view reflectedName() {
        static_assert(NamedReflectedType<T>,
                      "PlexaUnified: BusinessObjectBase<T> needs T's reflected name: give T a "
                      "member `static constexpr const char* kReflectedName = \"Name\";` or write "
                      "PLEXA_REFLECTED_NAME_HERE(T, \"Name\") in its namespace");
        return ReflectedName<T>::value;
    }

    NamedNotifiers named_;
};

}  // namespace PlexaUnified
