// Forwarding from the service factory to the unified factory and its services dispatcher.
#include "framework/ServiceFactoryImpl.h"

#include <chrono>
#include <thread>

#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"

namespace PlexaUnified {

// Forwards service lookups and dispatcher operations to a unified factory held in one shared
// pointer. Forwarding methods pass through initializeServiceFactory first, so whichever runs first
// pays for the build and the rest find the pointer set. reset alone leaves an absent factory
// absent.
ServiceFactoryImpl::ServiceFactoryImpl() = default;
// A copy shares the unified factory if one exists already; copied before first use, each object
// later builds its own.
ServiceFactoryImpl::ServiceFactoryImpl(const ServiceFactoryImpl& other) = default;
ServiceFactoryImpl::ServiceFactoryImpl(ServiceFactoryImpl&& other) noexcept = default;
ServiceFactoryImpl& ServiceFactoryImpl::operator=(const ServiceFactoryImpl& other) = default;
ServiceFactoryImpl& ServiceFactoryImpl::operator=(ServiceFactoryImpl&& other) noexcept = default;
ServiceFactoryImpl::~ServiceFactoryImpl() = default;

void ServiceFactoryImpl::initializeServiceFactory() {
    if (unifiedFactory)
        return;
    // The pointer is set before Init runs, so a call back into this object during Init finds this
    // factory instead of building a second.
    unifiedFactory = std::make_shared<UnifiedFactory>();
    unifiedFactory->Init();
}

std::shared_ptr<UnifiedService> ServiceFactoryImpl::getService(const std::string& name) {
    initializeServiceFactory();
    return unifiedFactory->getService(name);
}

std::shared_ptr<UnifiedService> ServiceFactoryImpl::getService(unsigned int id) {
    initializeServiceFactory();
    return unifiedFactory->getService(id);
}

std::shared_ptr<UnifiedFactory> ServiceFactoryImpl::getUnifiedFactory() {
    initializeServiceFactory();
    return unifiedFactory;
}

void ServiceFactoryImpl::pumpAllDispatcherTasks() {
    initializeServiceFactory();
    unifiedFactory->getServicesDispatcher()->pumpAll();
}

void ServiceFactoryImpl::pumpNextDispatcherTask() {
    initializeServiceFactory();
    unifiedFactory->getServicesDispatcher()->pumpNext();
}

void ServiceFactoryImpl::waitForDispatcherTask(long milliseconds) {
    initializeServiceFactory();
    unifiedFactory->getServicesDispatcher()->waitForDispatcherTask(milliseconds);
}

void ServiceFactoryImpl::waitForDispatcherTask() {
    initializeServiceFactory();
    unifiedFactory->getServicesDispatcher()->waitForDispatcherTask();
}

void ServiceFactoryImpl::resetDispatcherThread() {
    initializeServiceFactory();
    unifiedFactory->getServicesDispatcher()->resetDispatcherThread();
}

void ServiceFactoryImpl::setDispatcherCallback(
    std::shared_ptr<ServicesDispatcherCallback> callback) {
    initializeServiceFactory();
    unifiedFactory->getServicesDispatcher()->setDispatcherCallback(std::move(callback));
}

void ServiceFactoryImpl::reset() {
    if (!unifiedFactory)
        return;
    // Reset and Init act on the same object, so pointers handed out by getUnifiedFactory still
    // refer to the current factory.
    unifiedFactory->Reset();
    unifiedFactory->Init();
}

void ServiceFactoryImpl::resetForTest() {
    // The body runs at least once, and its pump builds the factory if needed, so the loop
    // condition can dereference the pointer. The pause gives other threads time to enqueue
    // follow-up work: one task arriving during it makes the size 1 and causes another round.
    do {
        pumpAllDispatcherTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (unifiedFactory->getServicesDispatcher()->getQueueSize() > 0);
    reset();
}

}  // namespace PlexaUnified
