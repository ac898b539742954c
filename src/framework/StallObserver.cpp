// StallObserver: out-of-line destructor, so the class has one home for its type information.
#include "framework/StallObserver.h"

namespace PlexaUnified {

StallObserver::~StallObserver() = default;

}  // namespace PlexaUnified
