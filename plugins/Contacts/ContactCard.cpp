// ContactCard: parsing and writing the parameter text of a contact card.
#include "ContactCard.h"

#include <cctype>

namespace PlexaSamples::Contacts {

namespace {

// Converts contact cards between text and structure. A list is split at "|", each piece is split
// at ";", and the trimmed fields are checked before a card is returned. One bad card rejects the
// whole list, so callers never get a partial result.
std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Keeps empty pieces: "a;;b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (true) {
        auto end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        // After a trailing separator this equals the text's size, for which substr still returns
        // an empty piece.
        start = end + 1;
    }
}

bool isEmailAddress(const std::string& text) {
    auto at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == text.size())
        return false;
    if (text.find('@', at + 1) != std::string::npos)
        return false;
    for (char c : text)
        if (std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace

std::optional<ContactCard> ContactCard::parse(const std::string& text) {
    auto fields = splitAt(text, ';');
    if (fields.size() < 2 || fields.size() > 3)
        return std::nullopt;
    ContactCard card;
    card.displayName = trimmed(fields[0]);
    card.email = trimmed(fields[1]);
    if (fields.size() == 3)
        card.phone = trimmed(fields[2]);
    if (card.displayName.empty() || !isEmailAddress(card.email))
        return std::nullopt;
    return card;
}

std::optional<std::vector<ContactCard>> ContactCard::parseList(const std::string& text) {
    std::vector<ContactCard> cards;
    // Needed because splitting an empty text yields one empty piece, which parse() would reject.
    if (trimmed(text).empty())
        return cards;
    for (const auto& piece : splitAt(text, '|')) {
        auto card = parse(piece);
        if (!card)
            return std::nullopt;
        cards.push_back(*card);
    }
    return cards;
}

std::string ContactCard::toText() const {
    std::string text = displayName + ";" + email;
    if (!phone.empty())
        text += ";" + phone;
    return text;
}

}  // namespace PlexaSamples::Contacts
