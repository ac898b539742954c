/// @file
/// The declarative reflection builder: one line per method or property of a plug-in class.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/NotifierDeclarations.h"
#include "framework/PluginRegistration.h"
#include "framework/PropertyNotifier.h"
#include "framework/ServiceEvent.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedService.h"
#include "framework/UnifiedServiceNotifiers.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/BuiltMethod.h"
#include "reflection/BuiltProperty.h"
#include "reflection/BusinessObjectBase.h"
#include "reflection/CallShape.h"
#include "reflection/FormalParameter.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReflectedType.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/UnifiedCallback.h"

namespace PlexaUnified {

namespace detail {

template <class N, class T>
concept NotifierFor = std::is_null_pointer_v<N> || std::is_convertible_v<N, std::string_view> ||
    std::is_convertible_v<std::invoke_result_t<const N&, T&>, std::shared_ptr<PropertyNotifier>>;

template <class N>
auto notifierSource(N notifier) {
    if constexpr (!std::is_null_pointer_v<N> && std::is_convertible_v<N, std::string_view>)
        return NamedNotifier{std::string(std::string_view(notifier))};
    else
        return notifier;
}

/// The number of reflected parameters of a member function pointer, function or lambda.
template <class F>
struct ParameterCount;
template <class... A>
struct ParameterCount<TypeList<A...>> {
    static constexpr std::size_t value = sizeof...(A);
};
template <class F>
inline constexpr std::size_t kParameterCount =
    ParameterCount<typename CallShape<F>::Arguments>::value;

/// The class that declares the getInterfaceName() T inherits; void when the name is ambiguous.
template <class M>
struct MemberClass {
    using type = void;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <class T>
struct InterfaceNameOwner {
    using type = void;
};
template <class T>
requires requires {
    &T::getInterfaceName;
}
struct InterfaceNameOwner<T> {
    using type = typename MemberClass<decltype(&T::getInterfaceName)>::type;
};

/// True when T (or a class between it and the framework's interfaces) answers getInterfaceName()
/// itself, or T is the framework interface whose name it answers.
template <class T>
constexpr bool answersOwnInterfaceName() {
    using Owner = typename InterfaceNameOwner<T>::type;
    if constexpr (std::is_void_v<Owner>)
        return false;
    else if constexpr (std::is_same_v<Owner, T>)
        return true;
    else
        return !std::is_same_v<Owner, UnifiedBusinessObject> &&
               !std::is_same_v<Owner, UnifiedService> && !std::is_same_v<Owner, ServiceEvent> &&
               !std::is_same_v<Owner, UnifiedCallback>;
}

}  // namespace detail

/// @cond PLEXA_BUILDER_INTERNALS
/// The reflection of one class as the builder collected it; shared by the reflector factory and
/// every reflector it makes. Filled while the plug-in registers its reflection, read afterwards.
template <class T>
struct ClassReflection {
    std::string name;
    std::vector<std::shared_ptr<const MethodBinding<T>>> methods;
    std::vector<std::shared_ptr<const PropertyBinding<T>>> properties;
};

/// The reflector of one object of a builder-reflected class: a method and a property table bound
/// to that object, made afresh for each lookup like a hand-written reflector. Filled in the
/// constructor; read-only afterwards.
template <class T>
class BuiltReflector final : public Reflector {
public:
    BuiltReflector(const ClassReflection<T>& reflection, std::shared_ptr<T> object)
        : name_(reflection.name), object_(std::move(object)) {
        auto methods = Methods();
        for (const auto& binding : reflection.methods)
            methods->addMethod(binding->bind(object_));
        auto properties = Properties();
        for (const auto& binding : reflection.properties) {
            if (binding->signature().list)
                properties->addProperty(std::make_shared<BuiltListProperty<T>>(binding, object_));
            else
                properties->addProperty(std::make_shared<BuiltProperty<T>>(binding, object_));
        }
    }

