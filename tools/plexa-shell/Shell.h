// One session of the command-line host: the commands, and the session they run in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ExitCode.h"
#include "InputWaiter.h"
#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"

namespace PlexaUnified {
class ServiceFactory;
}

namespace PlexaShell {

// Runs shell commands against the framework: runs a parsed command in the session, reports its
// failure and pumps the services queue. The session's thread (the one that
// constructs the shell) is the services dispatcher thread.
//
// Not thread-safe: the session's thread only.
class Shell {
public:
    // `factory` is the process-wide service factory; its unified factory must be reachable.
    // Results and failures go to `printer`.
    Shell(PlexaUnified::ServiceFactory* factory, Printer& printer);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs one parsed command and returns its exit code. Never throws: exceptions from plug-in
    // code are reported as failures.
    int run(ShellCommand& command);

    // Reports a failure that happened before a command could run (a usage error); returns its
    // exit code.
    int report(const std::string& command, const Failure& failure);

    // Runs the services tasks queued so far, reporting the ones that threw.
    void pump();

    // Blocks until `fd` has input, pumping the services queue as tasks come (see
    // InputWaiter::waitReadable, whose answer it gives; true without a unified factory).
    bool waitForInput(int fd, bool* pumped = nullptr);

    // Ends every background watch, printing its end (`ended` says why, e.g. "end of input").
    void endWatches(const char* ended);

    // Ends the session (see Session::shutdown).
    void shutdown();

    // Completion candidates for a path being typed: "Serv" gives service names, "Service/x"
    // the methods and properties of the service, and deeper steps those of the object a
    // property read reaches (no method is called to complete).
    std::vector<std::string> completePath(const std::string& partial);
    // The names of the authenticators the manifests list.
    std::vector<std::string> authenticatorNames();

private:
    void reportAll(const std::string& command, const std::vector<Failure>& failures);

    Session session_;
    Printer& printer_;
    std::unique_ptr<InputWaiter> waiter_;  // empty without a unified factory
};

}  // namespace PlexaShell
