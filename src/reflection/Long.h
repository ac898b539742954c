/// @file
/// The value type behind the reflected type name "long": a signed 32-bit integer of its own type.
#pragma once

#include <cstdint>

#include "foundation/Export.h"

namespace PlexaUnified {

/// A signed 32-bit integer that reflection keeps apart from `int`.
///
/// The reflected type name "long" always means a signed 32-bit quantity, whatever width the
/// platform gives its own `long`. `Long` stores exactly that range, and being a type of its own it
/// makes `ActualParameter<Long>` and `TypedReturnValue<Long>` different classes from their `int`
/// twins, so the dynamic type tests of parsing and rendering can tell "long" from "int".
///
/// `Long` converts implicitly from and to `std::int32_t`, so it reads and computes like an integer:
///
/// ```
///  ActualParameter<Long> count("long", "count", 5);
///  std::int32_t n = count.getParameterValue();
/// ```
///
/// Thread-safety: a plain value; copies are independent.
struct PLEXA_EXPORT Long {
    constexpr Long() noexcept = default;
    /// Holds `value`; implicit, so an int32 converts to a Long.
    constexpr Long(std::int32_t value) noexcept : value_(value) {}  // NOLINT: implicit by design

    /// The held value; implicit, so a Long is used as an int32.
    constexpr operator std::int32_t() const noexcept { return value_; }  // NOLINT: implicit
    /// The held value.
    constexpr std::int32_t value() const noexcept { return value_; }

private:
    std::int32_t value_ = 0;
};

static_assert(sizeof(Long) == 4, "Long is a 32-bit quantity");

}  // namespace PlexaUnified
