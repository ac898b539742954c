// Fuzz target: the utilities library's conversions and split.
//
// The first byte is the split delimiter; the rest is the text. Number conversions either throw
// std::invalid_argument / std::out_of_range or give a value whose text converts back to it.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "TovikCoreUtils/StringUtils.h"

using plexafuzz::check;

namespace {

// Runs a conversion; true with the value when it accepts the text, false when it refuses it in
// the documented way. Any other exception escapes and is reported by libFuzzer.
template <typename T, typename Convert>
bool converts(Convert convert, const std::string& text, T& value) {
    try {
        value = convert(text);
        return true;
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return false;
}

template <typename T, typename Convert>
void integerRoundTrip(Convert convert, const std::string& text) {
    T value{};
    if (converts<T>(convert, text, value)) {
        T again{};
        check(converts<T>(convert, TovikCoreUtils::toString(value), again) && again == value,
              "an integer's text converts back to it");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char delimiter = static_cast<char>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    integerRoundTrip<int>(TovikCoreUtils::toInt, text);
    integerRoundTrip<unsigned int>(
        [](const std::string& t) { return TovikCoreUtils::toUnsignedInt(t); }, text);
    integerRoundTrip<std::int32_t>(TovikCoreUtils::toLong, text);
    integerRoundTrip<long long>(TovikCoreUtils::toLongLong, text);
    (void)TovikCoreUtils::toUnsignedInt(text, 7u);

    float number = 0;
    if (converts<float>(TovikCoreUtils::toFloat, text, number) && std::isfinite(number)) {
        float again = 0;
        check(converts<float>(TovikCoreUtils::toFloat, TovikCoreUtils::toString(number), again) &&
                  again == number,
              "a float's text converts back to it");
    }
    bool truth = false;
    if (converts<bool>(TovikCoreUtils::toBool, text, truth)) {
        bool again = !truth;
        check(converts<bool>(TovikCoreUtils::toBool, TovikCoreUtils::toString(truth), again) &&
                  again == truth,
              "a truth value's text converts back to it");
    }

    // Wide texts never throw on bad bytes; a wide text goes back to UTF-8 and stays stable.
    const std::wstring wide = TovikCoreUtils::toWideString(text);
    const std::string narrow = TovikCoreUtils::toString(wide);
    check(TovikCoreUtils::toWideString(narrow) == wide, "wide text survives a round trip");

    // split: at least one piece, no piece holds the delimiter, and the pieces joined by the
    // delimiter give the text back.
    std::vector<std::string> pieces{"left over"};
    TovikCoreUtils::split(text, pieces, delimiter);
    check(!pieces.empty(), "split yields at least one piece");
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        check(pieces[i].find(delimiter) == std::string::npos, "pieces hold no delimiter");
        if (i != 0)
            joined.push_back(delimiter);
        joined += pieces[i];
    }
    check(joined == text, "the pieces give the text back");

    const std::string half = text.substr(0, text.size() / 2);
    const std::string rest = text.substr(text.size() / 2);
    check(TovikCoreUtils::caseInsensitiveStringEquals(text, text), "a text equals itself");
    check((TovikCoreUtils::caseInsensitiveStringCompare(half, rest) == 0) ==
              TovikCoreUtils::caseInsensitiveStringEquals(half, rest),
          "compare and equals agree");
    check(TovikCoreUtils::caseInsensitiveStringCompare(half, rest) ==
              -TovikCoreUtils::caseInsensitiveStringCompare(rest, half),
          "compare is antisymmetric");
    return 0;
}
