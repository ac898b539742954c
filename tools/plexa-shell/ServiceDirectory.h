// The services a shell session has reached, looked up on first use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LogCollector.h"
#include "Result.h"
#include "host/ServiceLookup.h"

namespace PlexaUnified {
class HostSession;
class Reflector;
class UnifiedService;
}  // namespace PlexaUnified

namespace PlexaShell {

// Looks services up through the host session (which loads their libraries on first use) and
// keeps the ones found. A lookup that fails says why: the framework's log entries of the lookup,
// and the shell's diagnosis from the load state of the library that lists the service, or from
// what went wrong while the manifests were read.
//
// Not thread-safe: the session's (dispatcher) thread only. The host session and the collector
// must outlive it.
class ServiceDirectory {
public:
    ServiceDirectory(PlexaUnified::HostSession& host, LogCollector& collector,
                     const std::vector<LogCollector::Entry>& manifestLog);

    // The reflector of the service; a failure with the log entries and the diagnosis.
    Result<std::shared_ptr<PlexaUnified::Reflector>> service(const std::string& name);
    // The reflector of the service, or empty, reporting nothing (for completion).
    std::shared_ptr<PlexaUnified::Reflector> find(const std::string& name);
    // The service object of a service found before, or empty.
    std::shared_ptr<PlexaUnified::UnifiedService> serviceObject(const std::string& name) const;

private:
    std::shared_ptr<PlexaUnified::Reflector> lookup(const std::string& name,
                                                    std::vector<LogCollector::Entry>& log,
                                                    std::string& problem,
                                                    std::vector<std::string>& notes);
    std::vector<std::string> diagnose(const PlexaUnified::ServiceLookup& lookup) const;

    PlexaUnified::HostSession& host_;
    LogCollector& collector_;
    const std::vector<LogCollector::Entry>& manifestLog_;
    std::map<std::string, PlexaUnified::ServiceLookup> services_;
};

}  // namespace PlexaShell
