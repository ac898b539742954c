/// @file
/// NotifierDeclarations: which notifier names the reflected properties of each interface connect
/// to.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace PlexaUnified {

/// The process-wide table of notifier names that reflected properties declare, per interface name
/// ("Contact" -> "displayName", "phone", ...), with the plug-in that declared them. The reflection
/// builder fills it; ServiceBase and BusinessObjectBase consult it when an object fires a notifier
/// by name, so a misspelt name (fire "titel" beside a property notifying "title") does not
/// silently reach nobody:
///
/// ```
///  warning: Plug-in Notes: Note fires the notifier "titel", which no reflected property of Note
///           declares: no subscriber will see it
/// ```
///
/// logged once per interface and name, under the plug-in's logger (its name in lower case). An
/// interface with no declared names at all (hand-written reflection) is never warned about.
///
/// Thread-safe (all static).
class PLEXA_EXPORT NotifierDeclarations {
public:
    NotifierDeclarations() = delete;

    /// Records that a reflected property of `interfaceName` connects to the notifier `name`;
    /// `plugin` is the plug-in registering it (empty outside an injection entry).
    static void declare(std::string_view interfaceName, std::string_view name,
                        std::string_view plugin);

    /// True when `name` is declared for `interfaceName`, or when nothing is declared for it.
    /// The first time it answers false for an interface and name it logs the warning above.
    static bool checkFired(std::string_view interfaceName, std::string_view name);
};

}  // namespace PlexaUnified
