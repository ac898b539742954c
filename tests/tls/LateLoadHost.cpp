// A host that loads the framework late: it first dlopens libraries with initial-exec
// thread-locals until the loader's static-TLS reserve is used up, then dlopens a library that
// links the framework and runs a services-dispatcher task through it.
//
//   late_load_host <probe library> <filler library>...   (fillers largest first)
//
// Exit status: 0 the framework loaded and ran the tasks; 1 it did not load or run; 3 the
// fillers did not use the reserve up (the check proves nothing then).
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <probe library> <filler library>...\n", argv[0]);
        return 2;
    }
    int loaded = 0;
    int refused = 0;
    for (int i = 2; i < argc; ++i) {
        if (dlopen(argv[i], RTLD_NOW | RTLD_LOCAL) != nullptr) {
            ++loaded;
            continue;
        }
        const char* error = dlerror();
        if (error == nullptr || std::strstr(error, "static TLS") == nullptr) {
            std::printf("filler %s failed otherwise: %s\n", argv[i], error ? error : "?");
            return 1;
        }
        ++refused;
    }
    std::printf("fillers loaded %d, refused for want of static TLS %d\n", loaded, refused);
    if (refused == 0) {
        std::printf("the static-TLS reserve was not used up: add fillers\n");
        return 3;
    }

    void* probe = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (probe == nullptr) {
        std::printf("dlopen of the framework failed: %s\n", dlerror());
        return 1;
    }
    using Run = int (*)();
    auto run = reinterpret_cast<Run>(dlsym(probe, "plexaLateLoadProbeRun"));
    if (run == nullptr) {
        std::printf("no plexaLateLoadProbeRun: %s\n", dlerror());
        return 1;
    }
    const int result = run();
    std::printf("dispatcher tasks %s\n", result == 0 ? "ran" : "did not run");
    return result;
}