    /// The object as the parameter a method of type std::shared_ptr\<T> takes.
    std::shared_ptr<FormalParameter> toFormalParameter() override {
        return std::make_shared<ActualParameter<std::shared_ptr<T>>>(
            name_, detail::lowerFirst(name_), object_);
    }

private:
    std::string name_;
    std::shared_ptr<T> object_;
};
/// @endcond

/// Collects the methods and properties of business-object or callback class `T` and registers
/// its reflector factory under `name` (the object's getInterfaceName()). Made by reflect\<T>():
///
/// ```
///  PlexaUnified::reflect<GreetingService>("GreetingService")
///      .method("greet", &GreetingService::greet, {"name"})
///      .property("greeting", &GreetingService::getGreeting, &GreetingService::setGreeting,
///                "greeting");
/// ```
///
/// Type texts come from the C++ signatures (see ReflectedType); a type reflection does not know
/// fails to compile with a message saying how to register it. Several methods of one name are
/// overloads, tried in the order added. Members are given as member function pointers (pick an
/// overloaded one with overload\<Args...>(&T::name)) or as lambdas taking the object first.
///
/// For a business object it also registers the parameter factories of its type name: "null"
/// (an empty handle of T), a business object by GUID, and "list(Name)" of GUIDs separated by ";".
///
/// Use while the plug-in registers its reflection (its injection entry, dispatcher thread), before
/// any request needs it; not thread-safe.
template <class T>
class ClassBuilder {
    static_assert(std::is_base_of_v<UnifiedBusinessObject, T> ||
                      std::is_base_of_v<UnifiedCallback, T>,
                  "PlexaUnified reflection: reflect<T>() takes a business object (derived from "
                  "UnifiedBusinessObject) or a callback (derived from UnifiedCallback); register "
                  "enumerations with enumeration<E>() and structures with structure<S>().");

public:
    /// Starts the reflection of T under `name` and registers its reflector and parameter factories.
    /// Throws std::invalid_argument when T derives from BusinessObjectBase\<T> and `name` is not
    /// its reflected name, the interface name its objects answer.
    explicit ClassBuilder(std::string name) : reflection_(std::make_shared<ClassReflection<T>>()) {
        if constexpr (std::is_base_of_v<BusinessObjectBase<T>, T>) {
            if (name != ReflectedName<T>::value)
                throw std::invalid_argument(
                    "reflect<T>(\"" + name + "\"): the objects answer the interface name \"" +
                    std::string(ReflectedName<T>::value) +
                    "\", so no request would find this reflector; use reflect<T>()");
        }
        reflection_->name = name;
        registerFactories(std::move(name));
    }

    /// Method `name` calling `function` with the parameters named in order. `when`, if given, is
    /// a further condition for accepting a call: a function of the argument values (or of the
    /// object and the argument values) answering bool.
    ///
    /// Names given as a braced list of literals are counted at compile time: a count that is not
    /// the member's number of parameters stops compilation with a message saying so.
    ///@{
    template <class F, std::size_t N>
    ClassBuilder& method(std::string name, F function, const char* const (&parameters)[N]) {
        static_assert(N == detail::kParameterCount<F>,
                      "PlexaUnified reflection: .method() was given a number of parameter names "
                      "that is not the member's number of parameters; give one name per "
                      "parameter (the object a lambda takes first has none)");
        return method(std::move(name), std::move(function),
                      std::vector<std::string>(parameters, parameters + N), nullptr);
    }
    template <class F, std::size_t N, class When>
    ClassBuilder& method(std::string name, F function, const char* const (&parameters)[N],
                         When when) {
        static_assert(N == detail::kParameterCount<F>,
                      "PlexaUnified reflection: .method() was given a number of parameter names "
                      "that is not the member's number of parameters; give one name per "
                      "parameter (the object a lambda takes first has none)");
        return method(std::move(name), std::move(function),
                      std::vector<std::string>(parameters, parameters + N), std::move(when));
    }
    template <class F>
    ClassBuilder& method(std::string name, F function, std::vector<std::string> parameters = {}) {
        return method(std::move(name), std::move(function), std::move(parameters), nullptr);
    }
    template <class F, class When>
    ClassBuilder& method(std::string name, F function, std::vector<std::string> parameters,
                         When when) {
        reflection_->methods.push_back(bindMethod<T>(std::move(name), std::move(function),
                                                     std::move(parameters), std::move(when)));
        return *this;
    }
    ///@}

