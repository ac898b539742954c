// The unified factory's authenticator tables and the built-in provider table.
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "TovikCoreUtils/StringUtils.h"
#include "foundation/Logging.h"
#include "framework/Authenticator.h"
#include "framework/UnifiedFactory.h"

namespace PlexaUnified {

namespace {

// Keeps authenticators, their names and their display names in three maps keyed by id, and
// translates between provider names and ids through a fixed table. The maps are filled
// independently, so an id may have a name but no authenticator. Getters that miss ask the loader,
// which may register entries through the setters here. Those setters take the same non-recursive
// lock, so no getter may hold it while loading. The fixed-table lookups use neither the maps nor
// the loader.
PlexaLogger* const logger = PlexaLogger_getLogger("unified-factory");
constexpr const char* kFile = "src/framework/UnifiedFactory";

struct Provider {
    const char* name;
    unsigned int id;
};

// Well-known providers, names compared ignoring letter case. The last row ("CRANE") is
// matched by name only: the id 3000 has no default name.
constexpr Provider kProviders[] = {
    {"HERON90", 1000},  {"KITE", 1001}, {"OWL", 1200},   {"Raven", 1201},
    {"Starling", 1404}, {"WREN", 1500}, {"EGRET", 1800}, {"Finch", 1877},
    {"PLOVER", 2000},   {"RAIL", 2100}, {"CRANE", 3000},
};
// 11 rows minus the last gives 10. The row without a default name must stay last, so new providers
// go above it.
constexpr size_t kProvidersWithDefaultName = std::size(kProviders) - 1;

}  // namespace

// Copies in the body rather than in an initialiser list, so the source's lock is already held when
// its maps are read. The new object gets its own fresh mutex.
UnifiedFactory::AuthenticatorTables::AuthenticatorTables(const AuthenticatorTables& other) {
    std::lock_guard<std::mutex> guard(other.lock);
    authenticators = other.authenticators;
    names = other.names;
    displayNames = other.displayNames;
}

UnifiedFactory::AuthenticatorTables& UnifiedFactory::AuthenticatorTables::operator=(
    const AuthenticatorTables& other) {
    // Assigning to itself would lock the same mutex twice, which is undefined behaviour.
    if (this != &other) {
        // Takes both locks without risk of deadlock, even if another thread assigns the same two
        // objects in the opposite direction.
        std::scoped_lock guard(lock, other.lock);
        authenticators = other.authenticators;
        names = other.names;
        displayNames = other.displayNames;
    }
    return *this;
}

// A display name already stored for the id is left as it is; only the authenticator and the name
// are replaced.
void UnifiedFactory::setAuthenticator(unsigned int id,
                                      std::shared_ptr<Authenticator> authenticator) {
    std::string name = TovikCoreUtils::toString(id);
    std::lock_guard<std::mutex> lock(authenticatorTables.lock);
    authenticatorTables.authenticators[id] = std::move(authenticator);
    authenticatorTables.names[id] = std::move(name);
}

void UnifiedFactory::setAuthenticator(unsigned int id, const std::string& name,
                                      const std::string& displayName,
                                      std::shared_ptr<Authenticator> authenticator) {
    // One lock spans the three writes, so no lookup can run between them.
    std::lock_guard<std::mutex> lock(authenticatorTables.lock);
    authenticatorTables.authenticators[id] = std::move(authenticator);
    authenticatorTables.names[id] = name;
    authenticatorTables.displayNames[id] = displayName;
}

void UnifiedFactory::setAuthenticatorName(unsigned int id, const std::string& name) {
    std::lock_guard<std::mutex> lock(authenticatorTables.lock);
    authenticatorTables.names[id] = name;
}

void UnifiedFactory::setAuthenticatorDisplayName(unsigned int id, const std::string& displayName) {
    std::lock_guard<std::mutex> lock(authenticatorTables.lock);
    authenticatorTables.displayNames[id] = displayName;
}

namespace {

// The value stored under `id` in `table`, read under `lock`; nothing when there is none.
template <typename Value>
std::optional<Value> lookUp(std::mutex& lock, const std::map<unsigned int, Value>& table,
                            unsigned int id) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = table.find(id);
    if (it == table.end())
        return std::nullopt;
    // Returns a copy, which stays valid after the lock is released. A stored empty handle or
    // string still counts as found, so callers do not load for it.
    return it->second;
}

}  // namespace

