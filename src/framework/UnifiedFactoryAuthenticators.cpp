// The unified factory's authenticator tables and the built-in provider table.
#include <iterator>
#include <optional>

#include "TovikCoreUtils/StringUtils.h"
#include "foundation/Logging.h"
#include "framework/Authenticator.h"
#include "framework/UnifiedFactory.h"

namespace PlexaUnified {

namespace {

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
constexpr size_t kProvidersWithDefaultName = std::size(kProviders) - 1;

}  // namespace

void UnifiedFactory::setAuthenticator(unsigned int id,
                                      std::shared_ptr<Authenticator> authenticator) {
    authenticators[id] = std::move(authenticator);
    authenticatorNames[id] = TovikCoreUtils::toString(id);
}

void UnifiedFactory::setAuthenticator(unsigned int id, const std::string& name,
                                      const std::string& displayName,
                                      std::shared_ptr<Authenticator> authenticator) {
    authenticators[id] = std::move(authenticator);
    authenticatorNames[id] = name;
    authenticatorDisplayNames[id] = displayName;
}

void UnifiedFactory::setAuthenticatorName(unsigned int id, const std::string& name) {
    authenticatorNames[id] = name;
}

void UnifiedFactory::setAuthenticatorDisplayName(unsigned int id, const std::string& displayName) {
    authenticatorDisplayNames[id] = displayName;
}

std::shared_ptr<Authenticator> UnifiedFactory::getAuthenticator(unsigned int id) {
    auto it = authenticators.find(id);
    if (it == authenticators.end()) {
        loadAuthenticator(id);
        it = authenticators.find(id);
        if (it == authenticators.end())
            return nullptr;
    }
    return it->second;
}

std::string UnifiedFactory::getAuthenticatorName(unsigned int id) {
    auto it = authenticatorNames.find(id);
    if (it != authenticatorNames.end())
        return it->second;
    loadAuthenticator(id);
    it = authenticatorNames.find(id);
    if (it != authenticatorNames.end())
        return it->second;
    return authenticatorNames[id] = TovikCoreUtils::toString(id);
}

std::string UnifiedFactory::getAuthenticatorDisplayName(unsigned int id) {
    if (authenticatorDisplayNames.find(id) == authenticatorDisplayNames.end()) {
        loadAuthenticator(id);
        if (authenticatorDisplayNames.find(id) == authenticatorDisplayNames.end()) {
            std::string name = getAuthenticatorName(id);
            authenticatorDisplayNames[id] = name;
        }
    }
    return authenticatorDisplayNames[id];
}

unsigned int UnifiedFactory::getAuthenticatorId(const std::string& name) {
    // 0 is also a valid id: a miss is told apart from a match under 0.
    auto find = [&]() -> std::optional<unsigned int> {
        for (const auto& [id, candidate] : authenticatorNames) {
            if (TovikCoreUtils::caseInsensitiveStringEquals(candidate, name))
                return id;
        }
        return std::nullopt;
    };
    std::optional<unsigned int> id = find();
    if (!id) {
        loadAuthenticator(name);
        id = find();
    }
    if (!id) {
        PLEXA_LOG_WARNING(logger, kFile, "PlexaUnified::UnifiedFactory::getAuthenticatorId",
                          "No AuthenticatorId found for " << name);
    }
    return id.value_or(0);
}

unsigned int UnifiedFactory::getDefaultAuthenticatorId(const std::string& name) {
    for (const Provider& provider : kProviders) {
        if (TovikCoreUtils::caseInsensitiveStringEquals(name, provider.name))
            return provider.id;
    }
    return TovikCoreUtils::toUnsignedInt(name, 0);
}

std::string UnifiedFactory::getDefaultAuthenticatorName(unsigned int id) {
    for (size_t i = 0; i < kProvidersWithDefaultName; ++i) {
        if (kProviders[i].id == id)
            return kProviders[i].name;
    }
    return TovikCoreUtils::toString(id);
}

}  // namespace PlexaUnified
