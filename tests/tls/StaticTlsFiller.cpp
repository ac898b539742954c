// A library with initial-exec thread-locals of PLEXA_FILLER_BYTES bytes: loaded late, it takes
// that much of the loader's static-TLS reserve, or is refused when the reserve is used up.
#include <cstddef>

// Of external linkage, so that the compiler keeps it whole.
thread_local unsigned char plexaFiller[PLEXA_FILLER_BYTES]
    __attribute__((tls_model("initial-exec")));

// Counts the calls on this thread (so the variable is read and written).
extern "C" __attribute__((visibility("default"))) unsigned plexaFillerTouch() {
    return ++plexaFiller[0];
}
