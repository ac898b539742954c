// plexa::Runnable: the out-of-line destructor anchors its type information in the framework.
#include "foundation/Runnable.h"

namespace plexa {

Runnable::~Runnable() = default;

}  // namespace plexa
