// `feature start|stop|status|deps ID`: the factory's feature-set operations.
#include <algorithm>

#include "NumericId.h"
#include "Printer.h"
#include "SecretText.h"
#include "Session.h"
#include "ShellCommand.h"
#include "framework/ServiceEvent.h"
#include "framework/UnifiedFactory.h"

namespace PlexaShell {

namespace {

using namespace PlexaUnified;

// Runs one operation on a feature set named by its number: start or stop it, tell its state, or
// list what it depends on. The adapter is fetched first, so an id that yields none fails before an
// action is tried. Each branch adds its findings to one JSON object and writes its own text lines
// in text mode; in JSON mode the object is emitted once at the end. Ids are joined as "7, 9", and
// an empty list reads "(none)".
template <typename T>
std::string joinIds(const std::vector<T>& values) {
    std::string text;
    for (const auto& value : values)
        text += (text.empty() ? "" : ", ") + std::to_string(value);
    return text.empty() ? "(none)" : text;
}

class FeatureCommand : public ShellCommand {
public:
    ~FeatureCommand() override { SecretText::wipe(target_); }

    std::string name() const override { return "feature"; }
    std::string usage() const override { return "feature start|stop|status|deps ID"; }
    Argument firstArgument() const override { return Argument::FeatureAction; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand("feature", "start, stop or query a feature set");
        command->add_option("ACTION", action_, "start, stop, status or deps")
            ->required()
            ->check(CLI::IsMember({"start", "stop", "status", "deps"}));
        command->add_option("ID", target_, "feature-set id")->required();
        return command;
    }

    Outcome run(Session& session, Printer& output) override {
        const auto id = parseId(target_);
        if (!id)
            return Failure::badInput("\"" + target_ + "\" is no feature-set id (a decimal number)");
        auto& unified = *session.unified();
        auto& collector = session.collector();
        collector.begin();
        auto adapter = unified.getFeatureSetAdapter(*id);
        auto log = collector.end();
        if (!adapter)
            return Failure::failed("no feature set " + std::to_string(*id) + " could be had",
                                   std::move(log));

        auto& out = output.text();
        nlohmann::json object{{"command", "feature"}, {"action", action_}, {"id", *id}};
        if (action_ == "start" || action_ == "stop") {
            const bool start = action_ == "start";
            auto events = std::make_shared<std::vector<std::shared_ptr<ServiceEvent>>>();
            collector.begin();
            if (start)
                unified.StartFeatureSet(*id, events);
            else
                unified.StopFeatureSet(*id, events);
            log = collector.end();
            const bool refused = std::any_of(
                log.begin(), log.end(), [](const auto& entry) { return entry.level == "error"; });
            if (refused)
                return Failure::failed("feature set " + std::to_string(*id) + " was not " +
                                           (start ? "started" : "stopped"),
                                       std::move(log));
            nlohmann::json texts = nlohmann::json::array();
            for (const auto& event : *events) {
                if (event)
                    texts.push_back(event->toString());
            }
            object["events"] = texts;
            object["started"] = unified.IsFeatureSetStarted(*id);
            if (!output.json()) {
                out << "feature set " << *id << ": "
                    << (object["started"].get<bool>() ? "started" : "stopped") << '\n';
                for (const auto& text : texts)
                    out << "  event: " << text.get<std::string>() << '\n';
            }
        } else if (action_ == "status") {
            object["provisioned"] = unified.IsFeatureSetProvisioned(*id);
            object["started"] = unified.IsFeatureSetStarted(*id);
            if (!output.json())
                out << "feature set " << *id << ": "
                    << (object["provisioned"].get<bool>() ? "provisioned" : "not provisioned")
                    << ", " << (object["started"].get<bool>() ? "started" : "not started") << '\n';
        } else {
            auto dependencies = unified.GetFeatureSetDependencies(*id);
            object["dependencies"] = dependencies;
            if (!output.json())
                out << "feature set " << *id << " depends on: " << joinIds(dependencies) << '\n';
        }
        if (output.json())
            output.emit(object);
        return done();
    }

private:
    std::string action_;
    std::string target_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeFeatureCommand() {
    return std::make_unique<FeatureCommand>();
}

}  // namespace PlexaShell
