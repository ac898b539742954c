/// @file
/// The properties the reflection builder makes: one shared binding per property, bound to an
/// object held weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/PropertyNotifier.h"
#include "framework/PropertyNotifierConnection.h"
#include "reflection/CallShape.h"
#include "reflection/ListChange.h"
#include "reflection/ListProperty.h"
#include "reflection/MemberSignature.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/ReflectedType.h"
#include "reflection/ReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified {

namespace detail {

/// A notifier named by text: the object's `notifier(name)` gives it (ServiceBase offers one).
struct NamedNotifier {
    std::string name;
};

template <class T>
concept VectorType = requires {
    typename T::value_type;
}
&&std::is_same_v<T, std::vector<typename T::value_type>>;

}  // namespace detail

/// @cond PLEXA_BUILDER_INTERNALS
/// What every object of one reflected class shares for one property: its signature, and how to
/// read, check a set, set, find the notifier and (for lists) describe the last change. Immutable
/// once built; read from any thread.
template <class T>
class PropertyBinding {
public:
    PropertyBinding(PropertySignature signature, bool primitive)
        : signature_(std::move(signature)), primitive_(primitive) {}
    virtual ~PropertyBinding() = default;

    virtual std::shared_ptr<ReturnValue> get(T& object) const = 0;
    /// Whether the parameters suit a set: exactly one, of the property's type, meeting the
    /// property's condition. Always false for a read-only property.
    virtual bool acceptsSet(const T& object, const ParametersCollection* parameters) const = 0;
    /// Sets from parameters that acceptsSet accepted.
    virtual void set(T& object, const ParametersCollection* parameters) const = 0;
    /// The notifier subscriptions connect to; may be empty.
    virtual std::shared_ptr<PropertyNotifier> notifier(T& object) const = 0;
    /// The last change of a list property.
    virtual ListChange change(T& object) const = 0;

    const PropertySignature& signature() const { return signature_; }
    bool primitive() const { return primitive_; }

private:
    PropertySignature signature_;
    bool primitive_;
};

template <class T, class G, class S, class N, class C, class When>
class FunctionPropertyBinding final : public PropertyBinding<T> {
public:
    using Value = std::remove_cvref_t<typename detail::CallShape<G>::Result>;
    using Type = ReflectedType<Value>;

    FunctionPropertyBinding(std::string name, G getter, S setter, N source, C lastChange, When when)
        : PropertyBinding<T>(
              PropertySignature{std::move(name), Type::text(), std::is_null_pointer_v<S>,
                                detail::VectorType<Value>},
              Type::kPrimitive),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          notifier_(std::move(source)),
          change_(std::move(lastChange)),
          when_(std::move(when)) {}

    std::shared_ptr<ReturnValue> get(T& object) const override {
        return Type::result(std::invoke(getter_, object));
    }

    bool acceptsSet(const T& object, const ParametersCollection* parameters) const override {
        if constexpr (std::is_null_pointer_v<S>) {
            return false;
        } else {
            const auto* typed = single(parameters);
            if (!typed || !Type::valid(*typed, true))
                return false;
            if constexpr (std::is_null_pointer_v<When>)
                return true;
            else
                return detail::holds(when_, object, Type::value(*typed));
        }
    }

    void set(T& object, const ParametersCollection* parameters) const override {
        if constexpr (!std::is_null_pointer_v<S>) {
            const auto* typed = single(parameters);
            if (typed)
                std::invoke(setter_, object, Type::value(*typed));
        }
    }

    std::shared_ptr<PropertyNotifier> notifier(T& object) const override {
        if constexpr (std::is_null_pointer_v<N>)
            return nullptr;
        else if constexpr (std::is_same_v<N, detail::NamedNotifier>)
            return object.notifier(std::string_view(notifier_.name));
        else
            return std::invoke(notifier_, object);
    }

    ListChange change(T& object) const override {
        if constexpr (std::is_null_pointer_v<C>) {
            return ListChange{};
        } else {
            const auto last = std::invoke(change_, object);
            return ListChange{static_cast<bool>(last.added), static_cast<int>(last.index),
                              static_cast<int>(last.count)};
        }
    }

private:
    static const typename Type::Parameter* single(const ParametersCollection* parameters) {
        if (!parameters || parameters->size() != 1)
            return nullptr;
        return actualParameterCast<typename Type::Parameter::ValueType>(parameters->get(0));
    }

