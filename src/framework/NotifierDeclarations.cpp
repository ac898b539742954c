// NotifierDeclarations: the declared notifier names and the one-time warning for the others.
#include "framework/NotifierDeclarations.h"

#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "foundation/Logging.h"

namespace PlexaUnified {

namespace {

// What is known about one interface. An entry comes into being only in declare(), so a missing
// entry means that nothing was ever declared for that interface.
struct Declared {
    std::string plugin;
    std::set<std::string, std::less<>> names;
    std::set<std::string, std::less<>> warned;
};

// A function-local static is built on first use, so declare() also works while other translation
// units are still initialising their globals.
std::mutex& tableLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, Declared, std::less<>>& table() {
    static std::map<std::string, Declared, std::less<>> declared;
    return declared;
}

}  // namespace

void NotifierDeclarations::declare(std::string_view interfaceName, std::string_view name,
                                   std::string_view plugin) {
    std::lock_guard<std::mutex> lock(tableLock());
    auto& entry = table()[std::string(interfaceName)];
    // An empty plug-in name leaves the one recorded earlier in place; a later non-empty name
    // replaces it.
    if (!plugin.empty())
        entry.plugin = std::string(plugin);
    entry.names.emplace(name);
}

bool NotifierDeclarations::checkFired(std::string_view interfaceName, std::string_view name) {
    std::string plugin;
    {
        std::lock_guard<std::mutex> lock(tableLock());
        auto it = table().find(interfaceName);
        if (it == table().end() || it->second.names.contains(name))
            return true;
        // emplace reports false when the name was already in the set. Testing and inserting under
        // one lock lets only one of several threads firing the same name go on to log.
        if (!it->second.warned.emplace(name).second)
            return false;
        // Copied out so that the logging below runs after the lock is released.
        plugin = it->second.plugin;
    }
    std::string loggerName = plugin.empty() ? std::string("reflection") : plugin;
    for (char& c : loggerName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    PlexaLogger* logger = PlexaLogger_getLogger(loggerName.c_str());
    PLEXA_LOG_WARNING(logger, "framework/NotifierDeclarations", "checkFired",
                      "Plug-in " << plugin << ": " << interfaceName << " fires the notifier \""
                                 << name << "\", which no reflected property of " << interfaceName
                                 << " declares: no subscriber will see it");
    return false;
}

}  // namespace PlexaUnified
