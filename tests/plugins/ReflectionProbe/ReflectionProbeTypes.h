// The value types whose parameter and return-value classes the ReflectionProbe plug-in and its
// test exchange across the library boundary, and the probe's entry points.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "foundation/SecureString.h"
#include "reflection/FormalParameter.h"
#include "reflection/Long.h"
#include "reflection/ReturnValue.h"

namespace reflectionprobe {

using PlexaUnified::Long;

// The ten scalar value types, in a fixed order.
using ScalarTypes = std::tuple<char, int, unsigned int, Long, float, bool, long long, std::string,
                               std::wstring, plexa::SecureString>;

// The twenty parameter value types: the scalars, then a shared vector of each.
using ParameterTypes = std::tuple<
    char, int, unsigned int, Long, float, bool, long long, std::string, std::wstring,
    plexa::SecureString, std::shared_ptr<std::vector<char>>, std::shared_ptr<std::vector<int>>,
    std::shared_ptr<std::vector<unsigned int>>, std::shared_ptr<std::vector<Long>>,
    std::shared_ptr<std::vector<float>>, std::shared_ptr<std::vector<bool>>,
    std::shared_ptr<std::vector<long long>>, std::shared_ptr<std::vector<std::string>>,
    std::shared_ptr<std::vector<std::wstring>>, std::shared_ptr<std::vector<plexa::SecureString>>>;

using Parameters = std::vector<std::shared_ptr<PlexaUnified::FormalParameter>>;
using ReturnValues = std::vector<std::shared_ptr<PlexaUnified::ReturnValue>>;
using TypeInfos = std::vector<const std::type_info*>;

// Entry points the plug-in exports (extern "C", looked up with dlsym):
// "ReflectionProbe_makeParameters": one parameter per ParameterTypes entry, in that order.
using MakeParameters = void (*)(Parameters& out);
// "ReflectionProbe_makeReturnValues": one TypedReturnValue per ScalarTypes entry, in that order.
using MakeReturnValues = void (*)(ReturnValues& out);
// "ReflectionProbe_makeRecycledReturnValues": the same, made with TypedReturnValue<T>::make
// (inline here, so the plug-in's own code builds them in the framework's recycled blocks).
// "ReflectionProbe_recogniseParameters": bit i set when in[i] casts to ActualParameter of type i.
using RecogniseParameters = std::uint32_t (*)(const Parameters& in);
// "ReflectionProbe_recogniseReturnValues": bit i set when in[i] casts to TypedReturnValue of type
// i.
using RecogniseReturnValues = std::uint32_t (*)(const ReturnValues& in);
// "ReflectionProbe_parameterTypeInfos" / "ReflectionProbe_returnValueTypeInfos": the plug-in's view
// of typeid(ActualParameter<T>) and typeid(TypedReturnValue<T>), in the orders above.
using ParameterTypeInfos = void (*)(TypeInfos& out);
using ReturnValueTypeInfos = void (*)(TypeInfos& out);
// "ReflectionProbe_registerFactories": registers, as a plug-in's injection entry would, an
// enumeration parameter factory under kProbeEnumName that makes an ActualParameter<Long> holding
// the length of the value text.
using RegisterFactories = void (*)();

inline constexpr const char* kProbeEnumName = "ReflectionProbe.Length";

}  // namespace reflectionprobe
