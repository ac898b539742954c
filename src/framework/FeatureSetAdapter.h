/// @file
/// FeatureSetAdapter: the operations through which feature sets are started, stopped and queried.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Export.h"
#include "framework/ServiceEvent.h"

namespace PlexaUnified {

/// What a feature set does. A plug-in's feature-set class implements this interface next to
/// FeatureSet; the unified factory implements it too and forwards each call to the adapter
/// registered for the id (loading the library that provides the id on first demand).
///
/// The adapter's operations run on whichever thread calls the factory's operation of the same
/// name; the framework takes no lock around them, so an adapter guards its own state (or posts
/// the work to the services dispatcher). Destroy() is the last call an adapter receives from the
/// framework.
///
/// The interface has no virtual destructor: adapters are owned and destroyed through their
/// concrete type or through FeatureSet, never through this interface. Its destructor is
/// protected so that nobody can delete an adapter through it.
///
/// Thread-safety: implementations must be thread-safe.
class PLEXA_EXPORT FeatureSetAdapter {
public:
    FeatureSetAdapter();
    /// Copyable and movable.
    ///@{
    FeatureSetAdapter(const FeatureSetAdapter& other);
    FeatureSetAdapter(FeatureSetAdapter&& other);
    FeatureSetAdapter& operator=(const FeatureSetAdapter& other);
    FeatureSetAdapter& operator=(FeatureSetAdapter&& other);
    ///@}

    /// Starts the feature set `id`, handing it the events that made the client start it (the
    /// list may be empty or null). Called only when IsFeatureSetProvisioned(id) was true.
    virtual void StartFeatureSet(
        unsigned int id, std::shared_ptr<std::vector<std::shared_ptr<ServiceEvent>>> events) = 0;

    /// Stops the feature set `id`, handing it the events that made the client stop it. Called
    /// only when the set is provisioned and IsFeatureSetStarted(id) was true.
    virtual void StopFeatureSet(
        unsigned int id, std::shared_ptr<std::vector<std::shared_ptr<ServiceEvent>>> events) = 0;

    /// The framework is done with this adapter (factory reset or destruction): release what it
    /// holds. Called once per adapter object, even when it is registered under several names.
    virtual void Destroy() = 0;

    /// Whether the feature set `id` is running.
    virtual bool IsFeatureSetStarted(unsigned int id) = 0;

    /// Whether the feature set `id` is available to this client (licensed, configured); only a
    /// provisioned set is started, stopped or asked for its dependencies.
    virtual bool IsFeatureSetProvisioned(unsigned int id) = 0;

    /// The ids of the feature sets that `id` needs started before it.
    virtual std::vector<unsigned int> GetFeatureSetDependencies(unsigned int id) = 0;

protected:
    ~FeatureSetAdapter() = default;
};

}  // namespace PlexaUnified
