// Subscription: the friendly identifier and the four property callbacks.
#include "interpreter/Subscription.h"

#include <utility>

namespace PlexaUnified {

// Adds a label and four callback slots to a request. The path goes straight to the base class,
// which splits it at once, so names are taken from a subscription exactly as from a request. The
// slots may be filled at construction or later through the setters, and the getters hand out
// copies, so a setter call does not alter a callback fetched earlier.
Subscription::Subscription(std::string executionPath, std::string friendlyIdentifier)
    : Request(std::move(executionPath)), friendlyIdentifier_(std::move(friendlyIdentifier)) {}

// The basic-list and object-list callbacks have the same type, so swapping these two arguments
// still compiles; the order here is the only thing that tells them apart.
Subscription::Subscription(std::string executionPath, std::string friendlyIdentifier,
                           NonListPropertyCallback nonListPropertyCallback,
                           ListPropertyCallback basicListPropertyCallback,
                           ListPropertyCallback objectListPropertyCallback,
                           MutableListPropertyCallback mutableObjectListPropertyCallback)
    : Request(std::move(executionPath)),
      friendlyIdentifier_(std::move(friendlyIdentifier)),
      nonListPropertyCallback_(std::move(nonListPropertyCallback)),
      basicListPropertyCallback_(std::move(basicListPropertyCallback)),
      objectListPropertyCallback_(std::move(objectListPropertyCallback)),
      mutableObjectListPropertyCallback_(std::move(mutableObjectListPropertyCallback)) {}

std::string Subscription::getFriendlyIdentifier() {
    return friendlyIdentifier_;
}

// An unset slot comes back as an empty std::function, which throws std::bad_function_call when
// called, so test it first.
Subscription::NonListPropertyCallback Subscription::getNonListPropertyCallback() {
    return nonListPropertyCallback_;
}

Subscription::ListPropertyCallback Subscription::getBasicListPropertyCallback() {
    return basicListPropertyCallback_;
}

Subscription::ListPropertyCallback Subscription::getObjectListPropertyCallback() {
    return objectListPropertyCallback_;
}

Subscription::MutableListPropertyCallback Subscription::getMutableObjectListPropertyCallback() {
    return mutableObjectListPropertyCallback_;
}

// Passing an empty function clears the slot; the other setters work the same way.
void Subscription::setNonListPropertyCallback(NonListPropertyCallback callback) {
    nonListPropertyCallback_ = std::move(callback);
}

void Subscription::setBasicListPropertyCallback(ListPropertyCallback callback) {
    basicListPropertyCallback_ = std::move(callback);
}

void Subscription::setObjectListPropertyCallback(ListPropertyCallback callback) {
    objectListPropertyCallback_ = std::move(callback);
}

// This callback type takes three ints after the flag where the list type takes two, so a callable
// with a fixed parameter list fits only one of them.
void Subscription::setMutableObjectListPropertyCallback(MutableListPropertyCallback callback) {
    mutableObjectListPropertyCallback_ = std::move(callback);
}

}  // namespace PlexaUnified
