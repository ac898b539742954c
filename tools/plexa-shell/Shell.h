// One session of the command-line host: the factory, the interpreter and what it remembers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "LogCollector.h"
#include "Output.h"
#include "interpreter/Interpreter.h"

namespace PlexaUnified {
class LibraryRecord;
class Reflector;
class Request;
class ReturnValue;
class ServiceFactory;
class UnifiedBusinessObject;
class UnifiedFactory;
class UnifiedService;
}  // namespace PlexaUnified

namespace PlexaShell {

// Exit codes of a command.
enum ExitCode : int {
    kSuccess = 0,
    kFailed = 1,    // the framework refused or could not do it
    kBadInput = 2,  // the command itself is wrong
};

// Runs shell commands against the framework. The session's thread (the one that constructs
// it) is the services dispatcher thread: it pumps the services queue after every command and,
// while monitoring, until the monitor ends. Services are looked up (and their libraries loaded)
// on first use; business objects that results carry are remembered by GUID for the rest of the
// session, so "UnifiedBusinessObject:<guid>/..." paths and "object:NAME:<guid>" parameters reach
// them.
//
// Not thread-safe: the session's thread only.
class Shell {
public:
    struct Options {
        bool revealSecrets = false;
    };

    // `factory` is the process-wide service factory; its unified factory must be reachable.
    Shell(PlexaUnified::ServiceFactory* factory, Options options, Output& output);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs one command and returns its exit code. Never throws: exceptions from plug-in code
    // are reported as failures.
    int run(const Command& command);

    // Runs the services tasks queued so far.
    void pump();

    // Ends the session: forgets services and objects, then resets the unified factory, which
    // destroys the feature sets and breaks the factory's reference cycles.
    void shutdown();

    // Completion candidates for a path being typed: "Serv" gives service names, "Service/x"
    // the methods and properties of the service, and deeper steps those of the object a
    // property read reaches (no method is called to complete).
    std::vector<std::string> completePath(const std::string& partial);
    // The names of the authenticators the manifests list.
    std::vector<std::string> authenticatorNames();

private:
    struct Prepared;
    using Params = std::vector<std::string>;

    int libraries();
    int introspect(const Command& command);
    int call(const Command& command, const std::string& verb);
    int set(const Command& command);
    int monitor(const Command& command);
    int feature(const Command& command);
    int auth(const Command& command);

    // Splits the path, writes out a "UnifiedBusinessObject:<guid>" start, makes the -p
    // parameters and loads the service the path starts at. On failure reports it, sets `code`
    // and returns false.
    bool prepare(const std::string& verb, const std::string& path, const Params& parameters,
                 Prepared& prepared, int& code);
    // The reflector of the service, loading its library on first use; empty with `log` and
    // `problem` telling why (`missing`: the factory gave no service). Reports nothing.
    std::shared_ptr<PlexaUnified::Reflector> lookupService(const std::string& name,
                                                           std::vector<LogCollector::Entry>& log,
                                                           std::string& problem, bool& missing);
    // As lookupService, reporting a failure of `verb` with the shell's diagnosis.
    std::shared_ptr<PlexaUnified::Reflector> serviceReflector(const std::string& verb,
                                                              const std::string& name, int& code);
    // Why a service lookup failed, as far as the records tell.
    std::vector<std::string> diagnoseService(const std::string& name);
    // Remembers the business objects the value carries; returns them.
    std::vector<std::shared_ptr<PlexaUnified::UnifiedBusinessObject>> remember(
        const std::shared_ptr<PlexaUnified::ReturnValue>& value);
    // The value as text; secure strings masked unless revealed.
    std::string render(const std::shared_ptr<PlexaUnified::ReturnValue>& value);
    // Prints a successful result of `verb`.
    void printValue(const std::string& verb, const std::string& path,
                    const std::shared_ptr<PlexaUnified::ReturnValue>& value);
    std::vector<std::shared_ptr<PlexaUnified::LibraryRecord>> records();
    // The reflector at the end of `pieces` (no method call), or empty.
    std::shared_ptr<PlexaUnified::Reflector> reflectorForCompletion(
        const std::vector<std::string>& pieces);

    PlexaUnified::ServiceFactory* factory_;
    std::shared_ptr<PlexaUnified::UnifiedFactory> unified_;
    Options options_;
    Output& output_;
    LogCollector collector_;
    std::vector<LogCollector::Entry> manifestLog_;  // warnings and errors of reading the manifests
    std::shared_ptr<PlexaUnified::Interpreter::ReflectorMap> reflectors_;
    std::shared_ptr<PlexaUnified::Interpreter::UnifiedBusinessObjectMap> objects_;
    std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedService>> services_;
    PlexaUnified::Interpreter interpreter_;
};

}  // namespace PlexaShell
