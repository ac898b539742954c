// `auth ID|NAME`: an authenticator, by id or by name.
#include <algorithm>

#include "NumericId.h"
#include "Session.h"
#include "ShellCommand.h"
#include "framework/Authenticator.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"

namespace PlexaShell {

namespace {

// Resolves the target to an authenticator id, has the factory produce that authenticator, and
// prints its names and the library that lists the id. A target that parses as a number is used
// directly; other text is looked up as a name. Log entries from the name lookup and from the
// creation are joined, so a failure to create carries both.
class AuthCommand : public ShellCommand {
public:
    std::vector<std::string> names() const override { return {"auth"}; }

    Outcome run(const Command& command, Session& session) override {
        auto& unified = *session.unified();
        auto& collector = session.collector();
        std::vector<LogCollector::Entry> log;
        unsigned int id = parseId(command.target).value_or(0);
        // Parsing again separates a typed 0 from a name: a typed 0 goes straight to
        // getAuthenticator(), while after a name lookup 0 means that nothing was found.
        if (!parseId(command.target)) {
            collector.begin();
            id = unified.getAuthenticatorId(command.target);
            log = collector.end();
            // The default-name lookup is a fallback, asked only when the first lookup gives 0.
            if (id == 0)
                id = unified.getDefaultAuthenticatorId(command.target);
            if (id == 0)
                return Failure::failed("no authenticator named \"" + command.target + "\" is known",
                                       std::move(log));
        }
        collector.begin();
        auto authenticator = unified.getAuthenticator(id);
        auto more = collector.end();
        // For a numeric target log is still empty here, so the result is just the creation's
        // entries.
        log.insert(log.end(), more.begin(), more.end());
        if (!authenticator)
            return Failure::failed("no authenticator " + std::to_string(id) + " could be had",
                                   std::move(log));
        // The first record that lists the id wins. If none does, library stays empty: JSON shows
        // the empty string and the text form "(unknown)".
        std::string library;
        for (const auto& record : session.records()) {
            const auto& ids = record->authenticatorIds;
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
                library = record->name;
                break;
            }
        }
        const std::string name = unified.getAuthenticatorName(id);
        const std::string displayName = unified.getAuthenticatorDisplayName(id);
        const std::string providerName = unified.getDefaultAuthenticatorName(id);
        auto& output = session.output();
        if (output.json()) {
            output.emit({{"command", "auth"},
                         {"id", id},
                         {"name", name},
                         {"displayName", displayName},
                         {"providerName", providerName},
                         {"library", library}});
            return done();
        }
        output.text() << "authenticator " << id << '\n'
                      << "  name:          " << name << '\n'
                      << "  display name:  " << displayName << '\n'
                      << "  provider name: " << providerName << '\n'
                      << "  library:       " << (library.empty() ? "(unknown)" : library) << '\n';
        return done();
    }
};

}  // namespace

std::unique_ptr<ShellCommand> makeAuthCommand() {
    return std::make_unique<AuthCommand>();
}

}  // namespace PlexaShell
