// Tests that parameters and return values made inside a plug-in loaded with RTLD_LOCAL are the
// framework's classes, and the reverse.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "ReflectionProbeTypes.h"
#include "reflection/ActualParameter.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ToFormalParameterConversions.h"
#include "reflection/TypedReturnValue.h"

namespace PlexaUnified {
namespace {

using namespace reflectionprobe;

// The probe library, loaded once per process and never unloaded (as plug-ins are).
void* probe() {
    // The static is initialised once, even when several threads call first, and it keeps a failed
    // load too: a null handle is not retried, so each later entry() call fails as well. RTLD_NOW
    // resolves the library's undefined functions during the load, so a missing one makes dlopen
    // fail here and not at some later call. RTLD_LOCAL keeps the library's symbols out of the
    // global scope, which is why the entries are fetched with dlsym.
    static void* handle = dlopen(REFLECTION_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Fetches a probe function by its unmangled name. A missing library or symbol records a failure
// and returns null without ending the test, because gtest's fatal macros cannot be used in a
// function that returns a value. Callers must therefore assert on the pointer before calling
// through it.
template <typename Fn>
Fn entry(const char* name) {
    void* library = probe();
    if (library == nullptr) {
        ADD_FAILURE() << "dlopen failed: " << dlerror();
        return nullptr;
    }
    // The cast checks nothing: Fn has to match the signature the library exports under this name,
    // or the call is undefined.
    auto fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (fn == nullptr)
        ADD_FAILURE() << "missing entry " << name;
    return fn;
}

template <typename Tuple, std::size_t... I>
std::uint32_t recogniseParametersHere(const Parameters& in, std::index_sequence<I...>) {
    std::uint32_t mask = 0;
    ((mask |= dynamic_cast<ActualParameter<std::tuple_element_t<I, Tuple>>*>(in.at(I).get())
                  ? (1u << I)
                  : 0u),
     ...);
    return mask;
}

// The same mask for return values, with TypedReturnValue as the class tried at each position.
template <typename Tuple, std::size_t... I>
std::uint32_t recogniseReturnValuesHere(const ReturnValues& in, std::index_sequence<I...>) {
    std::uint32_t mask = 0;
    ((mask |= dynamic_cast<TypedReturnValue<std::tuple_element_t<I, Tuple>>*>(in.at(I).get())
                  ? (1u << I)
                  : 0u),
     ...);
    return mask;
}

// Taking the wrapper as a template lets one function list the type information of both
// ActualParameter and TypedReturnValue. The pointers follow the tuple's order and stay valid,
// because type_info objects live as long as the program.
template <template <typename> class Wrapper, typename Tuple, std::size_t... I>
TypeInfos typeInfosHere(std::index_sequence<I...>) {
    return {&typeid(Wrapper<std::tuple_element_t<I, Tuple>>)...};
}

constexpr std::size_t kParameterCount = std::tuple_size_v<ParameterTypes>;
constexpr std::size_t kScalarCount = std::tuple_size_v<ScalarTypes>;
// One set bit for each type: three types would give (1 << 3) - 1 = 7. The masks are 32 bits wide,
// so the tuple must hold fewer than 32 types, as shifting 1u by 32 is undefined.
constexpr std::uint32_t kAllParameters = (1u << kParameterCount) - 1;
constexpr std::uint32_t kAllScalars = (1u << kScalarCount) - 1;

TEST(CrossBoundaryCast, PluginMadeValuesAreRecognisedByTheFramework) {
    auto makeParameters = entry<MakeParameters>("ReflectionProbe_makeParameters");
    auto makeReturnValues = entry<MakeReturnValues>("ReflectionProbe_makeReturnValues");
    // Both entries are looked up before this check, so one run reports each missing name, and no
    // null function pointer is called below.
    ASSERT_TRUE(makeParameters && makeReturnValues);

    Parameters parameters;
    makeParameters(parameters);
    ReturnValues values;
    makeReturnValues(values);
    // The sizes come first because at() would throw on a short list, and surplus elements in a
    // long one would go unnoticed by the masks.
    ASSERT_EQ(parameters.size(), kParameterCount);
    ASSERT_EQ(values.size(), kScalarCount);

    EXPECT_EQ(recogniseParametersHere<ParameterTypes>(parameters,
                                                      std::make_index_sequence<kParameterCount>()),
              kAllParameters);
    EXPECT_EQ(
        recogniseReturnValuesHere<ScalarTypes>(values, std::make_index_sequence<kScalarCount>()),
        kAllScalars);
    // The renderer's dynamic type tests see the plug-in's int (index 1) as a typed value, not as
    // a value without text of its own.
    EXPECT_EQ(ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString(
                  values.at(1)),
              "0");
}

// Results the plug-in builds itself in recycled blocks (make is inline) are the framework's
// classes too, and go back to the blocks of whichever thread releases them.
TEST(CrossBoundaryCast, PluginMadeRecycledResultsAreTheFrameworksAndMayBeReleasedAnywhere) {
    auto makeRecycled = entry<MakeReturnValues>("ReflectionProbe_makeRecycledReturnValues");
    ASSERT_TRUE(makeRecycled);
    ReturnValues values;
    makeRecycled(values);
    ASSERT_EQ(values.size(), kScalarCount);
    EXPECT_EQ(
        recogniseReturnValuesHere<ScalarTypes>(values, std::make_index_sequence<kScalarCount>()),
        kAllScalars);
    // Reads stored content as well as the class, so a recycled object with the right type but a
    // damaged type text would fail here.
    for (const auto& value : values)
        EXPECT_EQ(value->getReturnType(), "probe");
    EXPECT_EQ(ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString(
                  values.at(1)),
              "0");

    // The results in values were made on this thread and are released on another; those in
    // fromThread go the other way. Each join() comes before the next use of the vectors, so they
    // need no lock.
    ReturnValues fromThread;
    std::thread maker([&] { makeRecycled(fromThread); });
    maker.join();
    std::thread releaser([&] { values.clear(); });
    releaser.join();
    fromThread.clear();  // made on an ended thread, released here
    // After the crossings, this thread must still be able to make a recycled result.
    EXPECT_EQ(TypedReturnValue<int>::make("int", 5)->getReturnValue(), 5);
}

TEST(CrossBoundaryCast, FrameworkMadeValuesAreRecognisedByThePlugin) {
    auto recogniseParameters = entry<RecogniseParameters>("ReflectionProbe_recogniseParameters");
    auto recogniseReturnValues =
        entry<RecogniseReturnValues>("ReflectionProbe_recogniseReturnValues");
    ASSERT_TRUE(recogniseParameters && recogniseReturnValues);

    using ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings;
    // The array is sized by ParameterTypes, so a surplus name would not compile, while a missing
    // one would leave a null pointer at the end.
    const char* const types[kParameterCount] = {"char",
                                                "int",
                                                "unsigned int",
                                                "long",
                                                "float",
                                                "bool",
                                                "long long",
                                                "string",
                                                "wstring",
                                                "securestring",
                                                "list(char)",
                                                "list(int)",
                                                "list(unsigned int)",
                                                "list(long)",
                                                "list(float)",
                                                "list(bool)",
                                                "list(long long)",
                                                "list(string)",
                                                "list(wstring)",
                                                "list(securestring)"};
    Parameters parameters;
    for (const char* type : types) {
        // The text "1" serves for every type here: characters, numbers, bool, strings and lists of
        // one element. Stopping at a null result names the refused type, whereas the mask below
        // would only show a clear bit.
        parameters.push_back(GetFormalParameterFromStrings(type, "p", "1", nullptr, nullptr));
        ASSERT_NE(parameters.back(), nullptr) << type;
    }
    // These come from make_shared and not from make(), so plain allocation is covered beside the
    // recycled results of the test above. The type texts play no part in recognition, which rests
    // on the C++ class alone.
    ReturnValues values = {
        std::make_shared<TypedReturnValue<char>>("char", 'a'),
        std::make_shared<TypedReturnValue<int>>("int", 1),
        std::make_shared<TypedReturnValue<unsigned int>>("unsigned int", 1u),
        std::make_shared<TypedReturnValue<Long>>("long", Long(1)),
        std::make_shared<TypedReturnValue<float>>("float", 1.0f),
        std::make_shared<TypedReturnValue<bool>>("bool", true),
        std::make_shared<TypedReturnValue<long long>>("long long", 1LL),
        std::make_shared<TypedReturnValue<std::string>>("string", "s"),
        std::make_shared<TypedReturnValue<std::wstring>>("wstring", L"w"),
        std::make_shared<TypedReturnValue<plexa::SecureString>>(
            "securestring", plexa::SecureString(std::string("x"))),
    };

    EXPECT_EQ(recogniseParameters(parameters), kAllParameters);
    EXPECT_EQ(recogniseReturnValues(values), kAllScalars);
}

// TypeInfos holds pointers, so the comparison is by address and stricter than a successful
// dynamic_cast. Some C++ runtimes also match types by name, which would let two copies of the type
// information pass the other tests but not this one.
TEST(CrossBoundaryCast, BothSidesUseOneTypeIdentityPerInstance) {
    auto parameterTypeInfos = entry<ParameterTypeInfos>("ReflectionProbe_parameterTypeInfos");
    auto returnValueTypeInfos = entry<ReturnValueTypeInfos>("ReflectionProbe_returnValueTypeInfos");
    ASSERT_TRUE(parameterTypeInfos && returnValueTypeInfos);

    TypeInfos pluginParameters;
    parameterTypeInfos(pluginParameters);
    TypeInfos pluginValues;
    returnValueTypeInfos(pluginValues);
    const TypeInfos hereParameters =
        typeInfosHere<ActualParameter, ParameterTypes>(std::make_index_sequence<kParameterCount>());
    const TypeInfos hereValues =
        typeInfosHere<TypedReturnValue, ScalarTypes>(std::make_index_sequence<kScalarCount>());

    // Same addresses: the plug-in holds no copy of its own of these classes' type information.
    EXPECT_EQ(pluginParameters, hereParameters);
    EXPECT_EQ(pluginValues, hereValues);
}

TEST(CrossBoundaryCast, PluginFactoriesServeTheFrameworksParsing) {
    auto registerFactories = entry<RegisterFactories>("ReflectionProbe_registerFactories");
    ASSERT_TRUE(registerFactories);
    // Registration has to come before the parse, since it makes the enum name known to the
    // framework. The factory's code lies in the plug-in, and it stays callable because the library
    // is never unloaded.
    registerFactories();

    using ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings;
    auto parameter = std::dynamic_pointer_cast<ActualParameter<Long>>(
        GetFormalParameterFromStrings(kProbeEnumName, "ignored", "abcd", nullptr, nullptr));
    ASSERT_NE(parameter, nullptr);
    // The value 4 matches the four characters of "abcd". The name is the factory's own "length"
    // and not the "ignored" passed in, so the parser hands on the plug-in's parameter as it was
    // made.
    EXPECT_EQ(parameter->getParameterValue(), 4);
    EXPECT_EQ(parameter->getParameterName(), "length");
}

}  // namespace
}  // namespace PlexaUnified
