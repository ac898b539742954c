// PluginRegistration: deferred registration steps and the manifest cross-check.
#include "framework/PluginRegistration.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "foundation/Logging.h"
#include "framework/LibraryRecord.h"
#include "framework/RegistryKey.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"

namespace PlexaUnified {

namespace {

// The innermost registration on this thread. Constructors and destructors maintain it as a stack
// linked through previous_, so nested registrations must end in reverse order of their creation.
thread_local PluginRegistration* t_current = nullptr;

constexpr const char* kFile = "framework/PluginRegistration";

// Formats the manifest's services for the warning, pairing names and ids by index. Names {"class
// A", "B"} with ids {7} give "A (id 7), B": the prefix is cut only at the start of a key, and a
// name without an id stands alone.
std::string listed(const LibraryRecord& record) {
    std::ostringstream text;
    for (std::size_t i = 0; i < record.serviceNames.size(); ++i) {
        if (i)
            text << ", ";
        const std::string& key = record.serviceNames[i];
        text << (key.rfind("class ", 0) == 0 ? key.substr(6) : key);
        if (i < record.serviceIds.size())
            text << " (id " << record.serviceIds[i] << ")";
    }
    return text.str();
}

}  // namespace

PluginRegistration::PluginRegistration(std::string plugin, std::shared_ptr<UnifiedFactory> factory)
    : plugin_(std::move(plugin)), factory_(std::move(factory)), previous_(t_current) {
    t_current = this;
}

PluginRegistration::~PluginRegistration() {
    t_current = previous_;
}

PluginRegistration* PluginRegistration::current() {
    return t_current;
}

std::string PluginRegistration::currentPlugin() {
    return t_current ? t_current->plugin_ : std::string();
}

// With a registration current, an exception from the step surfaces in commit() rather than here.
// The step outlives this call, so whatever it captures must stay valid until then.
void PluginRegistration::perform(std::function<void()> step) {
    if (t_current)
        t_current->steps_.push_back(std::move(step));
    else
        step();
}

void PluginRegistration::noteReflection(std::string interfaceName,
                                        std::function<bool(UnifiedBusinessObject&)> isInstance) {
    if (t_current)
        t_current->reflections_.push_back({std::move(interfaceName), std::move(isInstance)});
}

void PluginRegistration::noteService(std::shared_ptr<UnifiedService> service) {
    // Null services are dropped here, which lets checkServices() dereference each entry untested.
    if (t_current && service)
        t_current->services_.push_back(std::move(service));
}

const std::string& PluginRegistration::plugin() const {
    return plugin_;
}

void PluginRegistration::commit() {
    // The steps are moved out first because a step may itself call perform(), which appends to
    // steps_ while this registration is current; growing the vector being walked would invalidate
    // the loop.
    auto steps = std::move(steps_);
    steps_.clear();
    for (auto& step : steps)
        step();
    // Reached only when no step threw. The check just logs and undoes none of the registrations.
    checkServices();
}

void PluginRegistration::checkServices() const {
    if (services_.empty())
        return;
    std::string loggerName = plugin_;
    for (char& c : loggerName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    PlexaLogger* logger = PlexaLogger_getLogger(loggerName.c_str());

    // Stays null without a factory or a record of this name; the manifest comparison is then
    // skipped, but the reflection check still runs. If several records match, the last one is
    // used.
    std::shared_ptr<LibraryRecord> record;
    if (factory_) {
        for (auto& candidate : factory_->getLibraryRecords())
            if (candidate && candidate->name == plugin_)
                record = candidate;
    }
    for (const auto& service : services_) {
        const std::string name = service->getServiceName();
        const unsigned int id = service->getServiceId();
        if (record) {
            const auto& names = record->serviceNames;
            // The manifest names are compared in registryKey() form, so the service's plain name
            // is converted first.
            const bool nameListed =
                std::find(names.begin(), names.end(), registryKey(name)) != names.end();
            const auto& ids = record->serviceIds;
            const bool idListed = std::find(ids.begin(), ids.end(), id) != ids.end();
            if (!nameListed || !idListed)
                PLEXA_LOG_WARNING(logger, kFile, "checkServices",
                                  "Plug-in " << plugin_ << " registers the service \"" << name
                                             << "\" with id " << id << ", but the manifest of "
                                             << plugin_ << " (" << record->path << ") lists "
                                             << listed(*record));
        }
        const std::string interfaceName = service->getInterfaceName();
        // Several reflections may accept the same object, for example those of a base and a
        // derived class. One with the answered name is enough to match; otherwise the first other
        // name is kept for the warning.
        std::string reflectedAs;
        bool matched = false;
        for (const auto& reflection : reflections_) {
            if (!reflection.isInstance(*service))
                continue;
            if (reflection.interfaceName == interfaceName)
                matched = true;
            else if (reflectedAs.empty())
                reflectedAs = reflection.interfaceName;
        }
        // A service that no reflection accepts leaves reflectedAs empty and draws no warning.
        if (!matched && !reflectedAs.empty())
            PLEXA_LOG_WARNING(logger, kFile, "checkServices",
                              "Plug-in " << plugin_ << ": the service \"" << name
                                         << "\" answers the interface name \"" << interfaceName
                                         << "\", but its class is reflected as \"" << reflectedAs
                                         << "\": requests will find no reflector");
    }
}

}  // namespace PlexaUnified
