/// @file
/// The standard Base64 alphabet ("+" and "/", padded with "=").
#pragma once

#include <string>

#include "foundation/Encoding.h"
#include "foundation/Export.h"

namespace plexa {

/// The standard alphabet: "A"-"Z", "a"-"z", "0"-"9", "+", "/"; padding "=" both as written and
/// as plain character (the same text object).
/// The one process-wide instance is created when the library loads and reached through
/// instance(). Thread-safe: a constant.
class PLEXA_EXPORT Base64Encoding final : public Encoding {
public:
    /// The process-wide instance; valid from library load to unload.
    static const Base64Encoding& instance() noexcept;

    ~Base64Encoding() override;

    const char* getAlphabet() const override;
    const unsigned char* getDecodeTable() const override;
    /// "=", the same object as getPlainPadding().
    const std::string& getPadding() const override;
    /// "=".
    const std::string& getPlainPadding() const override;
    /// false.
    bool isUrlSafe() const override;

private:
    constexpr Base64Encoding() = default;

    static const Base64Encoding s_instance;
};

}  // namespace plexa
