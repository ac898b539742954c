/// @file
/// callback\<C>(): reflects a callback class and lets hosts make its objects by name, in one line.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/PluginRegistration.h"
#include "interpreter/ReflectionCallback.h"
#include "interpreter/ReflectionCallbackFactory.h"
#include "reflection/ReflectionBuilder.h"

namespace PlexaUnified {

/// Reflects callback class `C` under its reflected name, as reflect\<C>() does, and registers with
/// ReflectionCallbackFactory a factory of that name that makes a new C, so a host's
/// Interpreter::createReflectionCallback("ContactListener") gives one to pass to a method. `C`
/// derives from UnifiedCallback and ReflectionCallback, answers its reflected name from
/// getInterfaceName() and is default-constructible (or give `make`, a function of the requested
/// name answering std::shared_ptr\<C>). Continue with the builder's members:
///
/// ```
///  PlexaUnified::callback<ContactListener>()
///      .property("notifications", &ContactListener::getNotificationCount);
/// ```
///
/// Inside an injection entry the factory is registered with the rest of the entry's
/// registrations, once its body has returned (PluginRegistration). Same thread rule as reflect().
///@{
template <class C, class Make>
ClassBuilder<C> callback(Make make) {
    static_assert(std::is_base_of_v<UnifiedCallback, C> && std::is_base_of_v<ReflectionCallback, C>,
                  "PlexaUnified reflection: callback<C>() takes a class derived from "
                  "UnifiedCallback (its reflection) and ReflectionCallback (what hosts make by "
                  "name); use reflect<T>() for business objects");
    auto builder = reflect<C>();
    PluginRegistration::perform([make = std::move(make)]() mutable {
        ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
            std::string(ReflectedName<C>::value),
            [make](std::string name) -> std::shared_ptr<ReflectionCallback> {
                return make(std::move(name));
            });
    });
    return builder;
}
template <class C>
ClassBuilder<C> callback() {
    return callback<C>([](const std::string&) { return std::make_shared<C>(); });
}
///@}

}  // namespace PlexaUnified
