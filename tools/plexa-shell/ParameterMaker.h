// Making a request parameter from the texts the shell was given.
#pragma once

#include <memory>
#include <string>

#include "ParameterText.h"
#include "Result.h"

namespace PlexaUnified {
class FormalParameter;
class HostSession;
}  // namespace PlexaUnified

namespace PlexaShell {

// Makes parameters through the host session (so that "object" parameters find the remembered
// objects), after checking what the framework would read differently from what was meant: a
// built-in list of numbers or booleans given with the text separator '|', a list(char) element
// longer than one character. A value the type cannot be made from is a bad-input failure naming
// the type, the value (masked for a secure type) and, for whole numbers, the type's range.
//
// Not thread-safe: the session's thread only. The host session must outlive it.
class ParameterMaker {
public:
    explicit ParameterMaker(PlexaUnified::HostSession& host) : host_(host) {}

    // The parameter; `where` names it in a failure ("-p contactAt=...").
    Result<std::shared_ptr<PlexaUnified::FormalParameter>> make(const ParameterText& text,
                                                                const std::string& where) const;

private:
    PlexaUnified::HostSession& host_;
};

}  // namespace PlexaShell
