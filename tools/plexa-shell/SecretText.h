// Keeping secure-string values out of what the shell shows and keeps.
#pragma once

#include <string>
#include <vector>

namespace PlexaShell {

// The shell's texts that may carry a secure string's clear text: a `-p` parameter
// ("signIn=securestring:password:hunter2"), a `set` value ("securestring:hunter2"), a whole
// command line. Masking replaces a value by "********".
//
// Which values are masked: a value is shown only under a type the shell can name as holding no
// secret, the built-in value types other than secure strings ("int", "string", "long long", ...),
// their lists ("list(int)", ...), and "object", "null", "callback". Every other value is masked:
// a secure-string type (securestring, plexa::SecureString, list(securestring), in any letter
// case), a misspelt one ("securestrin", "sstring"), a missing or empty type, and also a plug-in's
// own type name (an enumeration or structure may carry a secret the shell cannot see). In a
// text too malformed to tell the value from the name, everything that could be the value is
// masked.
//
// Thread-safe: pure functions.
class SecretText {
public:
    static constexpr const char* kMask = "********";

    // True when `type` names a secure string or a list of them (in any letter case); for
    // rendering results, whose type the plug-in gives.
    static bool namesSecureString(const std::string& type);
    // True when `type` is one of the built-in type names whose values are shown (see above);
    // compared byte for byte, as the framework reads type names.
    static bool showsValue(const std::string& type);
    // The value of a parameter of `type` as an error message quotes it: "\"<value>\"" when
    // showsValue(type), otherwise the mask.
    static std::string shownValue(const std::string& type, const std::string& value);

    // A `-p` text ("METHOD=TYPE:NAME:VALUE", also malformed) with the value masked unless
    // showsValue(TYPE): "signIn=sstring:password:********", "signIn=password:********",
    // "signIn=********"; a text without '=' keeps only its first field ("signIn:********").
    static std::string maskParameter(const std::string& text);
    // A `set` value ("TYPE:VALUE", also malformed) with the value masked unless
    // showsValue(TYPE): "sstring:********", ":********"; a text without a type is the mask.
    static std::string maskTypedValue(const std::string& text);
    // One word of a command line whose role is not known: a `-p` text (with or without its
    // option) as maskParameter masks it, any other word naming a secure-string type with what
    // follows the type masked; other words unchanged.
    static std::string maskWord(const std::string& word);
    // A command line with every value masked, for the history: the argument of -p/--parameter
    // as maskParameter, the value of `set` as maskTypedValue, every other word as maskWord.
    // A line with nothing to mask is returned unchanged; otherwise words are re-quoted where
    // they hold blanks. A line with an unbalanced quote is read as if the quote were closed.
    static std::string maskLine(const std::string& line);
    // Overwrites the text's characters before it is freed or reused, then clears it.
    static void wipe(std::string& text) noexcept;
};

}  // namespace PlexaShell
