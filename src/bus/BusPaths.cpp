// BusPaths: the bridge's object paths.
#include "bus/internal/BusPaths.h"

namespace PlexaUnified::Bus::BusPaths {

// Makes a name usable as one element of an object path: ASCII letters and digits stay, and every
// other byte becomes "_" plus two lowercase hex digits, so "a_b" gives "a_5fb".
std::string encodeElement(const std::string& name) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // No other name encodes to a lone "_", because an escaped byte is always followed by its two
    // digits.
    return out.empty() ? "_" : out;
}

}  // namespace PlexaUnified::Bus::BusPaths
