// The standard Base64 alphabet and its one process-wide instance.
#include "foundation/Base64Encoding.h"

#include <array>

#include "foundation/internal/EncodingTables.h"

namespace plexa {
namespace {

constexpr std::array<unsigned char, 256> kDecodeTable =
    detail::makeDecodeTable(detail::kBase64Alphabet);

// Function-local so that a use during another library's static initialisation still finds it;
// g_paddingAtLoad creates it when the library loads at the latest.
const std::string& paddingText() {
    static const std::string padding("=");
    return padding;
}

[[maybe_unused]] const std::string& g_paddingAtLoad = paddingText();

}  // namespace

constinit const Base64Encoding Base64Encoding::s_instance{};

const Base64Encoding& Base64Encoding::instance() noexcept {
    return s_instance;
}

Base64Encoding::~Base64Encoding() = default;

const char* Base64Encoding::getAlphabet() const {
    return detail::kBase64Alphabet;
}

const unsigned char* Base64Encoding::getDecodeTable() const {
    return kDecodeTable.data();
}

const std::string& Base64Encoding::getPadding() const {
    return paddingText();
}

const std::string& Base64Encoding::getPlainPadding() const {
    return paddingText();
}

bool Base64Encoding::isUrlSafe() const {
    return false;
}

}  // namespace plexa
