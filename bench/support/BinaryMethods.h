// The reflected method shapes the reflection, builder and interpreter benchmarks compare: one
// method of two ints on a target object, written the ways plug-ins write methods by hand.
//
//   AtCastBinaryMethod<T>       `at()` and `dynamic_cast` in acceptsParameters, `at()` and a
//                               static cast in invoke, a `make_shared` result
//   AtDynamicCastBinaryMethod<T> the same with a dynamic cast in invoke as well (it may be
//                               called without acceptsParameters)
//   LeanBinaryMethod<T>         the non-owning accessors (`get`, `actualParameterCast`) and the
//                               recycled result (`TypedReturnValue<T>::make`)
//   AdapterBinaryMethod<T>      `TypedArguments`, the adapter for hand-written members, and the
//                               recycled result
//
// Header-only: each benchmark compiles the shapes itself, as a plug-in compiles its methods.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "reflection/ActualParameter.h"
#include "reflection/Method.h"
#include "reflection/ParametersCollection.h"
#include "reflection/TypedArguments.h"
#include "reflection/TypedReturnValue.h"

namespace benchsupport {

using PlexaUnified::ActualParameter;
using PlexaUnified::ParametersCollection;
using PlexaUnified::ReturnValue;
using PlexaUnified::TypedReturnValue;

/// A method of two ints on `T`, bound to one object; the base of every shape below.
template <class T>
class BoundBinaryMethod : public PlexaUnified::Method {
public:
    using Binary = int (T::*)(int, int);

    BoundBinaryMethod(std::shared_ptr<T> target, const std::string& name, Binary fn)
        : Method("int", "int a, int b", name), target_(std::move(target)), fn_(fn) {}

protected:
    int call(int a, int b) const { return ((*target_).*fn_)(a, b); }

private:
    std::shared_ptr<T> target_;
    Binary fn_;
};

template <class T>
class AtCastBinaryMethod : public BoundBinaryMethod<T> {
public:
    using BoundBinaryMethod<T>::BoundBinaryMethod;

    bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return parameters && parameters->size() == 2 &&
               dynamic_cast<ActualParameter<int>*>(parameters->at(0).get()) != nullptr &&
               dynamic_cast<ActualParameter<int>*>(parameters->at(1).get()) != nullptr;
    }

    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection> parameters) override {
        const int a =
            static_cast<ActualParameter<int>*>(parameters->at(0).get())->getParameterValue();
        const int b =
            static_cast<ActualParameter<int>*>(parameters->at(1).get())->getParameterValue();
        return std::make_shared<TypedReturnValue<int>>("int", this->call(a, b));
    }
};

template <class T>
class AtDynamicCastBinaryMethod : public BoundBinaryMethod<T> {
public:
    using BoundBinaryMethod<T>::BoundBinaryMethod;

    bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return parameters && parameters->size() == 2 &&
               dynamic_cast<const ActualParameter<int>*>(parameters->at(0).get()) != nullptr &&
               dynamic_cast<const ActualParameter<int>*>(parameters->at(1).get()) != nullptr;
    }

    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection> parameters) override {
        const auto* a = dynamic_cast<const ActualParameter<int>*>(parameters->at(0).get());
        const auto* b = dynamic_cast<const ActualParameter<int>*>(parameters->at(1).get());
        return std::make_shared<TypedReturnValue<int>>(
            "int", this->call(a->getParameterValue(), b->getParameterValue()));
    }
};

template <class T>
class LeanBinaryMethod : public BoundBinaryMethod<T> {
public:
    using BoundBinaryMethod<T>::BoundBinaryMethod;

    bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return parameters && parameters->size() == 2 &&
               PlexaUnified::actualParameterCast<int>(parameters->get(0)) != nullptr &&
               PlexaUnified::actualParameterCast<int>(parameters->get(1)) != nullptr;
    }

    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection> parameters) override {
        const int a =
            static_cast<const ActualParameter<int>*>(parameters->get(0))->getParameterValue();
        const int b =
            static_cast<const ActualParameter<int>*>(parameters->get(1))->getParameterValue();
        return TypedReturnValue<int>::make("int", this->call(a, b));
    }
};

template <class T>
class AdapterBinaryMethod : public BoundBinaryMethod<T> {
public:
    using BoundBinaryMethod<T>::BoundBinaryMethod;

    bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return PlexaUnified::TypedArguments<int, int>(parameters).matches();
    }

    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection> parameters) override {
        const PlexaUnified::TypedArguments<int, int> arguments(parameters);
        if (!arguments)
            throw std::invalid_argument("the parameters do not suit");
        return TypedReturnValue<int>::make("int",
                                           this->call(arguments.value<0>(), arguments.value<1>()));
    }
};

/// The arguments every benchmark passes: two ints, 20 and 22.
inline std::shared_ptr<ParametersCollection> twoInts() {
    auto parameters = std::make_shared<ParametersCollection>();
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "a", 20));
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "b", 22));
    return parameters;
}

}  // namespace benchsupport
