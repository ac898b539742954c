// The services a shell session has reached, looked up on first use.
#include "ServiceDirectory.h"

#include "TovikCoreUtils/FileUtils.h"
#include "framework/LibraryLoadState.h"
#include "framework/LibraryRecord.h"
#include "framework/RegistryKey.h"
#include "framework/UnifiedService.h"
#include "host/HostSession.h"
#include "host/UnifiedFactoryAccess.h"

namespace PlexaShell {

using namespace PlexaUnified;

// Turns a service name into its reflector by way of the host session and keeps what was found, so
// later requests for the name are answered from services_. lookup does the work both for service,
// which wraps a miss in a failure with log entries and notes, and for find, which drops the
// reasons. Either of them may therefore fill services_, while serviceObject only reads it.
// diagnose words the reason for a miss from the library's load state or, without a library record,
// from the manifest log.
ServiceDirectory::ServiceDirectory(HostSession& host, LogCollector& collector,
                                   const std::vector<LogCollector::Entry>& manifestLog)
    : host_(host), collector_(collector), manifestLog_(manifestLog) {}

std::shared_ptr<Reflector> ServiceDirectory::lookup(const std::string& name,
                                                    std::vector<LogCollector::Entry>& log,
                                                    std::string& problem,
                                                    std::vector<std::string>& notes) {
    auto known = services_.find(name);
    // A known name returns here with log, problem and notes left as they were.
    if (known != services_.end())
        return known->second.reflector;
    // begin and end enclose just this call, so that log takes the entries of this lookup.
    collector_.begin();
    ServiceLookup found = host_.lookUpService(name);
    log = collector_.end();
    switch (found.kind) {
        case HostOutcomeKind::Success:
            // Only a success is stored; a name that failed is looked up afresh the next time.
            services_[name] = found;
            return found.reflector;
        case HostOutcomeKind::PluginThrew:
            // In this case loadError carries the text of the exception.
            problem = "looking up service \"" + name + "\" threw " + found.loadError;
            return {};
        default:
            break;
    }
    // The service itself was reached here, so diagnose, which explains why a service was not, is
    // not asked.
    if (found.service) {
        problem = "service \"" + name + "\" has no reflector (none is registered for \"" +
                  found.service->getInterfaceName() + "\")";
        return {};
    }
    problem = "no service \"" + name + "\" could be had";
    notes = diagnose(found);
    return {};
}

Result<std::shared_ptr<Reflector>> ServiceDirectory::service(const std::string& name) {
    std::vector<LogCollector::Entry> log;
    std::string problem;
    std::vector<std::string> notes;
    auto reflector = lookup(name, log, problem, notes);
    if (!reflector)
        return Failure::failed(problem, std::move(log), std::move(notes));
    return reflector;
}

std::shared_ptr<UnifiedService> ServiceDirectory::serviceObject(const std::string& name) const {
    const auto found = services_.find(name);
    return found == services_.end() ? nullptr : found->second.service;
}

std::shared_ptr<Reflector> ServiceDirectory::find(const std::string& name) {
    std::vector<LogCollector::Entry> log;
    std::string problem;
    std::vector<std::string> notes;
    return lookup(name, log, problem, notes);
}

std::vector<std::string> ServiceDirectory::diagnose(const ServiceLookup& lookup) const {
    // Without a record, whether unlisted or not found, the answer falls through to the manifest
    // notes at the end.
    const auto record =
        lookup.listed ? UnifiedFactoryAccess::libraryRecordOfService(lookup.name) : nullptr;
    if (record) {
        const std::string& error = lookup.loadError;
        switch (lookup.loadState) {
            case LibraryLoadState::LoadFailed:
                return {"library " + record->name + " lists it, but " + record->path +
                        " could not be loaded" + (error.empty() ? "" : ": " + error)};
            case LibraryLoadState::EntryMissing:
                // In this state loadError holds the name of the entry looked for, not an error
                // text as under LoadFailed.
                return {"library " + record->name + " is loaded, but has no injection entry \"" +
                        error + "\""};
            case LibraryLoadState::Injected:
                return {"library " + record->name +
                        " is loaded and injected, but registered nothing under \"" +
                        registryKey(lookup.name) + "\""};
            case LibraryLoadState::NotLoaded:
            case LibraryLoadState::Loading:
                break;
        }
        return {"library " + record->name + " lists it; its load state is \"" +
                toString(lookup.loadState) + "\""};
    }
    std::vector<std::string> notes{"no manifest below " +
                                   TovikCoreUtils::FileUtils::getResourcesDirectory() +
                                   "/services lists a service \"" + lookup.name + "\""};
    // Trouble with a manifest may be why the service is not listed, so each entry follows as a
    // note of its own.
    for (const auto& entry : manifestLog_)
        notes.push_back("while the manifests were read, " + entry.logger + " " + entry.level +
                        ": " + LogCollector::shownMessage(entry));
    return notes;
}

}  // namespace PlexaShell
