// RecentObjects: the objects the bridge handed out last, held strongly.
#include "bus/internal/RecentObjects.h"

#include <algorithm>
#include <iterator>

namespace PlexaUnified::Bus {

void RecentObjects::hold(const std::shared_ptr<UnifiedBusinessObject>& object) {
    if (capacity_ == 0) {
        return;
    }
    auto found = index_.find(object.get());
    if (found == index_.end()) {
        held_.push_back(Held{object, 0});
        found = index_.emplace(object.get(), std::prev(held_.end())).first;
    } else {
        held_.splice(held_.end(), held_, found->second);
    }
    if (found->second->serial != serial_) {
        found->second->serial = serial_;
        ++answerCount_;
    }
}

void RecentObjects::endAnswer() {
    const std::size_t keep = std::max(capacity_, answerCount_);
    while (held_.size() > keep) {
        index_.erase(held_.front().object.get());
        held_.pop_front();
    }
    ++serial_;
    answerCount_ = 0;
}

void RecentObjects::clear() {
    index_.clear();
    held_.clear();
    answerCount_ = 0;
}

}  // namespace PlexaUnified::Bus
