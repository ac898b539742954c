// TraceRecorder: the ring of trace events and its Chrome trace-event JSON form.
#include "foundation/TraceRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "TovikCoreUtils/ThreadUtils.h"

namespace plexa {
namespace {

struct Slot {
    std::int64_t start = 0;
    std::int64_t duration = 0;
    std::uint64_t thread = 0;
    TraceRecorder::Category category = TraceRecorder::Category::Task;
    std::uint8_t nameLength = 0;
    char name[TraceRecorder::kMaxNameBytes] = {};
};

struct Ring {
    std::mutex mutex;
    std::vector<Slot> slots;  // under mutex
    std::size_t next = 0;     // total events recorded since start()
};

Ring& ring() {
    static Ring* instance = new Ring;  // never destroyed: recording may go on during exit
    return *instance;
}

const char* categoryName(TraceRecorder::Category category) {
    switch (category) {
        case TraceRecorder::Category::Task:
            return "task";
        case TraceRecorder::Category::Call:
            return "call";
        case TraceRecorder::Category::Load:
            return "load";
    }
    return "other";
}

// Length of the valid UTF-8 sequence starting at text[i], or 0 if it is not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

void writeJsonString(std::ostream& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out << '\\' << static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            out << "\\u00" << kHex[c >> 4] << kHex[c & 0xF];
            ++i;
        } else if (c < 0x80) {
            out << static_cast<char>(c);
            ++i;
        } else if (const std::size_t length = utf8SequenceLength(text, i); length != 0) {
            out.write(text.data() + i, static_cast<std::streamsize>(length));
            i += length;
        } else {
            out << "\\ufffd";  // a byte that is not part of valid UTF-8
            ++i;
        }
    }
    out << '"';
}

// Non-negative nanoseconds as microseconds with three decimals.
void writeMicros(std::ostream& out, std::int64_t nanos) {
    const std::int64_t fraction = nanos % 1000;
    out << nanos / 1000 << '.' << static_cast<char>('0' + fraction / 100)
        << static_cast<char>('0' + fraction / 10 % 10) << static_cast<char>('0' + fraction % 10);
}

}  // namespace

std::atomic<bool> TraceRecorder::enabled_{false};

void TraceRecorder::start(std::size_t capacity) {
    Ring& r = ring();
    std::vector<Slot> fresh(std::max<std::size_t>(capacity, 1));
    std::lock_guard<std::mutex> lock(r.mutex);
    r.slots.swap(fresh);
    r.next = 0;
    enabled_.store(true, std::memory_order_relaxed);
}

void TraceRecorder::stop() noexcept {
    enabled_.store(false, std::memory_order_relaxed);
}

void TraceRecorder::record(Category category, std::string_view name, std::int64_t startNanos,
                           std::int64_t durationNanos) noexcept {
    if (!enabled())
        return;
    Slot slot;
    slot.start = startNanos < 0 ? 0 : startNanos;
    slot.duration = durationNanos < 0 ? 0 : durationNanos;
    slot.thread = TovikCoreUtils::ThreadUtils::getCurrentThreadId();
    slot.category = category;
    slot.nameLength = static_cast<std::uint8_t>(std::min(name.size(), kMaxNameBytes));
    std::memcpy(slot.name, name.data(), slot.nameLength);
    Ring& r = ring();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.slots.empty() || !enabled())
        return;
    r.slots[r.next % r.slots.size()] = slot;
    ++r.next;
}

std::size_t TraceRecorder::size() noexcept {
    Ring& r = ring();
    std::lock_guard<std::mutex> lock(r.mutex);
    return std::min(r.next, r.slots.size());
}

std::size_t TraceRecorder::dropped() noexcept {
    Ring& r = ring();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.next > r.slots.size() ? r.next - r.slots.size() : 0;
}

bool TraceRecorder::writeChromeJson(std::ostream& out) {
    std::vector<Slot> events;
    {
        Ring& r = ring();
        std::lock_guard<std::mutex> lock(r.mutex);
        const std::size_t held = std::min(r.next, r.slots.size());
        events.reserve(held);
        for (std::size_t k = r.next - held; k < r.next; ++k)
            events.push_back(r.slots[k % r.slots.size()]);
    }
    const long pid = static_cast<long>(::getpid());
    out << "{\"traceEvents\":[";
    for (std::size_t k = 0; k < events.size(); ++k) {
        const Slot& e = events[k];
        out << (k == 0 ? "\n" : ",\n") << "{\"name\":";
        writeJsonString(out, std::string_view(e.name, e.nameLength));
        out << ",\"cat\":\"" << categoryName(e.category) << "\",\"ph\":\"X\",\"ts\":";
        writeMicros(out, e.start);
        out << ",\"dur\":";
        writeMicros(out, e.duration);
        out << ",\"pid\":" << pid << ",\"tid\":" << e.thread << '}';
    }
    out << "\n],\"displayTimeUnit\":\"ms\"}\n";
    return static_cast<bool>(out);
}

bool TraceRecorder::writeChromeJsonFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const bool written = writeChromeJson(out);
    out.close();
    return written && static_cast<bool>(out);
}

}  // namespace plexa
