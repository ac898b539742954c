/// @file
/// The URL-safe Base64 alphabet ("-" and "_", padded with "%3D").
#pragma once

#include <string>

#include "foundation/Encoding.h"
#include "foundation/Export.h"

namespace plexa {

/// The URL-safe alphabet: "A"-"Z", "a"-"z", "0"-"9", "-", "_"; padding written as "%3D" (the
/// percent-escaped "="), plain padding "=".
/// The one process-wide instance is created when the library loads and reached through
/// instance(). Thread-safe: a constant.
class PLEXA_EXPORT Base64urlEncoding final : public Encoding {
public:
    /// The process-wide instance; valid from library load to unload.
    static const Base64urlEncoding& instance() noexcept;

    ~Base64urlEncoding() override;

    const char* getAlphabet() const override;
    const unsigned char* getDecodeTable() const override;
    /// "%3D".
    const std::string& getPadding() const override;
    /// "=".
    const std::string& getPlainPadding() const override;
    /// true.
    bool isUrlSafe() const override;

private:
    constexpr Base64urlEncoding() = default;

    static const Base64urlEncoding s_instance;
};

}  // namespace plexa
