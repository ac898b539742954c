// PropertyNotifier and PropertyNotifierConnection: the notifier interfaces.
#include "framework/PropertyNotifier.h"

#include "framework/PropertyNotifierConnection.h"

namespace PlexaUnified {

PropertyNotifier::~PropertyNotifier() = default;

PropertyNotifierConnection::~PropertyNotifierConnection() = default;

}  // namespace PlexaUnified
