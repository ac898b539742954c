// BusDiagnostics: org.plexa.Unified.Diagnostics on the bridge's root object.
#include "bus/internal/BusDiagnostics.h"

#include <algorithm>

#include "bus/BusErrors.h"
#include "bus/internal/BusPaths.h"
#include "common/processing/TaskDispatcher.h"
#include "foundation/TraceRecorder.h"
#include "framework/LibraryRecord.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"
#include "host/UnifiedFactoryAccess.h"

namespace PlexaUnified::Bus {

namespace {

BusValue entry(const std::string& name, BusValue value) {
    return BusValue::dictEntry(BusValue::string(name), BusValue::variant(std::move(value)));
}

std::uint64_t micros(std::chrono::nanoseconds duration) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(duration).count(), 0));
}

const char* const kPropertyNames[] = {"Dispatcher",      "Pool",    "Libraries",   "Members",
                                      "UnrecordedCalls", "Tracing", "StallMonitor"};

}  // namespace

BusDiagnostics::BusDiagnostics(Options options) : options_(std::move(options)) {}

const std::string& BusDiagnostics::introspectionXml() {
    static const std::string xml =
        " <interface name=\"" + BusPaths::kDiagnosticsInterface +
        "\">\n"
        "  <property name=\"Dispatcher\" type=\"(ixtbsxsxt)\" access=\"read\"/>\n"
        "  <property name=\"Pool\" type=\"(uuut)\" access=\"read\"/>\n"
        "  <property name=\"Libraries\" type=\"a(ssstt)\" access=\"read\"/>\n"
        "  <property name=\"Members\" type=\"a(sstta{st}tttt)\" access=\"read\"/>\n"
        "  <property name=\"UnrecordedCalls\" type=\"t\" access=\"read\"/>\n"
        "  <property name=\"Tracing\" type=\"b\" access=\"read\"/>\n"
        "  <property name=\"StallMonitor\" type=\"b\" access=\"read\"/>\n"
        "  <method name=\"WriteTrace\">\n"
        "   <arg name=\"path\" type=\"s\" direction=\"out\"/>\n"
        "   <arg name=\"events\" type=\"t\" direction=\"out\"/>\n"
        "  </method>\n"
        "  <signal name=\"StallDetected\">\n"
        "   <arg name=\"running_for_ms\" type=\"x\"/>\n"
        "   <arg name=\"queue_length\" type=\"i\"/>\n"
        "  </signal>\n"
        " </interface>\n";
    return xml;
}

bool BusDiagnostics::hasProperty(const std::string& name) {
    return std::find(std::begin(kPropertyNames), std::end(kPropertyNames), name) !=
           std::end(kPropertyNames);
}

std::optional<BusValue> BusDiagnostics::property(const std::string& name) {
    if (name == "Dispatcher")
        return dispatcher();
    if (name == "Pool")
        return pool();
    if (name == "Libraries")
        return libraries();
    if (name == "Members")
        return members();
    if (name == "UnrecordedCalls")
        return BusValue::uint64(statistics_.snapshot(0).unrecordedCalls);
    if (name == "Tracing")
        return BusValue::boolean(!options_.traceFile.empty());
    if (name == "StallMonitor")
        return BusValue::boolean(options_.stallMonitor);
    return std::nullopt;
}

BusValue BusDiagnostics::properties() {
    std::vector<BusValue> entries;
    for (const char* name : kPropertyNames) {
        entries.push_back(entry(name, *property(name)));
    }
    return BusValue::array("{sv}", std::move(entries));
}

BusValue BusDiagnostics::dispatcher() {
    DispatcherSnapshot s;
    if (options_.dispatcher) {
        s = options_.dispatcher->snapshot();
    }
    return BusValue::structure({BusValue::int32(s.queueLength), BusValue::int64(s.oldestTaskAgeMs),
                                BusValue::uint64(s.tasksRun), BusValue::boolean(s.taskRunning),
                                BusValue::string(s.runningTaskName),
                                BusValue::int64(s.runningForMs),
                                BusValue::string(s.longestTaskName),
                                BusValue::int64(s.longestTaskMs), BusValue::uint64(s.stallCount)});
}

