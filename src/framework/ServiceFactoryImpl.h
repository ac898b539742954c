/// @file
/// The service factory: builds the unified factory on first use and forwards to it.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "framework/ServiceFactory.h"

namespace PlexaUnified {

class UnifiedFactory;

/// Creates the unified factory on the first call that needs it (every operation but reset),
/// initialises it, and forwards services lookups to it and the dispatcher operations to its
/// services dispatcher.
///
/// Thread-safety: as ServiceFactory; the lazy creation takes no lock, so the first call must
/// come before other threads use the object.
class PLEXA_EXPORT ServiceFactoryImpl : public ServiceFactory {
public:
    ServiceFactoryImpl();
    /// Copyable and movable.
    ///@{
    ServiceFactoryImpl(const ServiceFactoryImpl& other);
    ServiceFactoryImpl(ServiceFactoryImpl&& other) noexcept;
    ServiceFactoryImpl& operator=(const ServiceFactoryImpl& other);
    ServiceFactoryImpl& operator=(ServiceFactoryImpl&& other) noexcept;
    ///@}

    std::shared_ptr<UnifiedService> getService(unsigned int id) override;
    void pumpAllDispatcherTasks() override;
    void pumpNextDispatcherTask() override;
    void waitForDispatcherTask(long milliseconds) override;
    void waitForDispatcherTask() override;
    void resetDispatcherThread() override;
    void setDispatcherCallback(std::shared_ptr<ServicesDispatcherCallback> callback) override;
    /// Reset, then Init, of the unified factory if it exists; otherwise nothing.
    void reset() override;
    ~ServiceFactoryImpl() override;

    /// The unified factory, built and initialised if it did not exist yet.
    std::shared_ptr<UnifiedFactory> getUnifiedFactory();

    /// For tests: pumps the services queue (pausing 100 ms after each round) until it stays
    /// empty, then reset(). Dispatcher thread only.
    void resetForTest();

private:
    std::shared_ptr<UnifiedService> getService(const std::string& name) override;
    void initializeServiceFactory();

    std::shared_ptr<UnifiedFactory> unifiedFactory;
};

}  // namespace PlexaUnified
