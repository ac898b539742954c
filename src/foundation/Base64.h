/// @file
/// Base64 encoding and strict decoding of byte strings with either alphabet.
///
/// ```
///  std::string text = plexa::base64Encode(bytes, plexa::Base64urlEncoding::instance());
///  std::optional<std::string> back = plexa::base64Decode(text,
///  plexa::Base64urlEncoding::instance());
/// ```
///
/// Both functions take the alphabet, the decoding table and the padding texts from the given
/// encoding. Thread-safe: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Base64Encoding.h"
#include "foundation/Encoding.h"
#include "foundation/Export.h"

namespace plexa {

/// Encodes `bytes` (any byte values) in groups of three into four alphabet characters; a last
/// group of one or two bytes is completed with two or one padding texts (encoding.getPadding(),
/// so "%3D" for the URL-safe variant). No line breaks.
PLEXA_EXPORT std::string base64Encode(std::string_view bytes,
                                      const Encoding& encoding = Base64Encoding::instance());

/// Decodes `text`, strictly: every character must belong to the alphabet, the text must come in
/// whole groups of four, a last group may end in one or two paddings (getPadding() or
/// getPlainPadding(), the same form throughout), and the bits a padded group leaves unused must
/// be zero. Answers the bytes, or an empty optional for any other input. Blanks and line breaks
/// are rejected too. The empty text decodes to no bytes.
PLEXA_EXPORT std::optional<std::string> base64Decode(
    std::string_view text, const Encoding& encoding = Base64Encoding::instance());

}  // namespace plexa
