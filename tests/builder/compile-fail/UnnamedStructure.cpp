// Must not compile: a structure registered without its reflected name.
#include "reflection/StructureBuilder.h"

struct Span {
    int from = 0;
    int to = 0;
};

void reflectSpan() {
    PlexaUnified::structure<Span>().field("from", &Span::from).field("to", &Span::to);
}
