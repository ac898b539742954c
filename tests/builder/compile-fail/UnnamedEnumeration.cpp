// Must not compile: an enumeration registered without its reflected name.
#include "reflection/EnumerationBuilder.h"

enum class Shade { Light, Dark };

void reflectShade() {
    PlexaUnified::enumeration<Shade>({{"Light", Shade::Light}, {"Dark", Shade::Dark}});
}
