// Inflates gzip (zlib) and xz (liblzma) manifests into memory within a bound.
#include "framework/internal/ManifestInflater.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <lzma.h>
#include <zlib.h>

namespace PlexaUnified {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Ends a zlib inflate stream when it goes out of scope.
struct ZlibStream {
    z_stream stream{};
    bool open = false;
    ~ZlibStream() {
        if (open)
            inflateEnd(&stream);
    }
};

// Ends a liblzma stream when it goes out of scope.
struct LzmaStream {
    lzma_stream stream = LZMA_STREAM_INIT;
    ~LzmaStream() { lzma_end(&stream); }
};

}  // namespace

ManifestInflater::Format ManifestInflater::detect(std::string_view bytes) {
    if (startsWith(bytes, "\x1f\x8b"))
        return Format::Gzip;
    if (startsWith(bytes, std::string_view("\xfd"
                                           "7zXZ\0",
                                           6)))
        return Format::Xz;
    // The lzma format has no magic: its first byte encodes lc/lp/pb (0x5d for every common
    // setting) followed by a little-endian dictionary size.
    if (bytes.size() >= 13 && static_cast<unsigned char>(bytes[0]) == 0x5d && bytes[1] == '\0' &&
        bytes[2] == '\0')
        return Format::Xz;
    return Format::Plain;
}

ManifestInflater::Result ManifestInflater::inflate(Format format, std::string_view bytes,
                                                   std::size_t bound, std::string& out) {
    out.clear();
    switch (format) {
        case Format::Gzip:
            return inflateGzip(bytes, bound, out);
        case Format::Xz:
            return inflateXz(bytes, bound, out);
        case Format::Plain:
            break;
    }
    if (bytes.size() > bound)
        return Result::TooLarge;
    out.assign(bytes);
    return Result::Inflated;
}

ManifestInflater::Result ManifestInflater::inflateGzip(std::string_view bytes, std::size_t bound,
                                                       std::string& out) {
    ZlibStream z;
    // 15 + 16: a gzip wrapper with the largest window.
    if (inflateInit2(&z.stream, 15 + 16) != Z_OK)
        return Result::Corrupt;
    z.open = true;
    const auto* next = reinterpret_cast<const Bytef*>(bytes.data());
    std::size_t left = bytes.size();
    char buffer[kChunk];
    for (;;) {
        const auto feed =
            static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
        z.stream.next_in = const_cast<Bytef*>(next);
        z.stream.avail_in = feed;
        z.stream.next_out = reinterpret_cast<Bytef*>(buffer);
        z.stream.avail_out = sizeof buffer;
        const int status = ::inflate(&z.stream, Z_NO_FLUSH);
        const std::size_t consumed = feed - z.stream.avail_in;
        next += consumed;
        left -= consumed;
        const std::size_t produced = sizeof buffer - z.stream.avail_out;
        if (produced > bound - out.size())
            return Result::TooLarge;
        out.append(buffer, produced);
        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after a member is ignored, as gzip
            // readers do.
            if (left < 2 || !startsWith(std::string_view(reinterpret_cast<const char*>(next), left),
                                        "\x1f\x8b"))
                return Result::Inflated;
            if (inflateReset(&z.stream) != Z_OK)
                return Result::Corrupt;
            continue;
        }
        // A damaged stream, or one that ends before its trailer (no progress is possible).
        if ((status != Z_OK && status != Z_BUF_ERROR) || (consumed == 0 && produced == 0))
            return Result::Corrupt;
    }
}

ManifestInflater::Result ManifestInflater::inflateXz(std::string_view bytes, std::size_t bound,
                                                     std::string& out) {
    LzmaStream x;
    // xz or lzma, concatenated xz streams read as one; the decoder's memory is bounded too.
    constexpr std::uint64_t kMemoryLimit = 256ull * 1024 * 1024;
    if (lzma_auto_decoder(&x.stream, kMemoryLimit, LZMA_CONCATENATED) != LZMA_OK)
        return Result::Corrupt;
    x.stream.next_in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    x.stream.avail_in = bytes.size();
    char buffer[kChunk];
    for (;;) {
        x.stream.next_out = reinterpret_cast<std::uint8_t*>(buffer);
        x.stream.avail_out = sizeof buffer;
        const lzma_action action = x.stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN;
        const lzma_ret status = lzma_code(&x.stream, action);
        const std::size_t produced = sizeof buffer - x.stream.avail_out;
        if (produced > bound - out.size())
            return Result::TooLarge;
        out.append(buffer, produced);
        if (status == LZMA_STREAM_END)
            return Result::Inflated;
        if (status != LZMA_OK)
            return Result::Corrupt;
    }
}

}  // namespace PlexaUnified
