// BusValue: one D-Bus value as plain data.
#include "bus/BusValue.h"

#include <utility>

namespace PlexaUnified::Bus {

// Builds D-Bus values as trees of plain data. Each factory pairs a signature with either a basic
// part or children, and containers derive their signature from what they hold, so a tree describes
// its own type from the root. The private constructor checks nothing: callers of basic(), array()
// and packedArray() must pass a code or signature that fits the data. A packed array is the
// exception in shape, keeping its elements as raw bytes in the basic part and leaving the children
// empty.
BusValue::BusValue(std::string signature, Basic basic, std::vector<BusValue> children)
    : signature_(std::move(signature)), basic_(std::move(basic)), children_(std::move(children)) {}

BusValue BusValue::boolean(bool value) {
    return BusValue("b", value, {});
}
BusValue BusValue::byte(std::uint8_t value) {
    // The cast selects the unsigned 64-bit alternative of Basic, the one asUInt64() reads. Reading
    // a different alternative from the stored one makes std::get throw.
    return BusValue("y", static_cast<std::uint64_t>(value), {});
}
BusValue BusValue::int32(std::int32_t value) {
    return BusValue("i", static_cast<std::int64_t>(value), {});
}
BusValue BusValue::uint32(std::uint32_t value) {
    return BusValue("u", static_cast<std::uint64_t>(value), {});
}
BusValue BusValue::int64(std::int64_t value) {
    return BusValue("x", value, {});
}
BusValue BusValue::uint64(std::uint64_t value) {
    return BusValue("t", value, {});
}
BusValue BusValue::real(double value) {
    return BusValue("d", value, {});
}
BusValue BusValue::string(std::string value) {
    return BusValue("s", std::move(value), {});
}
BusValue BusValue::objectPath(std::string value) {
    return BusValue("o", std::move(value), {});
}

BusValue BusValue::basic(char typeCode, Basic value) {
    return BusValue(std::string(1, typeCode), std::move(value), {});
}

BusValue BusValue::array(std::string elementSignature, std::vector<BusValue> items) {
    // The element signature is passed in, not taken from the items, so an empty array still has a
    // full type such as "as".
    return BusValue("a" + elementSignature, {}, std::move(items));
}

BusValue BusValue::variant(BusValue inner) {
    std::vector<BusValue> children;
    children.push_back(std::move(inner));
    return BusValue("v", {}, std::move(children));
}

BusValue BusValue::dictEntry(BusValue key, BusValue value) {
    // Read the signatures before the moves below, which may leave key and value without theirs. A
    // string key with a variant value gives "{sv}".
    std::string signature = "{" + key.signature() + value.signature() + "}";
    std::vector<BusValue> children;
    children.push_back(std::move(key));
    children.push_back(std::move(value));
    return BusValue(std::move(signature), {}, std::move(children));
}

BusValue BusValue::structure(std::vector<BusValue> fields) {
    std::string signature = "(";
    for (const BusValue& field : fields) {
        signature += field.signature();
    }
    signature += ")";
    // Moving the fields is the last step because the loop above still needs their signatures; an
    // int32 and a string give "(is)".
    return BusValue(std::move(signature), {}, std::move(fields));
}

// The element code must have a non-zero widthOf(), since packedCount() divides by it. Equality
// also compares the packed flag, so a packed array never equals one built from separate items,
// even with the same numbers.
BusValue BusValue::packedArray(char elementCode, std::string bytes) {
    BusValue value(std::string("a") + elementCode, std::move(bytes), {});
    value.packed_ = true;
    return value;
}

// The zero for other codes doubles as a test: BusWire reads an array as packed only when its
// element code has a width here.
std::size_t BusValue::widthOf(char typeCode) {
    switch (typeCode) {
        case 'y':
            return 1;
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
            return 4;
        case 'x':
        case 't':
        case 'd':
            return 8;
        default:
            return 0;
    }
}

bool BusValue::isBasic() const {
    // Looks at the first character alone, which is enough because a container's signature starts
    // with "a", "v", "{" or "(". A default-made value has code '\0' and is not basic.
    switch (typeCode()) {
        case 'y':
        case 'b':
        case 'n':
        case 'q':
        case 'i':
        case 'u':
        case 'x':
        case 't':
        case 'd':
        case 's':
        case 'o':
        case 'g':
        case 'h':
            return true;
        default:
            return false;
    }
}

}  // namespace PlexaUnified::Bus
