// RecentObjects: the objects the bridge handed out last, held strongly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace PlexaUnified {
class UnifiedBusinessObject;
}

namespace PlexaUnified::Bus {

// Keeps alive the `capacity` distinct objects handed out most recently, and always every object
// of the latest answer however many (none at all when `capacity` is 0), so that a path just
// answered stays valid even when nothing else holds its object. An answer is what `hold` saw
// between two `endAnswer` calls. Each operation costs in proportion to the objects it touches.
//
// Thread-safety: dispatcher thread only.
class RecentObjects {
public:
    explicit RecentObjects(std::size_t capacity) : capacity_(capacity) {}

    // Holds `object` as handed out by the current answer (the most recent one).
    void hold(const std::shared_ptr<UnifiedBusinessObject>& object);
    // Ends the current answer; lets go of what is beyond the capacity and the answer's objects.
    void endAnswer();
    // Lets go of everything.
    void clear();
    std::size_t size() const { return held_.size(); }

private:
    // `serial` marks the answer that handed the object out last.
    struct Held {
        std::shared_ptr<UnifiedBusinessObject> object;
        std::uint64_t serial = 0;
    };
    std::size_t capacity_;
    std::list<Held> held_;  // least recently handed out first
    std::unordered_map<const UnifiedBusinessObject*, std::list<Held>::iterator> index_;
    std::uint64_t serial_ = 1;
    std::size_t answerCount_ = 0;  // distinct objects the current answer handed out
};

}  // namespace PlexaUnified::Bus