    G getter_;
    S setter_;
    N notifier_;
    C change_;
    When when_;
};

/// A single-value property bound to one object. It holds the object weakly (a subscription keeps
/// the property alive, and the object's notifier keeps the subscription), so once the object is
/// gone it reads as VOID and refuses sets. A refused set changes nothing and answers VOID; an
/// accepted one answers the value read back.
///
/// Thread-safety: reads wherever the object may be read; sets where the object may change (the
/// object's setter runs its own update-access check and throws elsewhere).
template <class T>
class BuiltProperty final : public NonListProperty, public SignedProperty {
public:
    BuiltProperty(std::shared_ptr<const PropertyBinding<T>> binding,
                  const std::shared_ptr<T>& object)
        : NonListProperty(binding->signature().type, binding->signature().name,
                          binding->signature().readOnly, binding->primitive(),
                          binding->notifier(*object)),
          binding_(std::move(binding)),
          object_(object) {}

    std::shared_ptr<ReturnValue> getValue() override {
        auto object = object_.lock();
        return object ? binding_->get(*object) : std::make_shared<VoidReturnValue>();
    }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection> parameters) override {
        auto object = object_.lock();
        return object && binding_->acceptsSet(*object, parameters.get());
    }
    std::shared_ptr<ReturnValue> setValue(
        std::shared_ptr<ParametersCollection> parameters) override {
        auto object = object_.lock();
        if (!object || !binding_->acceptsSet(*object, parameters.get()))
            return std::make_shared<VoidReturnValue>();
        binding_->set(*object, parameters.get());
        return binding_->get(*object);
    }
    const PropertySignature& signature() const override { return binding_->signature(); }

private:
    std::shared_ptr<const PropertyBinding<T>> binding_;
    std::weak_ptr<T> object_;
};

/// A read-only list property bound to one object, held weakly. Subscribers hear (added, index,
/// count) of each change, as the property's change function describes it.
template <class T>
class BuiltListProperty final : public ListProperty, public SignedProperty {
public:
    BuiltListProperty(std::shared_ptr<const PropertyBinding<T>> binding,
                      const std::shared_ptr<T>& object)
        : ListProperty(binding->signature().type, binding->signature().name, true, false),
          binding_(std::move(binding)),
          object_(object) {}

    std::shared_ptr<ReturnValue> getValue() override {
        auto object = object_.lock();
        return object ? binding_->get(*object) : std::make_shared<VoidReturnValue>();
    }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection>) override { return false; }
    std::shared_ptr<ReturnValue> setValue(std::shared_ptr<ParametersCollection>) override {
        return std::make_shared<VoidReturnValue>();
    }

    /// Connects to the object's notifier; an empty handle when the object is gone or has none.
    std::weak_ptr<PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int)> callback) override {
        auto object = object_.lock();
        auto notifier = object ? binding_->notifier(*object) : nullptr;
        if (!notifier)
            return {};
        return notifier->connect([weak = object_, binding = binding_, callback]() {
            if (auto living = weak.lock()) {
                const ListChange change = binding->change(*living);
                callback(change.added, change.index, change.count);
            }
        });
    }
    const PropertySignature& signature() const override { return binding_->signature(); }

private:
    std::shared_ptr<const PropertyBinding<T>> binding_;
    std::weak_ptr<T> object_;
};

/// A read-only property with a fixed value (the fields of a structure, the facts of an
/// enumeration value).
class ConstantProperty final : public NonListProperty, public SignedProperty {
public:
    ConstantProperty(PropertySignature signature, bool primitive,
                     std::shared_ptr<ReturnValue> value)
        : NonListProperty(signature.type, signature.name, true, primitive, nullptr),
          signature_(std::move(signature)),
          value_(std::move(value)) {}

    std::shared_ptr<ReturnValue> getValue() override { return value_; }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection>) override { return false; }
    std::shared_ptr<ReturnValue> setValue(std::shared_ptr<ParametersCollection>) override {
        return std::make_shared<VoidReturnValue>();
    }
    const PropertySignature& signature() const override { return signature_; }

private:
    PropertySignature signature_;
    std::shared_ptr<ReturnValue> value_;
};
/// @endcond

}  // namespace PlexaUnified
