// plexa::TaskDroppedError.
#include "foundation/TaskDroppedError.h"

namespace plexa {

// Builds the whole message at construction, so what() does not need the task any more.
TaskDroppedError::TaskDroppedError(const std::string& taskName)
    : std::runtime_error("Task '" + taskName + "' was dropped before it ran") {}

TaskDroppedError::~TaskDroppedError() = default;

}  // namespace plexa
