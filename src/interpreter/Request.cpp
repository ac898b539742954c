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

Request::Request(std::string executionPath) : executionPath_(std::move(executionPath)) {
    // One allocation for the list instead of one per growth step.
    methodNames_.reserve(
        static_cast<std::size_t>(std::count(executionPath_.begin(), executionPath_.end(), '/')) +
        1);
    TovikCoreUtils::split(executionPath_, methodNames_, '/');
    if (!methodNames_.empty()) {
        lastMethod_ = methodNames_.back();
    }
}

namespace {

// The lookups a request shares with its copies, made on its first copy.
const std::shared_ptr<detail::StepCache>& sharedSteps(std::shared_ptr<detail::StepCache>& steps) {
    if (!steps) {
        steps = std::make_shared<detail::StepCache>();
    }
    return steps;
}

}  // namespace

Request::Request(const Request& other)
    : executionPath_(other.executionPath_),
      lastMethod_(other.lastMethod_),
      methodNames_(other.methodNames_),
      nextMethod_(other.nextMethod_),
      parameterCollections_(other.parameterCollections_),
      steps_(sharedSteps(other.steps_)) {}

Request& Request::operator=(const Request& other) {
    if (this != &other) {
        executionPath_ = other.executionPath_;
        lastMethod_ = other.lastMethod_;
        methodNames_ = other.methodNames_;
        nextMethod_ = other.nextMethod_;
        parameterCollections_ = other.parameterCollections_;
        steps_ = sharedSteps(other.steps_);
    }
    return *this;
}

Request::Request(Request&& other) noexcept
    : executionPath_(std::exchange(other.executionPath_, std::string())),
      lastMethod_(std::exchange(other.lastMethod_, std::string())),
      methodNames_(std::exchange(other.methodNames_, {})),
      nextMethod_(std::exchange(other.nextMethod_, 0)),
      parameterCollections_(std::exchange(other.parameterCollections_, {})),
      steps_(std::move(other.steps_)) {}

Request& Request::operator=(Request&& other) noexcept {
    if (this != &other) {
        executionPath_ = std::exchange(other.executionPath_, std::string());
        lastMethod_ = std::exchange(other.lastMethod_, std::string());
        methodNames_ = std::exchange(other.methodNames_, {});
        nextMethod_ = std::exchange(other.nextMethod_, 0);
        parameterCollections_ = std::exchange(other.parameterCollections_, {});
        steps_ = std::move(other.steps_);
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
    parameterCollections_.try_emplace(std::move(methodName), std::move(parameters));
}

std::string Request::getExecutionPath() {
    return executionPath_;
}

std::string Request::getLastMethod() {
    return lastMethod_;
}

std::vector<std::string> Request::getMethodNames() {
    return std::vector<std::string>(methodNames_.begin() + static_cast<std::ptrdiff_t>(nextMethod_),
                                    methodNames_.end());
}

}  // namespace PlexaUnified