// Each getter asks its table under the lock, loads (with the lock released: the library's
// injection registers through the setters) and asks again.
std::shared_ptr<Authenticator> UnifiedFactory::getAuthenticator(unsigned int id) {
    auto& tables = authenticatorTables;
    if (auto found = lookUp(tables.lock, tables.authenticators, id))
        return *found;
    loadAuthenticator(id);
    return lookUp(tables.lock, tables.authenticators, id).value_or(nullptr);
}

// The fallback is stored, so an unknown id 42 asks the loader once, yields "42", and is answered
// from the table afterwards. From then on getAuthenticatorId("42") finds it too.
std::string UnifiedFactory::getAuthenticatorName(unsigned int id) {
    auto& tables = authenticatorTables;
    if (auto found = lookUp(tables.lock, tables.names, id))
        return *found;
    loadAuthenticator(id);
    std::lock_guard<std::mutex> lock(tables.lock);
    // emplace keeps a name registered meanwhile.
    return tables.names.emplace(id, TovikCoreUtils::toString(id)).first->second;
}

std::string UnifiedFactory::getAuthenticatorDisplayName(unsigned int id) {
    auto& tables = authenticatorTables;
    if (auto found = lookUp(tables.lock, tables.displayNames, id))
        return *found;
    loadAuthenticator(id);
    if (auto found = lookUp(tables.lock, tables.displayNames, id))
        return *found;
    // Must run before the lock below is taken, because getAuthenticatorName locks the same mutex.
    // The name is copied into the display table, so renaming the id later does not change a
    // display name stored here.
    const std::string name = getAuthenticatorName(id);
    std::lock_guard<std::mutex> lock(tables.lock);
    return tables.displayNames.emplace(id, name).first->second;
}

unsigned int UnifiedFactory::getAuthenticatorId(const std::string& name) {
    auto& tables = authenticatorTables;
    // 0 is also a valid id: a miss is told apart from a match under 0.
    auto find = [&]() -> std::optional<unsigned int> {
        std::lock_guard<std::mutex> lock(tables.lock);
        // The map is ordered by id, so the first match is the lowest one.
        for (const auto& [id, candidate] : tables.names) {
            if (TovikCoreUtils::caseInsensitiveStringEquals(candidate, name))
                return id;
        }
        return std::nullopt;
    };
    std::optional<unsigned int> id = find();
    if (!id) {
        // The search has released its lock by now. Unlike the name getters, a miss stores nothing,
        // so the next call with the same unknown name asks the loader again.
        loadAuthenticator(name);
        id = find();
    }
    if (!id) {
        PLEXA_LOG_WARNING(logger, kFile, "PlexaUnified::UnifiedFactory::getAuthenticatorId",
                          "No AuthenticatorId found for " << name);
    }
    return id.value_or(0);
}

// Names win over numbers: "owl" gives 1200, "1234" matches no row and is read as 1234, and "abc"
// gives 0.
unsigned int UnifiedFactory::getDefaultAuthenticatorId(const std::string& name) {
    for (const Provider& provider : kProviders) {
        if (TovikCoreUtils::caseInsensitiveStringEquals(name, provider.name))
            return provider.id;
    }
    return TovikCoreUtils::toUnsignedInt(name, 0);
}

// 1200 gives "OWL" and 1300 gives "1300". The mapping is not symmetric for the last row: "CRANE"
// gives 3000, but 3000 gives "3000".
std::string UnifiedFactory::getDefaultAuthenticatorName(unsigned int id) {
    for (size_t i = 0; i < kProvidersWithDefaultName; ++i) {
        if (kProviders[i].id == id)
            return kProviders[i].name;
    }
    return TovikCoreUtils::toString(id);
}

}  // namespace PlexaUnified
