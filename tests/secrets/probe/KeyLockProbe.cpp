// Makes the secure-string key in a process that may not lock memory, and prints what it saw:
// "warnings=<n> roundtrip=<0|1>", n being the log entries about the key page not being locked.
// Exits 2 when the process could not be deprived of the right to lock memory, 3 when locking
// memory succeeds all the same (sanitizer runtimes make mlock a no-op that reports success).
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"
#include "plexalogger.h"

namespace {

// Drops CAP_IPC_LOCK from the effective set (root ignores RLIMIT_MEMLOCK with it) and sets the
// lock limit to 0.
bool forbidLockingMemory() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_IPC_LOCK / 32].effective &= ~(1u << (CAP_IPC_LOCK % 32));
    if (syscall(SYS_capset, &header, data) != 0)
        return false;
    const rlimit none{0, 0};
    return setrlimit(RLIMIT_MEMLOCK, &none) == 0;
}

}  // namespace

int main() {
    if (!forbidLockingMemory())
        return 2;
    {
        const long size = sysconf(_SC_PAGESIZE);
        void* page = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const bool locked = page != MAP_FAILED && mlock(page, static_cast<size_t>(size)) == 0;
        if (page != MAP_FAILED)
            munmap(page, static_cast<size_t>(size));
        if (locked)
            return 3;
    }
    std::atomic<int> warnings{0};
    plexalogger::addSink([&](const plexalogger::LogEntry& entry) {
        if (entry.logger == "secure-string" && entry.level == PLEXA_LOG_LEVEL_WARNING &&
            entry.message.find("could not be locked") != std::string::npos)
            ++warnings;
    });
    bool roundTrip = true;
    for (int i = 0; i < 3; ++i) {
        plexa::SecureString secret("probe text " + std::to_string(i));
        plexa::SecureStringBuffer clear;
        secret.getClearText(clear);
        roundTrip = roundTrip && std::string(clear.c_str()) == "probe text " + std::to_string(i);
    }
    std::printf("warnings=%d roundtrip=%d\n", warnings.load(), roundTrip ? 1 : 0);
    return 0;
}
