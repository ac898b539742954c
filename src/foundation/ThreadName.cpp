// Thread naming through pthread_setname_np.
#include "foundation/ThreadName.h"

#include <pthread.h>

namespace plexa {
namespace {

constexpr size_t kMaxNameBytes = 15;  // the kernel keeps 16 bytes including the terminator

}  // namespace

void setThreadName(const std::string& name) {
    std::string text = name.empty() ? std::string("PoolThread") : name;
    if (text.size() > kMaxNameBytes) {
        size_t cut = kMaxNameBytes;
        // Do not end inside a UTF-8 sequence: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    ::pthread_setname_np(::pthread_self(), text.c_str());
}

std::string getThreadName() {
    char buffer[kMaxNameBytes + 1] = {};
    if (::pthread_getname_np(::pthread_self(), buffer, sizeof buffer) != 0)
        return {};
    return buffer;
}

}  // namespace plexa
