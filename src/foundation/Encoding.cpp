// The Base64 alphabet interface.
#include "foundation/Encoding.h"

namespace plexa {

Encoding::~Encoding() = default;

}  // namespace plexa
