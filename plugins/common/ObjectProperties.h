// Shorthands for reflected properties of an object held weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "FunctionProperty.h"
#include "Parameters.h"
#include "ReturnValues.h"

namespace PlexaSamples {

// A read-only property of `Object`: `read` gives the value of a living object; once the object
// is gone the property reads as VOID. The property holds the object weakly, so a subscription
// (which keeps the property alive) does not keep the object alive.
template <typename Object>
std::shared_ptr<FunctionProperty> readOnlyProperty(
    const std::string& type, const std::string& name, bool primitive,
    std::shared_ptr<PlexaUnified::PropertyNotifier> notifier, const std::weak_ptr<Object>& weak,
    std::function<std::shared_ptr<PlexaUnified::ReturnValue>(Object&)> read) {
    return std::make_shared<FunctionProperty>(
        type, name, primitive, std::move(notifier),
        [weak, read]() -> std::shared_ptr<PlexaUnified::ReturnValue> {
            auto object = weak.lock();
            return object ? read(*object) : voidValue();
        });
}

// A property of `Object` set from one parameter of value type `T` that `valid` accepts (all
// values when `valid` is empty); `write` stores it, and the set answers the value read back.
template <typename T, typename Object>
std::shared_ptr<FunctionProperty> settableProperty(
    const std::string& type, const std::string& name,
    std::shared_ptr<PlexaUnified::PropertyNotifier> notifier, const std::weak_ptr<Object>& weak,
    std::function<std::shared_ptr<PlexaUnified::ReturnValue>(Object&)> read,
    std::function<void(Object&, const T&)> write, std::function<bool(const T&)> valid = {}) {
    auto get = [weak, read]() -> std::shared_ptr<PlexaUnified::ReturnValue> {
        auto object = weak.lock();
        return object ? read(*object) : voidValue();
    };
    auto accepts = [valid](const std::shared_ptr<PlexaUnified::ParametersCollection>& parameters) {
        return acceptsTypes<T>(parameters) && (!valid || valid(valueAt<T>(parameters, 0)));
    };
    return std::make_shared<FunctionProperty>(
        type, name, true, std::move(notifier), get, accepts,
        [weak, get, write](const std::shared_ptr<PlexaUnified::ParametersCollection>& parameters)
            -> std::shared_ptr<PlexaUnified::ReturnValue> {
            if (auto object = weak.lock())
                write(*object, valueAt<T>(parameters, 0));
            return get();
        });
}

}  // namespace PlexaSamples