BusValue BusDiagnostics::pool() {
    plexa::PoolSnapshot s;
    if (options_.dispatcher) {  // a bridge of a real framework: its background dispatcher
        if (auto background = UnifiedFactoryAccess::unifiedFactory()->getBackgroundDispatcher()) {
            s = background->snapshot();
        }
    }
    return BusValue::structure({BusValue::uint32(s.threads), BusValue::uint32(s.busy),
                                BusValue::uint32(s.queueLength), BusValue::uint64(s.tasksRun)});
}

BusValue BusDiagnostics::libraries() {
    std::vector<BusValue> items;
    if (options_.dispatcher) {
        for (const auto& record : UnifiedFactoryAccess::libraryRecords()) {
            items.push_back(BusValue::structure(
                {BusValue::string(record->name), BusValue::string(toString(record->loadState())),
                 BusValue::string(record->loadError()),
                 BusValue::uint64(micros(record->loadDuration())),
                 BusValue::uint64(micros(record->injectionDuration()))}));
        }
    }
    return BusValue::array("(ssstt)", std::move(items));
}

BusValue BusDiagnostics::members() {
    std::vector<BusValue> items;
    for (const auto& each : statistics_.snapshot(kMembersShown).members) {
        std::vector<BusValue> byKind;
        for (const auto& [kind, count] : each.failuresByKind) {
            byKind.push_back(
                BusValue::dictEntry(BusValue::string(toString(kind)), BusValue::uint64(count)));
        }
        items.push_back(
            BusValue::structure({BusValue::string(each.scope), BusValue::string(each.member),
                                 BusValue::uint64(each.calls), BusValue::uint64(each.failures),
                                 BusValue::array("{st}", std::move(byKind)),
                                 BusValue::uint64(each.latency.meanMicros()),
                                 BusValue::uint64(each.latency.percentileMicros(0.5)),
                                 BusValue::uint64(each.latency.percentileMicros(0.99)),
                                 BusValue::uint64(each.latency.maxMicros)}));
    }
    return BusValue::array("(sstta{st}tttt)", std::move(items));
}

Outgoing BusDiagnostics::method(const IncomingCall& call) {
    if (call.member != "WriteTrace") {
        return Outgoing::error(call.id, BusErrors::kUnknownMethod,
                               "No method \"" + call.member + "\" at " + call.path);
    }
    if (!call.signature.empty()) {
        return Outgoing::error(
            call.id, BusErrors::kInvalidArgs,
            "Method \"WriteTrace\" takes arguments \"\", the call gave \"" + call.signature + "\"");
    }
    if (options_.traceFile.empty()) {
        return Outgoing::error(call.id, BusErrors::kFailed,
                               "Tracing is off: the bridge was started without a trace file");
    }
    if (!writeTraceFile()) {
        return Outgoing::error(call.id, BusErrors::kFailed, "The trace file cannot be written");
    }
    return Outgoing::reply(call.id, {BusValue::string(options_.traceFile),
                                     BusValue::uint64(plexa::TraceRecorder::size())});
}

void BusDiagnostics::record(std::string_view interface, std::string_view member,
                            HostOutcomeKind outcome, std::int64_t startNanos,
                            std::int64_t durationNanos) noexcept {
    statistics_.record(interface, member, outcome, durationNanos);
    if (plexa::TraceRecorder::enabled()) {
        char name[plexa::TraceRecorder::kMaxNameBytes + 1];
        const std::size_t interfaceBytes = std::min(interface.size(), sizeof name - 1);
        std::copy_n(interface.data(), interfaceBytes, name);
        std::size_t used = interfaceBytes;
        if (used < sizeof name - 1 && !interface.empty()) {
            name[used++] = '.';
        }
        const std::size_t memberBytes = std::min(member.size(), sizeof name - 1 - used);
        std::copy_n(member.data(), memberBytes, name + used);
        used += memberBytes;
        plexa::TraceRecorder::record(plexa::TraceRecorder::Category::Call,
                                     std::string_view(name, used), startNanos, durationNanos);
    }
}

bool BusDiagnostics::writeTraceFile() {
    if (options_.traceFile.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> guard(traceLock_);
    return plexa::TraceRecorder::writeChromeJsonFile(options_.traceFile);
}

}  // namespace PlexaUnified::Bus
