// Fuzz target: Base64 decoding in both alphabets, and the secure-string round trip.
//
// The first byte picks the alphabet; the rest is decoded as text and, separately, taken as
// bytes that are encoded and decoded again and kept in a SecureString.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "foundation/Base64.h"
#include "foundation/Base64Encoding.h"
#include "foundation/Base64urlEncoding.h"
#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"

using plexafuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const plexa::Encoding& encoding =
        (data[0] & 1) != 0
            ? static_cast<const plexa::Encoding&>(plexa::Base64urlEncoding::instance())
            : plexa::Base64Encoding::instance();
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Decoding arbitrary text: either refused or bytes that encode to a text decoding to the
    // same bytes.
    if (auto decoded = plexa::base64Decode(bytes, encoding)) {
        auto again = plexa::base64Decode(plexa::base64Encode(*decoded, encoding), encoding);
        check(again && *again == *decoded, "decoded bytes survive a second round");
    }

    // Encoding arbitrary bytes always decodes back to them.
    const std::string encoded = plexa::base64Encode(bytes, encoding);
    check(encoded.find_first_not_of(std::string(encoding.getAlphabet()) + "%3D=") ==
              std::string::npos,
          "encoded text uses the alphabet and padding only");
    auto back = plexa::base64Decode(encoded, encoding);
    check(back && *back == bytes, "encoded bytes decode back");

    // The secure string gives back every byte, NUL bytes included.
    plexa::SecureString secure(bytes);
    plexa::SecureStringBuffer clear;
    secure.getClearText(clear);
    check(clear.length() == bytes.size(), "clear text has the stored length");
    check(bytes.empty() || std::memcmp(clear.c_str(), bytes.data(), bytes.size()) == 0,
          "clear text has the stored bytes");
    plexa::SecureString copy = secure;
    plexa::SecureStringBuffer fromCopy;
    copy.getClearText(fromCopy);
    check(fromCopy.length() == bytes.size(), "a copy reads the same text");
    return 0;
}
