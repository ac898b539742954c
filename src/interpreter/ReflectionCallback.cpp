// ReflectionCallback: out-of-line destructor, which also anchors the class's type information.
#include "interpreter/ReflectionCallback.h"

namespace PlexaUnified {

ReflectionCallback::~ReflectionCallback() = default;

}  // namespace PlexaUnified
