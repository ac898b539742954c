/// @file
/// The return value that carries a list of built-in values.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reflection/ListReturnValue.h"
#include "reflection/ToStringConversions.h"

namespace PlexaUnified {

class Reflector;

/// A list of values of one built-in type (`int`, `std::string`, ...), typed "list(int)" and so
/// on. Its text is the elements' texts joined by the separator that parameter texts of that list
/// type use ("|" between texts, ";" between other values), so the text reads back as a parameter.
///
/// Thread-safety: immutable after construction.
template <class T>
class ValueListReturnValue : public ListReturnValue {
public:
    /// A list of `values` under the type text `type` ("list(int)").
    ValueListReturnValue(std::string type, std::vector<T> values)
        : ListReturnValue(std::move(type)), values_(std::move(values)) {}

    std::string getString() override {
        constexpr bool isText = std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring> ||
                                std::is_same_v<T, plexa::SecureString>;
        const char* separator = isText ? "|" : ";";
        std::string text;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (i > 0)
                text += separator;
            const T& value = values_[i];
            text +=
                ReflectionTypeConversion::ToStringConversions::primitiveReturnTypeAsString(value);
        }
        return text;
    }

    std::shared_ptr<Reflector> getReflector() override { return {}; }
    int size() override { return static_cast<int>(values_.size()); }

    /// The values, in list order.
    const std::vector<T>& values() const { return values_; }

private:
    std::vector<T> values_;
};

}  // namespace PlexaUnified
