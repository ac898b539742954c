// plexa::Mutex on std::recursive_mutex.
#include "foundation/Mutex.h"

namespace plexa {

Mutex::Mutex() : lock_(std::make_unique<std::recursive_mutex>()) {}

Mutex::~Mutex() = default;

}  // namespace plexa
