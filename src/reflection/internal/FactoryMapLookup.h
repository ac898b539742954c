// The lookup the reflection registries share: find a factory by name and call it.
#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <utility>

namespace PlexaUnified::detail {

// Calls the factory registered under `name` in `map` with `args` and returns its result
// unchanged (its exceptions pass to the caller); an empty result, calling nothing, when `name`
// is not registered. Only reads `map`.
template <typename Factory, typename... Args>
auto callRegisteredFactory(const std::map<std::string, Factory>& map, const std::string& name,
                           Args&&... args) -> std::invoke_result_t<const Factory&, Args...> {
    auto it = map.find(name);
    if (it == map.end()) {
        return {};
    }
    return it->second(std::forward<Args>(args)...);
}

}  // namespace PlexaUnified::detail
