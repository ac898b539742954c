// What one shell session holds: the host session, the services and objects it has reached, and
// the steps every command shares.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LogCollector.h"
#include "ParameterText.h"
#include "PropertyWatch.h"
#include "Result.h"
#include "ServiceDirectory.h"
#include "host/CallStatistics.h"
#include "host/HostSession.h"
#include "interpreter/Interpreter.h"

namespace PlexaUnified {
class FormalParameter;
class LibraryRecord;
class Reflector;
class Request;
class ReturnValue;
class ServiceFactory;
class Subscription;
class UnifiedBusinessObject;
class UnifiedFactory;
class UnifiedService;
}  // namespace PlexaUnified

namespace PlexaShell {

// A path made ready to run: where it starts (a service, a remembered business object given as
// "UnifiedBusinessObject:<guid>", or the interpreter's own "UnifiedBusinessObject" step with its
// guid given as a -p parameter), the steps after the start, and the -p parameters made.
struct PreparedPath {
    enum class Start { Service, Object, ObjectStep };

    std::string path;  // the path as given, a GUID start included
    std::vector<std::string> pieces;
    Start start = Start::Service;
    std::string guid;   // of a path that starts at a business object
    std::string steps;  // the pieces after the start, joined with '/'
    std::vector<std::pair<std::string, std::shared_ptr<PlexaUnified::FormalParameter>>> parameters;

    bool startsAtObject() const { return start != Start::Service; }
    void attachTo(PlexaUnified::Request& request) const;
};

// The state of one session and the steps the commands share. The session's thread (the one
// that constructs it) is the services dispatcher thread. Services are looked up (and their
// libraries loaded) on first use; business objects that results carry are remembered by GUID
// for the rest of the session, up to kRememberedObjects of them (past that the ones remembered
// longest ago are forgotten).
//
// Not thread-safe: the session's thread only.
class Session {
public:
    static constexpr const char* kObjectStart = "UnifiedBusinessObject";
    static constexpr const char* kObjectShorthand = "UnifiedBusinessObject:";
    static constexpr std::size_t kRememberedObjects = 1 << 16;

    // `factory` is the process-wide service factory.
    explicit Session(PlexaUnified::ServiceFactory* factory);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    PlexaUnified::ServiceFactory& factory() { return *factory_; }
    // Empty when the service factory gives none; the shell then runs no command.
    const std::shared_ptr<PlexaUnified::UnifiedFactory>& unified() const { return unified_; }
    LogCollector& collector() { return collector_; }
    // The warnings and errors logged while the manifests were read.
    const std::vector<LogCollector::Entry>& manifestLog() const { return manifestLog_; }
    std::vector<std::shared_ptr<PlexaUnified::LibraryRecord>> records() const;

    // The reflector of the service, loading its library on first use; a failure with the
    // loader's entries and the shell's diagnosis when it cannot be had.
    Result<std::shared_ptr<PlexaUnified::Reflector>> service(const std::string& name);
    // The service object of a service reached before, or empty.
    std::shared_ptr<PlexaUnified::UnifiedService> serviceObject(const std::string& name) const;
    // The remembered business object with that GUID, or empty.
    std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object(const std::string& guid);
    // The GUIDs of the remembered objects.
    std::vector<std::string> objectGuids();

    // Checks and splits the path, finds its start, makes the -p parameters and looks up the
    // service the path starts at (its injection entry registers the plug-in's types).
    Result<PreparedPath> prepare(const std::string& path,
                                 const std::vector<std::string>& parameters);
    // Makes one parameter from its texts; `where` names it in a failure ("-p contactAt=...").
    Result<std::shared_ptr<PlexaUnified::FormalParameter>> makeParameter(const ParameterText& text,
                                                                         const std::string& where);
    // Runs the prepared request; a failure with the interpreter's message, or for plug-in code
    // that threw "plug-in code threw <what>". Every request run is counted in calls(), under the
    // service it starts at (kObjectStart for a business object) and the step it ends in, with
    // its outcome.
    Result<std::shared_ptr<PlexaUnified::ReturnValue>> execute(const PreparedPath& prepared);
    // Subscribes to the property the prepared path ends in; `subscription`'s path is the steps.
    Result<std::weak_ptr<PlexaUnified::PropertyNotifierConnection>> subscribe(
        const PreparedPath& prepared, std::shared_ptr<PlexaUnified::Subscription> subscription);

    // The calls run so far, per service and member.
    const PlexaUnified::CallStatistics& calls() const { return calls_; }

    // The reflector the path's pieces reach through property reads alone (no method is called),
    // or empty: for completion and for checks before a request.
    std::shared_ptr<PlexaUnified::Reflector> reflectorByProperties(
        const std::vector<std::string>& pieces);

    // Remembers the business objects the value carries; returns them.
    std::vector<std::shared_ptr<PlexaUnified::UnifiedBusinessObject>> remember(
        const std::shared_ptr<PlexaUnified::ReturnValue>& value);

    // The background watches (watch PATH), by the path as given.
    bool watching(const std::string& path) const { return watches_.count(path) != 0; }
    void addWatch(const std::string& path, std::unique_ptr<PropertyWatch> watch);
    // The watch of `path`, no longer the session's (empty when there is none).
    std::unique_ptr<PropertyWatch> takeWatch(const std::string& path);
    // Every watch, in the order of their paths, no longer the session's.
    std::vector<std::pair<std::string, std::unique_ptr<PropertyWatch>>> takeWatches();

    // Runs the services tasks queued so far; a task that throws ends up among the failures
    // returned and the rest run.
    std::vector<Failure> pump();
    // Runs the next queued services task, if there is one; the failure of a task that threw.
    std::optional<Failure> pumpOne();
    // Forgets services and objects (run pump() first), then resets the unified factory, which
    // destroys the feature sets and breaks the factory's reference cycles. Returns what failed.
    std::vector<Failure> shutdown();

private:
    Result<std::shared_ptr<PlexaUnified::ReturnValue>> executeUntimed(const PreparedPath& prepared);

    PlexaUnified::ServiceFactory* factory_;
    std::shared_ptr<PlexaUnified::UnifiedFactory> unified_;
    LogCollector collector_;
    std::vector<LogCollector::Entry> manifestLog_;
    std::unique_ptr<PlexaUnified::HostSession> host_;
    std::unique_ptr<ServiceDirectory> services_;
    std::map<std::string, std::unique_ptr<PropertyWatch>> watches_;
    // For paths written with the interpreter's own "UnifiedBusinessObject" step.
    PlexaUnified::Interpreter interpreter_;
    PlexaUnified::CallStatistics calls_;
};

// The text of the exception being handled (inside a catch block only).
std::string describeCurrentException();
// A step name without a leading "get" or "set" (any letter case), as properties are found.
std::string propertyName(const std::string& step);

}  // namespace PlexaShell
