/// @file
/// The parameter value of a reflected enumeration, and the table of its names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PlexaUnified {

/// What a request gave for an enumeration parameter: the text as written and the value it names,
/// or no value when the text names none. The parameter factory that enumeration\<E>() registers
/// makes one for every text, so a member that refuses an unknown name refuses it in its own
/// accepts check (and the interpreter reports the parameters as not valid) instead of the text
/// failing to parse.
///
/// Not thread-safe: a plain value.
template <class E>
struct EnumerationValue {
    /// The text the parameter arrived as.
    std::string name;
    /// The value the text names, or none when it names no value.
    std::optional<E> value;
};

/// The names of the values of enumeration `E`, in declaration order, as enumeration\<E>() recorded
/// them. Filled while a plug-in registers its reflection (dispatcher thread), read afterwards.
template <class E>
class EnumerationTable {
public:
    /// Records the names and values, in declaration order (replacing earlier ones).
    static void set(std::vector<std::pair<std::string, E>> values) {
        entries() = std::move(values);
    }

    /// The value a name stands for (byte for byte), or none.
    static std::optional<E> find(const std::string& name) {
        for (const auto& [text, value] : entries())
            if (text == name)
                return value;
        return std::nullopt;
    }

    /// The name of a value; the empty text for a value the table does not list.
    static std::string nameOf(E value) {
        for (const auto& [text, candidate] : entries())
            if (candidate == value)
                return text;
        return {};
    }

    /// The position of a name in declaration order, or -1.
    static int ordinalOf(const std::string& name) {
        const auto& all = entries();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].first == name)
                return static_cast<int>(i);
        return -1;
    }

private:
    static std::vector<std::pair<std::string, E>>& entries() {
        static std::vector<std::pair<std::string, E>> table;
        return table;
    }
};

}  // namespace PlexaUnified
