// Test helper: the argument and environment arrays exec and posix_spawn take.
#pragma once

#include <string>
#include <vector>

namespace plexatest {

// Pointers to the texts of `texts`, ended by a null pointer. `texts` must outlive the array and
// stay unchanged while it is used.
inline std::vector<char*> execArguments(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace plexatest
