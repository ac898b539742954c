/// @file
/// The text form of a structure registered with fields: fields joined by ",", escaped with `\`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

/// The syntax of a structure's text when structure\<S>().field(...) makes it:
///
/// ```
///  structure   field "," field "," ...        one text per field, in registration order
///  list        structure ";" structure ...    a "list(S)" parameter; the empty text is no element
/// ```
///
/// Inside a field text, `\` escapes the next character: the writer puts `\` before every `\`,
/// ",", ";" and "|" of a field's own text, so a structure's text holds none of the separators
/// "," ";" "|" unescaped and can itself be an element of a list text. The reader splits at the
/// unescaped separator and removes the escapes; a text ending in a lone `\` is refused. A field
/// text is written and read as the field's type writes and reads it ("7", "true", "Away").
///
/// ```
///  FieldText::join({"Ada", "a,b"})   == "Ada,a\,b"
///  FieldText::split("Ada,a\,b", ',') == {"Ada", "a,b"}
/// ```
///
/// Thread-safety: stateless; any thread.
class PLEXA_EXPORT FieldText {
public:
    FieldText() = delete;

    /// `text` with `\` before every `\`, ",", ";" and "|".
    [[nodiscard]] static std::string escape(std::string_view text);

    /// The field texts escaped and joined with `separator`.
    [[nodiscard]] static std::string join(const std::vector<std::string>& pieces,
                                          char separator = ',');

    /// The pieces of `text` between unescaped `separator`s, unescaped when `unescape` is true
    /// (a list is split without unescaping, so its elements keep their own escapes). An empty text
    /// is one empty piece. std::nullopt for a text that ends in a lone `\`.
    [[nodiscard]] static std::optional<std::vector<std::string>> split(std::string_view text,
                                                                       char separator = ',',
                                                                       bool unescape = true);
};

}  // namespace PlexaUnified
