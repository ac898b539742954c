/// @file
/// Reads the parameter text a reflector gives for a member ("string displayName, int index").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Export.h"
#include "reflection/MemberSignature.h"

namespace PlexaUnified {

/// The one reader of members' parameter texts for hosts. The texts belong to the plug-ins
/// (Method::getParameters() of a hand-written method is free-form): this reader never rejects or
/// changes what a plug-in stored, it only says whether it could read it.
///
/// Syntax: parameters separated by commas outside parentheses; in each, blanks at both ends are
/// dropped and runs of blanks inside count as one; the last blank-separated word is the parameter's
/// name and everything before it its type ("unsigned int count" is type "unsigned int", name
/// "count"; "list(long long) ids" is type "list(long long)", name "ids"). A text of blanks only is
/// zero parameters.
///
/// The rule for texts it cannot read: a text with unbalanced parentheses, an empty parameter
/// ("int a,,int b"), a parameter of one word, or a name holding a parenthesis is unreadable as a
/// whole: `readable` is false, `parameters` is empty and `text` keeps the text unchanged, for the
/// host to show as it stands. Hosts treat an unreadable text as "parameters unknown".
///
/// ```
///  auto read = MemberParameterText::parse(method->getParameters());
///  if (read.readable) for (auto& p : read.parameters) use(p.type, p.name);
/// ```
///
/// Thread-safety: stateless; any thread.
class PLEXA_EXPORT MemberParameterText {
public:
    /// What parse() read.
    struct Result {
        std::string text;  ///< the text given, unchanged
        /// Whether the text follows the syntax; false for a text it cannot read.
        bool readable = true;
        /// The parameters in text order, each with its type and name; empty when not readable.
        std::vector<ParameterSignature> parameters;
    };

    MemberParameterText() = delete;

    /// Reads `text` as described above. Never throws except std::bad_alloc.
    [[nodiscard]] static Result parse(std::string_view text);
};

}  // namespace PlexaUnified
