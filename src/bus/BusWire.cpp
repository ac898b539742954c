// BusWire: BusValues read from and written into sd-bus messages.
#include "bus/internal/BusWire.h"

#include <cerrno>
#include <cstdint>

#include "bus/internal/SdBusHandles.h"

namespace PlexaUnified::Bus::BusWire {

namespace {

// Converts between sd-bus messages and BusValue trees, in both directions by recursion. Reading
// goes from readArguments() through readItems() to readValue(), which hands containers to
// readContainer() and so back to readItems(). Writing goes through appendValue() and
// appendContainer() in the same way. One ReadBudget is passed down the whole read, so nested
// content draws on the same allowance as the top level. Functions return sd-bus style codes, where
// a negative number is an error that stops the walk at once. Outgoing strings and error texts are
// first made valid UTF-8.
int readValue(sd_bus_message* message, char type, const char* contents, BusValue& out,
              ReadBudget& budget);

// Reads until the current container, or the message at top level, has no more values; peeking then
// gives 0, which is returned as success. On an error, the items read so far stay in the vector.
int readItems(sd_bus_message* message, std::vector<BusValue>& items, ReadBudget& budget) {
    for (;;) {
        char type = 0;
        const char* contents = nullptr;
        int r = sd_bus_message_peek_type(message, &type, &contents);
        if (r <= 0) {
            return r;
        }
        BusValue item;
        r = readValue(message, type, contents, item, budget);
        if (r < 0) {
            return r;
        }
        items.push_back(std::move(item));
    }
}

template <typename Wire, typename Stored>
int readNumber(sd_bus_message* message, char type, BusValue& out) {
    // sd-bus writes straight through this pointer, so Wire must have exactly the width of the type
    // code. Stored is the 64-bit or double form that BusValue keeps, so an 'n' is read as int16
    // and stored as int64.
    Wire v{};
    const int r = sd_bus_message_read_basic(message, type, &v);
    out = BusValue::basic(type, static_cast<Stored>(v));
    return r;
}

int readBasic(sd_bus_message* message, char type, BusValue& out, ReadBudget& budget) {
    switch (type) {
        case 'y':
            return readNumber<std::uint8_t, std::uint64_t>(message, type, out);
        case 'b': {
            // sd-bus hands out a boolean as an int, so reading into a C++ bool would write past
            // it.
            int v = 0;
            const int r = sd_bus_message_read_basic(message, type, &v);
            out = BusValue::boolean(v != 0);
            return r;
        }
        case 'n':
            return readNumber<std::int16_t, std::int64_t>(message, type, out);
        case 'q':
            return readNumber<std::uint16_t, std::uint64_t>(message, type, out);
        case 'i':
            return readNumber<std::int32_t, std::int64_t>(message, type, out);
        case 'u':
            return readNumber<std::uint32_t, std::uint64_t>(message, type, out);
        case 'x':
            return readNumber<std::int64_t, std::int64_t>(message, type, out);
        case 't':
            return readNumber<std::uint64_t, std::uint64_t>(message, type, out);
        case 'd':
            return readNumber<double, double>(message, type, out);
        case 's':
        case 'o':
        case 'g': {
            const char* v = nullptr;
            const int r = sd_bus_message_read_basic(message, type, &v);
            // The characters belong to the message, so they are copied to let the value outlive
            // it.
            std::string text(v ? v : "");
            // The text's length is charged on top of the flat charge readValue() has already made
            // for the value.
            if (!budget.charge(text.size())) {
                return -E2BIG;
            }
            out = BusValue::basic(type, std::move(text));
            return r;
        }
        case 'h': {
            int fd = -1;
            // The descriptor is still read, so that the message moves on to the next value; only
            // -1 is stored in its place.
            const int r = sd_bus_message_read_basic(message, type, &fd);
            out = BusValue::basic('h', static_cast<std::int64_t>(-1));  // never passed on
            return r;
        }
        default:
            return -EINVAL;
    }
}

int readContainer(sd_bus_message* message, char type, const char* contents, BusValue& out,
                  ReadBudget& budget) {
    // The contents must be a single fixed-size code: "ai" has contents "i" and takes this path,
    // while "as" and "a{sv}" go through the element loop below.
    if (type == 'a' && contents && contents[1] == '\0' && BusValue::widthOf(contents[0]) != 0) {
        // Fixed-size elements: one piece, no value per element.
        const void* data = nullptr;
        std::size_t size = 0;
        const int r = sd_bus_message_read_array(message, contents[0], &data, &size);
        if (r < 0) {
            return r;
        }
        // Charged before the copy, so an array beyond the budget costs no further memory. The
        // pointer refers to the message's own storage, hence the copy into a string.
        if (!budget.charge(size)) {
            return -E2BIG;
        }
        out = BusValue::packedArray(contents[0], std::string(static_cast<const char*>(data), size));
        return 1;
    }
    int r = sd_bus_message_enter_container(message, type, contents);
    if (r < 0) {
        return r;
    }
    std::vector<BusValue> items;
    r = readItems(message, items, budget);
    if (r < 0) {
        return r;
    }
    // readItems() has stopped at the end of the container, which sd-bus requires before it can be
    // left. Without this step the next peek would still look inside it.
    r = sd_bus_message_exit_container(message);
    if (r < 0) {
        return r;
    }
    if (type == 'a') {
        // For an array, the contents text is the element signature, so the type survives even when
        // no items were read.
        out = BusValue::array(contents, std::move(items));
    } else if (type == 'v') {
        out = items.empty() ? BusValue() : BusValue::variant(std::move(items.front()));
    } else if (type == 'e' && items.size() == 2) {
        out = BusValue::dictEntry(std::move(items[0]), std::move(items[1]));
    } else {
        out = BusValue::structure(std::move(items));
    }
    return 1;
}

int readValue(sd_bus_message* message, char type, const char* contents, BusValue& out,
              ReadBudget& budget) {
    // Every value costs its own size before it is read, containers included. Empty strings and
    // empty arrays therefore use up the budget as well, and a message cannot grow into an
    // unbounded number of tiny values.
    if (!budget.charge(sizeof(BusValue))) {
        return -E2BIG;
    }
    switch (type) {
        case 'a':
        case 'v':
        case 'r':
        case 'e':
            return readContainer(message, type, contents, out, budget);
        default:
            return readBasic(message, type, out, budget);
    }
}

template <typename T>
int appendNumber(sd_bus_message* message, char type, T value) {
    return sd_bus_message_append_basic(message, type, &value);
}

int appendContainer(sd_bus_message* message, const BusValue& value) {
    const std::string& signature = value.signature();
    char container = value.typeCode();
    // A packed array has no children, so the general path below would write it as an empty array.
    if (value.isPacked()) {
        return sd_bus_message_append_array(message, signature[1], value.packedBytes().data(),
                                           value.packedBytes().size());
    }
    std::string contents;
    if (container == 'a') {
        // sd-bus wants the contents without the container's own code: "a{sv}" opens an array with
        // contents "{sv}".
        contents = signature.substr(1);
    } else if (container == 'v') {
        contents = value.children().empty() ? "" : value.children().front().signature();
    } else {
        // Strips both brackets, so "(is)" opens with contents "is". sd-bus names these containers
        // 'r' and 'e', whereas the signature stored in a BusValue spells them with brackets.
        contents = signature.substr(1, signature.size() - 2);
        container = container == '{' ? 'e' : 'r';
    }
    int r = sd_bus_message_open_container(message, container, contents.c_str());
    if (r < 0) {
        return r;
    }
    for (const BusValue& child : value.children()) {
        r = appendValue(message, child);
        if (r < 0) {
            return r;
        }
    }
    return sd_bus_message_close_container(message);
}

// The length of the well-formed UTF-8 sequence at `text[i]`; 0 when there is none.
std::size_t sequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) {
        // A zero byte also answers 0, though it is valid UTF-8; validUtf8() tells the two cases
        // apart.
        return c == 0 ? 0 : 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // Lead bytes 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII
    // characters.
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        // Only the second byte has a narrower range. After 0xe0 it starts at 0xa0 to rule out
        // overlong forms, and after 0xed it ends at 0x9f to rule out the surrogates U+D800 to
        // U+DFFF.
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        // After 0xf0 the lower limit rules out overlong forms; after 0xf4 the upper limit keeps
        // the character at or below U+10FFFF.
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length test must come first, as it keeps the byte reads here and in the loop below
    // inside the text.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) {
            return 0;
        }
    }
    return length;
}

}  // namespace

