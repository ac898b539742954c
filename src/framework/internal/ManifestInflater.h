// Inflates a gzip or xz manifest in memory, never beyond a bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace PlexaUnified {

// Manifests may be stored compressed, as gzip (one or more members) or as xz (or the older
// lzma format). ManifestInflater recognises them by their leading bytes and inflates them
// into memory with zlib and liblzma, stopping as soon as the output would exceed the bound,
// so a small file that inflates to gigabytes costs at most the bound.
//
// Stateless; thread-safe.
class ManifestInflater {
public:
    enum class Format { Plain, Gzip, Xz };
    enum class Result {
        Inflated,  // `out` holds the whole inflated text
        TooLarge,  // the text inflates to more than the bound; `out` is unspecified
        Corrupt,   // the compressed data is damaged or truncated; `out` is unspecified
    };

    // The format the leading bytes announce.
    static Format detect(std::string_view bytes);

    // Inflates `bytes` of the given compressed format into `out`, at most `bound` bytes.
    // Bytes after the last complete compressed stream are ignored. std::bad_alloc may leave.
    static Result inflate(Format format, std::string_view bytes, std::size_t bound,
                          std::string& out);

private:
    static Result inflateGzip(std::string_view bytes, std::size_t bound, std::string& out);
    static Result inflateXz(std::string_view bytes, std::size_t bound, std::string& out);
};

}  // namespace PlexaUnified
