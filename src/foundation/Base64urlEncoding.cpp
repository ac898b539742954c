// The URL-safe Base64 alphabet and its one process-wide instance.
#include "foundation/Base64urlEncoding.h"

#include <array>

#include "foundation/internal/EncodingTables.h"

namespace plexa {
namespace {

constexpr std::array<unsigned char, 256> kDecodeTable =
    detail::makeDecodeTable(detail::kBase64urlAlphabet);

// Function-local so that a use during another library's static initialisation still finds it;
// g_paddingAtLoad creates it when the library loads at the latest.
const std::string& paddingText() {
    static const std::string padding("%3D");
    return padding;
}

const std::string& plainPaddingText() {
    static const std::string padding("=");
    return padding;
}

[[maybe_unused]] const std::string& g_paddingAtLoad = paddingText();
[[maybe_unused]] const std::string& g_plainPaddingAtLoad = plainPaddingText();

}  // namespace

constinit const Base64urlEncoding Base64urlEncoding::s_instance{};

const Base64urlEncoding& Base64urlEncoding::instance() noexcept {
    return s_instance;
}

Base64urlEncoding::~Base64urlEncoding() = default;

const char* Base64urlEncoding::getAlphabet() const {
    return detail::kBase64urlAlphabet;
}

const unsigned char* Base64urlEncoding::getDecodeTable() const {
    return kDecodeTable.data();
}

const std::string& Base64urlEncoding::getPadding() const {
    return paddingText();
}

const std::string& Base64urlEncoding::getPlainPadding() const {
    return plainPaddingText();
}

bool Base64urlEncoding::isUrlSafe() const {
    return true;
}

}  // namespace plexa
