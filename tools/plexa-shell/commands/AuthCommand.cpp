// `auth ID|NAME`: an authenticator, by id or by name.
#include <algorithm>

#include "NumericId.h"
#include "Printer.h"
#include "SecretText.h"
#include "Session.h"
#include "ShellCommand.h"
#include "framework/Authenticator.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"

namespace PlexaShell {

namespace {

class AuthCommand : public ShellCommand {
public:
    ~AuthCommand() override { SecretText::wipe(target_); }

    std::string name() const override { return "auth"; }
    std::string usage() const override { return "auth ID|NAME"; }
    Argument firstArgument() const override { return Argument::Authenticator; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand("auth", "show an authenticator");
        command->add_option("TARGET", target_, "authenticator id or name")->required();
        return command;
    }

    Outcome run(Session& session, Printer& output) override {
        auto& unified = *session.unified();
        auto& collector = session.collector();
        std::vector<LogCollector::Entry> log;
        unsigned int id = parseId(target_).value_or(0);
        if (!parseId(target_)) {
            collector.begin();
            id = unified.getAuthenticatorId(target_);
            log = collector.end();
            if (id == 0)
                id = unified.getDefaultAuthenticatorId(target_);
            if (id == 0)
                return Failure::failed("no authenticator named \"" + target_ + "\" is known",
                                       std::move(log));
        }
        collector.begin();
        auto authenticator = unified.getAuthenticator(id);
        auto more = collector.end();
        log.insert(log.end(), more.begin(), more.end());
        if (!authenticator)
            return Failure::failed("no authenticator " + std::to_string(id) + " could be had",
                                   std::move(log));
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

private:
    std::string target_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeAuthCommand() {
    return std::make_unique<AuthCommand>();
}

}  // namespace PlexaShell
