// ServicesDispatcherCallback: the client's notification interface.
#include "framework/ServicesDispatcherCallback.h"

namespace PlexaUnified {

ServicesDispatcherCallback::~ServicesDispatcherCallback() = default;

}  // namespace PlexaUnified
