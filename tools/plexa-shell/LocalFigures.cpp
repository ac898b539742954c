// The figures of the shell's own framework.
#include "LocalFigures.h"

#include <chrono>

#include "Session.h"
#include "common/processing/TaskDispatcher.h"
#include "framework/LibraryLoadState.h"
#include "framework/LibraryRecord.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"

namespace PlexaShell {

namespace {

using nlohmann::json;

std::int64_t micros(std::chrono::nanoseconds duration) {
    return std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
}

json nameOrNull(const std::string& name) {
    return name.empty() ? json() : json(name);
}

json dispatcherSection(PlexaUnified::UnifiedFactory& unified) {
    const auto figures = unified.getServicesDispatcher()->snapshot();
    return {{"section", "dispatcher"},
            {"queueLength", figures.queueLength},
            {"oldestTaskAgeMs", figures.oldestTaskAgeMs},
            {"tasksRun", figures.tasksRun},
            {"taskRunning", figures.taskRunning},
            {"runningTaskName", figures.taskRunning ? json(figures.runningTaskName) : json()},
            {"runningForMs", figures.runningForMs},
            {"longestTaskName", nameOrNull(figures.longestTaskName)},
            {"longestTaskMs", figures.longestTaskMs},
            {"stallCount", figures.stallCount}};
}

json poolSection(PlexaUnified::UnifiedFactory& unified) {
    const auto background = unified.getBackgroundDispatcher();
    const plexa::PoolSnapshot figures = background ? background->snapshot() : plexa::PoolSnapshot{};
    return {{"section", "pool"},
            {"threads", figures.threads},
            {"busy", figures.busy},
            {"queueLength", figures.queueLength},
            {"tasksRun", figures.tasksRun}};
}

json librariesSection(Session& session) {
    json libraries = json::array();
    for (const auto& record : session.records()) {
        libraries.push_back({{"name", record->name},
                             {"state", PlexaUnified::toString(record->loadState())},
                             {"loadMicros", micros(record->loadDuration())},
                             {"injectionMicros", micros(record->injectionDuration())},
                             {"loadError", nameOrNull(record->loadError())}});
    }
    return {{"section", "libraries"}, {"libraries", libraries}};
}

json membersSection(const PlexaUnified::CallStatistics& calls, std::size_t limit) {
    const auto figures = calls.snapshot(limit);
    json members = json::array();
    for (const auto& member : figures.members) {
        members.push_back({{"service", member.scope},
                           {"member", member.member},
                           {"calls", member.calls},
                           {"failures", member.failures},
                           {"meanMicros", member.latency.meanMicros()},
                           {"p50Micros", member.latency.percentileMicros(0.5)},
                           {"p99Micros", member.latency.percentileMicros(0.99)},
                           {"maxMicros", member.latency.maxMicros}});
    }
    return {
        {"section", "members"}, {"members", members}, {"unrecordedCalls", figures.unrecordedCalls}};
}

}  // namespace

std::vector<json> localFigures(Session& session, std::size_t members) {
    auto& unified = *session.unified();
    return {dispatcherSection(unified), poolSection(unified), librariesSection(session),
            membersSection(session.calls(), members)};
}

}  // namespace PlexaShell
