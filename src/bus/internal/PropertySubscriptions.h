// PropertySubscriptions: the property subscriptions behind one exported path.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace PlexaUnified {
class PropertyNotifierConnection;
}

namespace PlexaUnified::Bus {

// The connections of one path's subscriptions and the names of the properties they signal.
// Filled and emptied by PropertySignals.
//
// Thread-safety: dispatcher thread only.
struct PropertySubscriptions {
    std::vector<std::weak_ptr<PropertyNotifierConnection>> handles;
    std::set<std::string> emitting;
};

}  // namespace PlexaUnified::Bus
