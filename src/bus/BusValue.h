/// @file
/// BusValue: one D-Bus value as plain data, so it can cross from the dispatcher thread to the bus
/// thread without touching the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified::Bus {

/// A complete D-Bus value of one single complete type: a basic value (y b n q i u x t d s o g), an
/// array (`a` + element signature), a variant (`v`), a dictionary entry (`{kv}`) or a structure
/// (`(...)`). Built on one thread and read on another; holds no reference to any connection.
///
/// ```
///  auto dict = BusValue::array("{sv}", {BusValue::dictEntry(BusValue::string("n"),
///                                                          BusValue::variant(BusValue::int32(1)))});
/// ```
///
/// Thread-safety: a value type; distinct objects may be used on distinct threads.
class PLEXA_EXPORT BusValue {
public:
    /// The stored form of a basic value: integers widened to 64 bits, texts as std::string.
    using Basic =
        std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string>;

    BusValue() = default;

    /// Basic values of the D-Bus types b, y, i, u, x, t, d, s and o.
    ///@{
    static BusValue boolean(bool value);
    static BusValue byte(std::uint8_t value);
    static BusValue int32(std::int32_t value);
    static BusValue uint32(std::uint32_t value);
    static BusValue int64(std::int64_t value);
    static BusValue uint64(std::uint64_t value);
    static BusValue real(double value);
    static BusValue string(std::string value);
    static BusValue objectPath(std::string value);
    ///@}
    /// A basic value of any basic type code, from the decoded parts.
    static BusValue basic(char typeCode, Basic value);
    /// An array whose elements have `elementSignature`; `items` must all have it.
    static BusValue array(std::string elementSignature, std::vector<BusValue> items);
    /// A variant holding `inner`, a dictionary entry, a structure of `fields`.
    ///@{
    static BusValue variant(BusValue inner);
    static BusValue dictEntry(BusValue key, BusValue value);
    static BusValue structure(std::vector<BusValue> fields);
    ///@}

    /// An array of fixed-size basic elements (`y b n q i u x t d`) held packed as its wire
    /// bytes: each element `widthOf(elementCode)` bytes in host order (`b` as a 32-bit 0 or 1).
    /// Such an array takes the memory of its bytes, not one value per element.
    static BusValue packedArray(char elementCode, std::string bytes);
    /// The wire width of a fixed-size basic type code; 0 for any other code.
    static std::size_t widthOf(char typeCode);

    /// The value's D-Bus signature ("i", "as", "a{sv}", ...); empty for a default-made value.
    const std::string& signature() const { return signature_; }
    /// The first character of the signature ('\\0' for a default-made value), and whether the value
    /// is of a basic type.
    ///@{
    char typeCode() const { return signature_.empty() ? '\0' : signature_[0]; }
    bool isBasic() const;
    ///@}

    /// The basic parts; each answers the stored value, converting nothing. Signed integer types
    /// are kept as int64, unsigned (and `y`) as uint64, `b` as bool, `d` as double, `s o g` as
    /// text.
    ///@{
    bool asBool() const { return std::get<bool>(basic_); }
    std::int64_t asInt64() const { return std::get<std::int64_t>(basic_); }
    std::uint64_t asUInt64() const { return std::get<std::uint64_t>(basic_); }
    double asDouble() const { return std::get<double>(basic_); }
    const std::string& asString() const { return std::get<std::string>(basic_); }
    ///@}
    /// The stored basic part as it is.
    const Basic& basicValue() const { return basic_; }

    /// Array elements, the one inner value of a variant, the key and value of a dictionary entry,
    /// the fields of a structure. Empty for a packed array.
    const std::vector<BusValue>& children() const { return children_; }

    /// Whether the value is a packed array.
    bool isPacked() const { return packed_; }
    /// A packed array's wire bytes.
    const std::string& packedBytes() const { return std::get<std::string>(basic_); }
    /// A packed array's number of elements; 0 for any other value.
    std::size_t packedCount() const {
        return packed_ ? packedBytes().size() / widthOf(signature_[1]) : 0;
    }
    /// Element `index` of a packed array read as T (the element's C type: std::uint8_t for `y`,
    /// std::int32_t for `b` and `i`, ...).
    template <typename T>
    T packedAt(std::size_t index) const {
        T value{};
        std::memcpy(&value, packedBytes().data() + index * sizeof(T), sizeof(T));
        return value;
    }

    /// Equal when signature, basic part and children are equal.
    bool operator==(const BusValue& other) const = default;

private:
    BusValue(std::string signature, Basic basic, std::vector<BusValue> children);

    std::string signature_;
    Basic basic_;
    std::vector<BusValue> children_;
    bool packed_ = false;
};

}  // namespace PlexaUnified::Bus
