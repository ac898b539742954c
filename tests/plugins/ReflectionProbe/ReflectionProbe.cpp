// ReflectionProbe: a test plug-in that makes and recognises the framework's parameter and
// return-value instances from inside a separately loaded library.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ReflectionProbeTypes.h"
#include "foundation/Export.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/TypedReturnValue.h"

namespace {

using namespace reflectionprobe;
using PlexaUnified::ActualParameter;
using PlexaUnified::TypedReturnValue;

// Tells a shared vector from the other value types and, in the specialisation, exposes its element
// type so that sampleValue can build one.
template <typename T>
struct IsSharedVector : std::false_type {};
template <typename E>
struct IsSharedVector<std::shared_ptr<std::vector<E>>> : std::true_type {
    using Element = E;
};

// Picks the sample at compile time; the branches not taken are discarded for each T. A number
// becomes zero and std::wstring an empty string through T{}.
template <typename T>
T sampleValue() {
    if constexpr (IsSharedVector<T>::value) {
        // An empty vector, not a null pointer, which is what T{} would give for a shared_ptr.
        return std::make_shared<std::vector<typename IsSharedVector<T>::Element>>();
    } else if constexpr (std::is_same_v<T, plexa::SecureString>) {
        return plexa::SecureString(std::string("probe"));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return std::string("probe");
    } else {
        return T{};
    }
}

// The fold over the comma operator runs from left to right, so the parameters are appended in
// tuple order. Starting from an empty vector, out[I] holds the type at index I, which is what
// recogniseParameters expects.
template <typename Tuple, std::size_t... I>
void makeParameters(Parameters& out, std::index_sequence<I...>) {
    (out.push_back(std::make_shared<ActualParameter<std::tuple_element_t<I, Tuple>>>(
         "probe", "p", sampleValue<std::tuple_element_t<I, Tuple>>())),
     ...);
}

template <typename Tuple, std::size_t... I>
void makeReturnValues(ReturnValues& out, std::index_sequence<I...>) {
    (out.push_back(std::make_shared<TypedReturnValue<std::tuple_element_t<I, Tuple>>>(
         "probe", sampleValue<std::tuple_element_t<I, Tuple>>())),
     ...);
}

// Differs from makeReturnValues only in calling the class's own make instead of std::make_shared;
// types, values and order are the same.
template <typename Tuple, std::size_t... I>
void makeRecycledReturnValues(ReturnValues& out, std::index_sequence<I...>) {
    (out.push_back(TypedReturnValue<std::tuple_element_t<I, Tuple>>::make(
         "probe", sampleValue<std::tuple_element_t<I, Tuple>>())),
     ...);
}

// Tests each position against the one type expected there. The size check comes first, so a short
// vector is never read past its end and its absent entries leave their bits clear; a null entry
// does too. Two entries holding a char and an int parameter give 1 | 2 = 3, and a full match of
// all twenty gives 0xFFFFF. The mask has room for 32 types.
template <typename Tuple, std::size_t... I>
std::uint32_t recogniseParameters(const Parameters& in, std::index_sequence<I...>) {
    std::uint32_t mask = 0;
    ((mask |=
      (I < in.size() && dynamic_cast<ActualParameter<std::tuple_element_t<I, Tuple>>*>(in[I].get()))
          ? (1u << I)
          : 0u),
     ...);
    return mask;
}

template <typename Tuple, std::size_t... I>
std::uint32_t recogniseReturnValues(const ReturnValues& in, std::index_sequence<I...>) {
    std::uint32_t mask = 0;
    ((mask |= (I < in.size() &&
               dynamic_cast<TypedReturnValue<std::tuple_element_t<I, Tuple>>*>(in[I].get()))
                  ? (1u << I)
                  : 0u),
     ...);
    return mask;
}

// Stores addresses of type_info objects, which have static storage and need no owner. They may lie
// inside this library, so the caller must not use them after unloading it.
template <template <typename> class Wrapper, typename Tuple, std::size_t... I>
void typeInfos(TypeInfos& out, std::index_sequence<I...>) {
    (out.push_back(&typeid(Wrapper<std::tuple_element_t<I, Tuple>>)), ...);
}

// Passed only for its type, from which the helpers deduce the indices I; the tuple itself is named
// explicitly at each call.
constexpr auto kParameterIndices = std::make_index_sequence<std::tuple_size_v<ParameterTypes>>();
constexpr auto kScalarIndices = std::make_index_sequence<std::tuple_size_v<ScalarTypes>>();

}  // namespace

extern "C" PLEXA_EXPORT void ReflectionProbe_makeParameters(Parameters& out) {
    makeParameters<ParameterTypes>(out, kParameterIndices);
}

extern "C" PLEXA_EXPORT void ReflectionProbe_makeReturnValues(ReturnValues& out) {
    makeReturnValues<ScalarTypes>(out, kScalarIndices);
}

extern "C" PLEXA_EXPORT void ReflectionProbe_makeRecycledReturnValues(ReturnValues& out) {
    makeRecycledReturnValues<ScalarTypes>(out, kScalarIndices);
}

extern "C" PLEXA_EXPORT std::uint32_t ReflectionProbe_recogniseParameters(const Parameters& in) {
    return recogniseParameters<ParameterTypes>(in, kParameterIndices);
}

extern "C" PLEXA_EXPORT std::uint32_t ReflectionProbe_recogniseReturnValues(
    const ReturnValues& in) {
    return recogniseReturnValues<ScalarTypes>(in, kScalarIndices);
}

extern "C" PLEXA_EXPORT void ReflectionProbe_parameterTypeInfos(TypeInfos& out) {
    typeInfos<ActualParameter, ParameterTypes>(out, kParameterIndices);
}

extern "C" PLEXA_EXPORT void ReflectionProbe_returnValueTypeInfos(TypeInfos& out) {
    typeInfos<TypedReturnValue, ScalarTypes>(out, kScalarIndices);
}

extern "C" PLEXA_EXPORT void ReflectionProbe_registerFactories() {
    // The factory captures nothing and measures the text in bytes: "Keen" yields a Long made from
    // 4, an empty text one made from 0.
    PlexaUnified::ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        kProbeEnumName, [](std::string value) -> std::shared_ptr<PlexaUnified::FormalParameter> {
            return std::make_shared<ActualParameter<Long>>(kProbeEnumName, "length",
                                                           static_cast<std::int32_t>(value.size()));
        });
}