// Appends to the vector without clearing it. After a negative result it may hold the arguments
// read before the failure.
int readArguments(sd_bus_message* message, std::vector<BusValue>& out, ReadBudget& budget) {
    return readItems(message, out, budget);
}

// The type code decides which stored alternative is read, so a value made with basic() must hold
// the one that fits its code. The casts undo the widening done on reading, giving sd-bus a
// variable of the exact wire width.
int appendValue(sd_bus_message* message, const BusValue& value) {
    switch (value.typeCode()) {
        case 'y':
            return appendNumber(message, 'y', static_cast<std::uint8_t>(value.asUInt64()));
        case 'b':
            // The conditional yields an int, the form in which sd-bus takes a boolean.
            return appendNumber(message, 'b', value.asBool() ? 1 : 0);
        case 'n':
            return appendNumber(message, 'n', static_cast<std::int16_t>(value.asInt64()));
        case 'q':
            return appendNumber(message, 'q', static_cast<std::uint16_t>(value.asUInt64()));
        case 'i':
            return appendNumber(message, 'i', static_cast<std::int32_t>(value.asInt64()));
        case 'u':
            return appendNumber(message, 'u', static_cast<std::uint32_t>(value.asUInt64()));
        case 'x':
            return appendNumber(message, 'x', value.asInt64());
        case 't':
            return appendNumber(message, 't', value.asUInt64());
        case 'd':
            return appendNumber(message, 'd', value.asDouble());
        case 's':
            // sd-bus refuses strings that are not valid UTF-8, so one bad byte would otherwise
            // fail the whole message.
            return sd_bus_message_append_basic(message, 's', validUtf8(value.asString()).c_str());
        case 'o':
        case 'g':
            // Paths and signatures go out unchanged, since replacing characters would name
            // something else; a malformed one comes back as an error.
            return sd_bus_message_append_basic(message, value.typeCode(), value.asString().c_str());
        case 'a':
        case 'v':
        case '{':
        case '(':
            return appendContainer(message, value);
        default:
            // Reached by a default-made value, which has no signature, and by 'h', so descriptors
            // are not written.
            return -EINVAL;
    }
}

int replyError(sd_bus_message* call, const char* name, const std::string& text,
               const char* fallbackText) {
    // A caller that asked for no reply gets none, and 0 is returned as success.
    if (sd_bus_message_get_expect_reply(call) <= 0) {
        return 0;
    }
    detail::ErrorHolder error;
    sd_bus_error_set(error.get(), name, validUtf8(text).c_str());
    const int r = sd_bus_reply_method_error(call, error.get());
    if (r >= 0) {
        return r;
    }
    // Second attempt, with the same error name, for when the first reply could not be sent. The
    // fallback text does not pass through validUtf8(), so it must already be valid.
    detail::ErrorHolder fallback;
    sd_bus_error_set(fallback.get(), name, fallbackText);
    return sd_bus_reply_method_error(call, fallback.get());
}

// Copies well-formed sequences whole and replaces each byte that starts none with U+FFFD. After a
// bad byte it moves on by one only, so that good text right behind it is kept: the bytes e2 82 41
// become two replacement characters and "A".
std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceAt(text, i);
        if (length == 0 && text[i] == '\0') {
            out += '\0';
            ++i;
        } else if (length == 0) {
            out += "\xef\xbf\xbd";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace PlexaUnified::Bus::BusWire