    /// A read-only property read by `getter`, with the notifier subscriptions connect to:
    /// nullptr for none, a member function or lambda giving the object's notifier, or the name of
    /// a notifier the object's notifier(name) gives (ServiceBase). A getter answering a
    /// std::vector makes a list property (see listProperty for its change notifications).
    ///@{
    template <class G>
    ClassBuilder& property(std::string name, G getter) {
        return addProperty(std::move(name), std::move(getter), nullptr, nullptr, nullptr, nullptr);
    }
    template <class G, class N>
    requires detail::NotifierFor<N, T> ClassBuilder& property(std::string name, G getter,
                                                              N notifier) {
        return addProperty(std::move(name), std::move(getter), nullptr,
                           detail::notifierSource(std::move(notifier)), nullptr, nullptr);
    }
    ///@}
    /// A settable property: `setter` (a member function or a lambda taking the object first)
    /// takes the value; it should run the object's own update-access check. A set is accepted for
    /// exactly one parameter of the property's type (for an object property also the "null"
    /// object) that meets `when`, if given; it answers the value read back.
    ///@{
    template <class G, class S, class N>
    requires detail::NotifierFor<N, T> ClassBuilder& property(std::string name, G getter, S setter,
                                                              N notifier) {
        return addProperty(std::move(name), std::move(getter), std::move(setter),
                           detail::notifierSource(std::move(notifier)), nullptr, nullptr);
    }
    template <class G, class S, class N, class When>
    requires detail::NotifierFor<N, T> ClassBuilder& property(std::string name, G getter, S setter,
                                                              N notifier, When when) {
        return addProperty(std::move(name), std::move(getter), std::move(setter),
                           detail::notifierSource(std::move(notifier)), nullptr, std::move(when));
    }
    ///@}

    /// A read-only list property: `getter` answers a std::vector, `notifier` fires on each change
    /// and `change` (member function or lambda) describes the last change with fields `added`,
    /// `index` and `count`, which subscribers receive.
    template <class G, class N, class C>
    requires detail::NotifierFor<N, T> ClassBuilder& listProperty(std::string name, G getter,
                                                                  N notifier, C change) {
        return addProperty(std::move(name), std::move(getter), nullptr,
                           detail::notifierSource(std::move(notifier)), std::move(change), nullptr);
    }

    /// The read-only properties every service offers: "available" (with the availability
    /// notifier of the service's notifier set), "serviceName", "serviceId", "serviceVersion".
    ClassBuilder& serviceProperties() requires std::is_base_of_v<UnifiedService, T> {
        property("available", &UnifiedService::isAvailable,
                 [](T& service) -> std::shared_ptr<PropertyNotifier> {
                     auto set = std::dynamic_pointer_cast<UnifiedServiceNotifiers>(
                         service.getUnifiedBusinessObjectNotifiers());
                     return set ? set->getAvailableNotifier() : nullptr;
                 });
        property("serviceName", &UnifiedService::getServiceName);
        property("serviceId", &UnifiedService::getServiceId);
        return property("serviceVersion", &UnifiedService::getServiceVersion);
    }

private:
    template <class G, class S, class N, class C, class When>
    ClassBuilder& addProperty(std::string name, G getter, S setter, N notifier, C change,
                              When when) {
        if constexpr (std::is_same_v<N, detail::NamedNotifier>)
            NotifierDeclarations::declare(reflection_->name, notifier.name,
                                          PluginRegistration::currentPlugin());
        reflection_->properties.push_back(
            std::make_shared<FunctionPropertyBinding<T, G, S, N, C, When>>(
                std::move(name), std::move(getter), std::move(setter), std::move(notifier),
                std::move(change), std::move(when)));
        return *this;
    }

    /// Registered when the injection entry's body has returned (PluginRegistration), at once
    /// outside an entry.
    void registerFactories(std::string name) {
        if constexpr (std::is_base_of_v<UnifiedBusinessObject, T>)
            PluginRegistration::noteReflection(name, [](UnifiedBusinessObject& object) {
                return dynamic_cast<T*>(&object) != nullptr;
            });
        PluginRegistration::perform(
            [reflection = reflection_, name = std::move(name)] { registerNow(reflection, name); });
    }

