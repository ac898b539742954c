// Request: path splitting, consumption and parameter collections per method name.
#include "interpreter/Request.h"

#include <utility>

#include "TovikCoreUtils/StringUtils.h"
#include "reflection/FormalParameter.h"
#include "reflection/ParametersCollection.h"

namespace PlexaUnified {

Request::Request(std::string executionPath) : executionPath_(std::move(executionPath)) {
    TovikCoreUtils::split(executionPath_, methodNames_, '/');
    if (!methodNames_.empty()) {
        lastMethod_ = methodNames_.back();
    }
}

Request::Request(Request&& other) noexcept
    : executionPath_(std::exchange(other.executionPath_, std::string())),
      lastMethod_(std::exchange(other.lastMethod_, std::string())),
      methodNames_(std::exchange(other.methodNames_, {})),
      parameterCollections_(std::exchange(other.parameterCollections_, {})) {}

Request& Request::operator=(Request&& other) noexcept {
    if (this != &other) {
        executionPath_ = std::exchange(other.executionPath_, std::string());
        lastMethod_ = std::exchange(other.lastMethod_, std::string());
        methodNames_ = std::exchange(other.methodNames_, {});
        parameterCollections_ = std::exchange(other.parameterCollections_, {});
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
    return methodNames_;
}

std::string Request::getNextMethod() {
    if (methodNames_.empty()) {
        return std::string();
    }
    std::string next = std::move(methodNames_.front());
    methodNames_.erase(methodNames_.begin());
    return next;
}

std::shared_ptr<ParametersCollection> Request::getParameterCollectionByMethod(
    std::string methodName) {
    auto found = parameterCollections_.find(methodName);
    if (found == parameterCollections_.end()) {
        return nullptr;
    }
    return found->second;
}

}  // namespace PlexaUnified
