// Small business objects, observers and helpers shared by the business-object tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedBusinessObjectObserver.h"
#include "framework/UnifiedFactory.h"

namespace plexatest {

// Runs `work` on a new thread and returns its result; its exception is rethrown here. The wait
// is bounded so that a hang fails the test instead of stalling the suite.
template <class Work>
auto runOnWorker(Work work) -> decltype(work()) {
    auto future = std::async(std::launch::async, std::move(work));
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "worker thread did not finish";
        std::terminate();  // the future's destructor would wait for ever
    }
    return future.get();
}

// A plain business object: no interface of its own, optionally a GUID-only notifier set that
// is registered as an observer of the object itself.
class PlainObject : public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    PlainObject(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, bool uncommitted,
                bool withNotifiers = false)
        : UnifiedBusinessObjectImpl(std::move(factory), uncommitted, "PlainObject"),
          withNotifiers_(withNotifiers) {}
    explicit PlainObject(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : UnifiedBusinessObjectImpl(std::move(factory), "PlainObject") {}

    using UnifiedBusinessObjectImpl::EnsureUpdateAccess;
    int createNotifiersCalls = 0;

protected:
    void createNotifiers() override {
        ++createNotifiersCalls;
        if (withNotifiers_ && !notifiers) {
            auto set = std::make_shared<PlexaUnified::UnifiedBusinessObjectNotifiersImpl>();
            notifiers = set;
            addObserver(set);
        }
    }

private:
    bool withNotifiers_ = false;
};

// Appends its name to a shared log on every OnInfoChanged().
class RecordingObserver : public PlexaUnified::UnifiedBusinessObjectObserver {
public:
    RecordingObserver(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    void OnInfoChanged() override { log_.push_back(name_); }
    void OnGuidChanged() override { log_.push_back(name_ + ":guid"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

}  // namespace plexatest
