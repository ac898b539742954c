// Request: path splitting, consumption and parameter collections per method name.
#include "interpreter/Request.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "TovikCoreUtils/StringUtils.h"
#include "interpreter/internal/StepCache.h"
#include "reflection/FormalParameter.h"
#include "reflection/ParametersCollection.h"

namespace PlexaUnified {

// Splits a path into names once, at construction, and keeps a map of parameter collections beside
// them. Taking a name only advances an index, so the remaining names are the tail of the list.
// Parameters are stored by name without checking that the path contains it. Copies advance
// separately but share the collections.
Request::Request(std::string executionPath) : executionPath_(std::move(executionPath)) {
    // One allocation for the list instead of one per growth step.
    methodNames_.reserve(
        static_cast<std::size_t>(std::count(executionPath_.begin(), executionPath_.end(), '/')) +
        1);
    TovikCoreUtils::split(executionPath_, methodNames_, '/');
    if (!methodNames_.empty()) {
        // Copied now, because getNextMethod later moves the pieces out of the list, the last one
        // included.
        lastMethod_ = methodNames_.back();
    }
}

namespace {

// A new reference to the lookups `source` shares with its copies, made first if it has none. Two
// copies of one request made at once agree on one cache: the first exchange wins.
detail::StepCache* shareSteps(std::atomic<detail::StepCache*>& source) {
    detail::StepCache* steps = source.load(std::memory_order_acquire);
    if (steps == nullptr) {
        auto* made = new detail::StepCache();  // its one reference is the source's
        if (source.compare_exchange_strong(steps, made, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            steps = made;
        } else {
            delete made;  // another copy was first: `steps` is its cache
        }
    }
    steps->retain();
    return steps;
}

}  // namespace

Request::Request(const Request& other)
    : executionPath_(other.executionPath_),
      lastMethod_(other.lastMethod_),
      methodNames_(other.methodNames_),
      nextMethod_(other.nextMethod_),
      parameterCollections_(other.parameterCollections_),
      steps_(shareSteps(other.steps_)) {}

Request& Request::operator=(const Request& other) {
    if (this != &other) {
        executionPath_ = other.executionPath_;
        lastMethod_ = other.lastMethod_;
        methodNames_ = other.methodNames_;
        nextMethod_ = other.nextMethod_;
        parameterCollections_ = other.parameterCollections_;
        detail::StepCache::release(steps_.exchange(shareSteps(other.steps_)));
    }
    return *this;
}

Request::~Request() {
    detail::StepCache::release(steps_.load(std::memory_order_acquire));
}

Request::Request(Request&& other) noexcept
    : executionPath_(std::exchange(other.executionPath_, std::string())),
      lastMethod_(std::exchange(other.lastMethod_, std::string())),
      methodNames_(std::exchange(other.methodNames_, {})),
      nextMethod_(std::exchange(other.nextMethod_, 0)),
      parameterCollections_(std::exchange(other.parameterCollections_, {})),
      steps_(other.steps_.exchange(nullptr)) {}

Request& Request::operator=(Request&& other) noexcept {
    if (this != &other) {
        executionPath_ = std::exchange(other.executionPath_, std::string());
        lastMethod_ = std::exchange(other.lastMethod_, std::string());
        methodNames_ = std::exchange(other.methodNames_, {});
        nextMethod_ = std::exchange(other.nextMethod_, 0);
        parameterCollections_ = std::exchange(other.parameterCollections_, {});
        detail::StepCache::release(steps_.exchange(other.steps_.exchange(nullptr)));
    }
    return *this;
}

void Request::addParameterToMethod(std::string methodName,
                                   std::shared_ptr<FormalParameter> parameter) {
    if (!parameter) {
        return;
    }
    auto found = parameterCollections_.find(methodName);
    if (found != parameterCollections_.end() && found->second) {
        // Appends in place, so the parameter also appears in request copies that share this
        // collection and for a caller who supplied it.
        found->second->push_back(std::move(parameter));
        return;
    }
    auto collection = std::make_shared<ParametersCollection>();
    collection->push_back(std::move(parameter));
    addParameterCollectionToMethod(std::move(methodName), std::move(collection));
}

void Request::addParameterCollectionToMethod(std::string methodName,
                                             std::shared_ptr<ParametersCollection> parameters) {
    if (!parameters) {
        return;
    }
    // The first collection wins. After addParameterToMethod("getActiveCall", p), a collection
    // passed here for the same name is dropped and p stays alone; in the opposite order p is
    // appended to the passed collection.
    parameterCollections_.try_emplace(std::move(methodName), std::move(parameters));
}

std::string Request::getExecutionPath() {
    return executionPath_;
}

std::string Request::getLastMethod() {
    return lastMethod_;
}

std::vector<std::string> Request::getMethodNames() {
    // Skips taken names, whose texts have been moved out. For "Calls/getActiveCall/Duration" after
    // one getNextMethod the index is 1 and the result is "getActiveCall", "Duration".
    return std::vector<std::string>(methodNames_.begin() + static_cast<std::ptrdiff_t>(nextMethod_),
                                    methodNames_.end());
}

}  // namespace PlexaUnified
