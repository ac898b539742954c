// BusOutbox: where the bridge's parts put the answers and signals they make.
#pragma once

#include "bus/internal/BusMessages.h"

namespace PlexaUnified::Bus {

// The seam between the bridge's parts and the connection: the connection sends what is posted,
// in order; a test keeps it to look at.
//
// Thread-safety: implementations say; the connection's `post` is thread-safe.
class BusOutbox {
public:
    virtual ~BusOutbox() = default;
    virtual void post(Outgoing message) = 0;
};

}  // namespace PlexaUnified::Bus
