/// @file
/// ReflectionCallbackFactory: the process-wide registry of callback factories by type name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class ReflectionCallback;

/// Maps a type name (compared byte for byte, letter case included) to a function that makes a
/// callback object of that type. Plug-ins or the host fill it; the framework registers nothing.
///
/// ```
///  ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
///      "CallStateCallback", [](std::string) { return std::make_shared<MyCallback>(); });
///  auto callback = ReflectionCallbackFactory::GetReflectionCallback("CallStateCallback");
/// ```
///
/// Not thread-safe: there is no lock. Finish registering before lookups run on other threads;
/// lookups only read and may then run on any thread.
class PLEXA_EXPORT ReflectionCallbackFactory {
public:
    /// Makes the callback reflection for a callback type name.
    using FactoryMethod = std::function<std::shared_ptr<ReflectionCallback>(std::string)>;

    /// Registers `factory` under `name`; a later registration under the same name replaces it.
    static void AddCallbackFactoryMethodForCallback(std::string name, FactoryMethod factory);

    /// Calls the factory registered under exactly `name` with that name and returns what it
    /// returns. An unregistered name gives an empty handle and calls nothing. A factory registered
    /// empty throws std::bad_function_call; a factory's own exceptions pass through.
    static std::shared_ptr<ReflectionCallback> GetReflectionCallback(std::string name);

private:
    static std::map<std::string, FactoryMethod> factoryMethodMap;
};

}  // namespace PlexaUnified
