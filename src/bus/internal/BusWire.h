// BusWire: BusValues read from and written into sd-bus messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <systemd/sd-bus.h>

#include "bus/BusValue.h"

namespace PlexaUnified::Bus::BusWire {

// How much memory the values read for one call may take. Reading charges every value made (its
// object plus the bytes it holds) and stops with -E2BIG once `limit` is passed, so a call can
// never hold more than the limit whatever its shape.
struct ReadBudget {
    std::size_t limit = 0;
    std::size_t used = 0;
    bool charge(std::size_t bytes) {
        used += bytes;
        return used <= limit;
    }
};

// Reads every remaining value of `message` at the read position into `out`. Arrays of
// fixed-size basic elements (y b n q i u x t d) are read in one piece into a packed BusValue
// (their wire bytes), never one value per element. Unix file descriptors are read as -1 and
// never passed on. Answers 0 or a negative errno; -E2BIG when `budget` ran out.
int readArguments(sd_bus_message* message, std::vector<BusValue>& out, ReadBudget& budget);

// Appends `value` to `message`. Texts that are not valid UTF-8 are sent made valid (see
// `validUtf8`); a text holding a NUL byte is sent up to it (callers refuse such texts first).
// Answers 0 or a negative errno.
int appendValue(sd_bus_message* message, const BusValue& value);

// Answers `call` (when it expects a reply) with the error `name` and `text` made valid UTF-8;
// with `fallbackText` when that reply cannot be built. Answers 0 or a negative errno.
int replyError(sd_bus_message* call, const char* name, const std::string& text,
               const char* fallbackText);

// `text` as valid UTF-8: each byte that does not begin a well-formed sequence becomes U+FFFD.
std::string validUtf8(std::string_view text);

}  // namespace PlexaUnified::Bus::BusWire
