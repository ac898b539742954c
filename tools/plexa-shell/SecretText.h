// Keeping secure-string values out of what the shell shows and keeps.
#pragma once

#include <string>
#include <vector>

namespace PlexaShell {

// The shell's texts that may carry a secure string's clear text: a `-p` parameter
// ("signIn=securestring:password:hunter2"), a `set` value ("securestring:hunter2"), a whole
// command line. Masking replaces the value by "********" wherever a secure-string type
// (securestring, plexa::SecureString, list(securestring), in any letter case) names it, and in a
// text too malformed to tell the value from the name, everything after the type.
//
// Thread-safe: pure functions.
class SecretText {
public:
    static constexpr const char* kMask = "********";

    // True when `type` names a secure string or a list of them.
    static bool namesSecureString(const std::string& type);
    // One word of a command line (a -p text, a set value) with every secure value masked.
    static std::string maskWord(const std::string& word);
    // A command line with every secure value masked, for the history; words are re-quoted where
    // they hold blanks. A line that does not split (an unbalanced quote) is masked from the first
    // secure-string type on.
    static std::string maskLine(const std::string& line);
    // Overwrites the text's characters before it is freed or reused, then clears it.
    static void wipe(std::string& text) noexcept;
};

}  // namespace PlexaShell
