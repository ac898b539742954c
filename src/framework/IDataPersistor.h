/// @file
/// IDataPersistor: the host's store for data that services keep between runs.
#pragma once

#include <optional>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

/// A key-value store the host provides, so that services can keep small amounts of data (settings,
/// caches, last-known state) between runs. The host installs one with
/// UnifiedFactory::setDataPersistor; services fetch it with getDataPersistor (an empty handle
/// means nothing is persisted). The framework calls neither operation.
///
/// Keys are texts chosen by the services; a service prefixes them with its own name so that
/// services do not overwrite each other. Values are opaque text. Secrets are never handed over
/// in clear: a service that must keep one encrypts it first.
///
/// Thread-safe: implementations must accept calls from any thread.
class PLEXA_EXPORT IDataPersistor {
public:
    IDataPersistor();
    /// Copyable.
    ///@{
    IDataPersistor(const IDataPersistor& other);
    IDataPersistor& operator=(const IDataPersistor& other);
    virtual ~IDataPersistor();
    ///@}

    /// Stores `data` under `key`, replacing what was stored there. Returns false when the data
    /// could not be stored (what was stored before then stays).
    virtual bool persistData(const std::string& key, const std::string& data) = 0;

    /// The data last stored under `key`, or no value when nothing is stored there or the store
    /// cannot be read.
    virtual std::optional<std::string> retrieveData(const std::string& key) = 0;
};

}  // namespace PlexaUnified
