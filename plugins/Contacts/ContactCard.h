// ContactCard: the plain data a contact is made from, the reflected structure "ContactCard".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace PlexaSamples::Contacts {

// A contact card: display name, e-mail address (the contact's key in its service) and an
// optional phone number. As a parameter text it is written
//
//   Display Name;e-mail[;phone]            e.g.  Alice Liddell;alice@example.com;+44 1865 270000
//
// and a list of cards ("list(ContactCard)") separates cards with "|". A plain value; copies are
// independent.
//
// Not thread-safe: a plain value; copy it to share.
struct ContactCard {
    static constexpr const char* kReflectedName = "ContactCard";

    std::string displayName;
    std::string email;
    std::string phone;

    // The card a text names, or nothing when the text is malformed: not two or three fields,
    // an empty display name, or an e-mail address without exactly one "@" with text on both
    // sides (blanks are not allowed in it). Blanks around each field are dropped.
    static std::optional<ContactCard> parse(const std::string& text);

    // The cards a list text names ("|" between cards), or nothing when any card is malformed.
    // The empty text is the empty list.
    static std::optional<std::vector<ContactCard>> parseList(const std::string& text);

    // The parameter text of the card (the form parse() reads).
    std::string toText() const;
};

}  // namespace PlexaSamples::Contacts
