// One session of the command-line host: the commands, and the session they run in.
#include "Shell.h"

#include <algorithm>

#include "framework/LibraryRecord.h"
#include "framework/RegistryKey.h"
#include "framework/UnifiedFactory.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"
#include "reflection/Reflector.h"

namespace PlexaShell {

using namespace PlexaUnified;

Shell::Shell(ServiceFactory* factory, Printer& printer) : session_(factory), printer_(printer) {
    if (session_.unified())
        waiter_ = std::make_unique<InputWaiter>(session_.unified()->getServicesDispatcher(),
                                                [this] { pump(); });
}

Shell::~Shell() = default;

int Shell::report(const std::string& command, const Failure& failure) {
    printer_.failure(command, failure);
    return failure.code;
}

void Shell::reportAll(const std::string& command, const std::vector<Failure>& failures) {
    for (const auto& failure : failures)
        printer_.failure(command, failure);
}

int Shell::run(ShellCommand& command) {
    int code = kSuccess;
    try {
        if (!session_.unified()) {
            code = report(command.name(),
                          Failure::failed("the service factory gives no unified factory"));
        } else {
            auto outcome = command.run(session_, printer_);
            if (!outcome)
                code = report(command.name(), outcome.failure());
        }
    } catch (...) {
        session_.collector().end();
        code = report(command.name(),
                      Failure::failed("plug-in code threw " + describeCurrentException()));
    }
    pump();
    return code;
}

void Shell::pump() {
    reportAll("pump", session_.pump());
}

bool Shell::waitForInput(int fd, bool* pumped) {
    return waiter_ ? waiter_->waitReadable(fd, pumped) : true;
}

void Shell::endWatches(const char* ended) {
    for (auto& [path, watch] : session_.takeWatches()) {
        watch->printEnd(printer_, path, ended);
        watch.reset();  // disconnects
    }
}

void Shell::shutdown() {
    endWatches("end of session");
    pump();
    reportAll("shutdown", session_.shutdown());
}

std::vector<std::string> Shell::completePath(const std::string& partial) {
    std::vector<std::string> candidates;
    try {
        const auto slash = partial.rfind('/');
        if (slash == std::string::npos) {
            for (const auto& record : session_.records()) {
                for (const auto& key : record->serviceNames)
                    candidates.emplace_back(nameOfRegistryKey(key));
            }
            for (const auto& guid : session_.objectGuids())
                candidates.push_back(Session::kObjectShorthand + guid);
        } else {
            const std::string base = partial.substr(0, slash + 1);
            std::vector<std::string> prefix;
            std::string::size_type start = 0;
            while (start < slash) {
                const auto end = partial.find('/', start);
                prefix.push_back(partial.substr(start, end - start));
                start = end + 1;
            }
            if (auto reflector = session_.reflectorByProperties(prefix)) {
                for (const auto& name : reflector->Methods()->getMethodNames())
                    candidates.push_back(base + name);
                for (const auto& name : reflector->Properties()->getPropertyNames())
                    candidates.push_back(base + name);
            }
        }
    } catch (...) {
        return {};  // completion offers nothing rather than failing the prompt
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const std::string& candidate) {
                                        return candidate.compare(0, partial.size(), partial) != 0;
                                    }),
                     candidates.end());
    return candidates;
}

std::vector<std::string> Shell::authenticatorNames() {
    std::vector<std::string> names;
    for (const auto& record : session_.records()) {
        for (const auto& name : record->authenticatorNames)
            names.push_back(name);
    }
    return names;
}

}  // namespace PlexaShell
