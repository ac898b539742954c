/// @file
/// The description of a Base64 alphabet: its 64 characters, its decoding table and its padding.
#pragma once

#include <string>

#include "foundation/Export.h"

namespace plexa {

/// One Base64 variant. Implementations are constants that live for the whole run; the
/// process has one instance of each (Base64Encoding::instance(), Base64urlEncoding::instance()).
/// Thread-safe: every operation only reads constants.
class PLEXA_EXPORT Encoding {
public:
    virtual ~Encoding();

    /// The 64 characters of the alphabet, in the order of their values 0 to 63 (NUL-terminated).
    virtual const char* getAlphabet() const = 0;

    /// 256 entries indexed by byte value: each alphabet character's value (0 to 63), 0 for "=",
    /// and 255 for every other byte.
    virtual const unsigned char* getDecodeTable() const = 0;

    /// The padding as it is written in encoded text of this variant.
    virtual const std::string& getPadding() const = 0;

    /// The padding character itself, "=".
    virtual const std::string& getPlainPadding() const = 0;

    /// True for the variant whose encoded text may stand in a URL unchanged.
    virtual bool isUrlSafe() const = 0;

protected:
    constexpr Encoding() = default;
    /// Copyable.
    ///@{
    Encoding(const Encoding&) = default;
    Encoding& operator=(const Encoding&) = default;
    ///@}
};

}  // namespace plexa