    static void registerNow(const std::shared_ptr<ClassReflection<T>>& reflection,
                            const std::string& name) {
        if constexpr (std::is_base_of_v<UnifiedBusinessObject, T>) {
            ReflectorFactory::AddReflectorFactoryMethod(
                name,
                [reflection](
                    std::shared_ptr<UnifiedBusinessObject> object) -> std::shared_ptr<Reflector> {
                    auto typed = std::dynamic_pointer_cast<T>(object);
                    return typed ? std::make_shared<BuiltReflector<T>>(*reflection, typed)
                                 : nullptr;
                });
            registerObjectParameters(name);
        } else {
            ReflectorFactory::AddReflectorFactoryMethodForCallback(
                name,
                [reflection](
                    std::shared_ptr<UnifiedCallback> callback) -> std::shared_ptr<Reflector> {
                    auto typed = std::dynamic_pointer_cast<T>(callback);
                    return typed ? std::make_shared<BuiltReflector<T>>(*reflection, typed)
                                 : nullptr;
                });
        }
    }

    static void registerObjectParameters(const std::string& name) {
        using Parameter = ActualParameter<std::shared_ptr<T>>;
        using ListParameter = ActualParameter<std::shared_ptr<std::vector<std::shared_ptr<T>>>>;
        using ObjectMap = ActualParameterFactory::ObjectMap;
        auto find = [](const ObjectMap& objects, const std::string& guid) -> std::shared_ptr<T> {
            auto it = objects->find(guid);
            return it == objects->end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
        };
        ActualParameterFactory::AddActualParameterFactoryMethodForNullUnifiedBusinessObject(
            name, [name]() -> std::shared_ptr<FormalParameter> {
                return std::make_shared<Parameter>("null", name, nullptr);
            });
        ActualParameterFactory::AddActualParameterFactoryMethodForUnifiedBusinessObject(
            name,
            [name, find](std::string guid, ObjectMap objects) -> std::shared_ptr<FormalParameter> {
                auto object = objects ? find(objects, guid) : nullptr;
                if (!object)
                    return {};
                return std::make_shared<Parameter>(name, detail::lowerFirst(name), object);
            });
        ActualParameterFactory::AddActualParameterFactoryMethodForListOfUnifiedBusinessObject(
            name,
            [name, find](std::string guids, ObjectMap objects) -> std::shared_ptr<FormalParameter> {
                if (!objects)
                    return {};
                auto list = std::make_shared<std::vector<std::shared_ptr<T>>>();
                for (const auto& guid : detail::splitAtSemicolons(guids)) {
                    auto object = find(objects, guid);
                    if (!object)
                        return {};
                    list->push_back(std::move(object));
                }
                return std::make_shared<ListParameter>(detail::listText(name), "list", list);
            });
    }

    std::shared_ptr<ClassReflection<T>> reflection_;
};

/// Starts the reflection of `T` under `name` (see ClassBuilder); without a name, under T's
/// reflected name (ReflectedName), which T must also answer from getInterfaceName(): a T that
/// still answers the framework's own name ("UnifiedBusinessObject", "UnifiedService") stops
/// compilation, since requests would never find its reflector (derive it from
/// BusinessObjectBase\<T>, or ServiceBase for a service).
///@{
template <class T>
ClassBuilder<T> reflect(std::string name) {
    return ClassBuilder<T>(std::move(name));
}
template <class T>
ClassBuilder<T> reflect() {
    static_assert(NamedReflectedType<T>,
                  "PlexaUnified reflection: reflect<T>() without a name needs T's reflected name: "
                  "give T a member `static constexpr const char* kReflectedName = \"Name\";` or "
                  "write PLEXA_REFLECTED_NAME_HERE(T, \"Name\") in its namespace");
    static_assert(detail::answersOwnInterfaceName<T>(),
                  "PlexaUnified reflection: reflect<T>() registers T under its reflected name, "
                  "but T's getInterfaceName() is still the framework's own "
                  "(\"UnifiedBusinessObject\", \"UnifiedService\", ...), so requests would "
                  "never find its reflector: derive T from PlexaUnified::BusinessObjectBase<T> "
                  "(a service from ServiceBase), or override getInterfaceName()");
    if constexpr (NamedReflectedType<T>)
        return ClassBuilder<T>(std::string(ReflectedName<T>::value));
    else
        return ClassBuilder<T>(std::string());
}
///@}

}  // namespace PlexaUnified
