// ElfImage: a library file checked before the system's loader maps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PlexaUnified {

// What the library loader learns from a plug-in file without mapping or running it: whether
// dlopen can map it without faulting, the framework versions it records (PluginVersionNote),
// and the libraries it names as needed.
//
//   ElfImage image = ElfImage::inspect(path);
//   if (!image.loadable()) log(image.refusal());
//
// inspect() never blocks on the file (a FIFO or device is refused from its type, opened without
// blocking), never reads more than the program headers, the dynamic segment with its string
// table and the note segments, and never throws but std::bad_alloc. The answer holds for the
// file as it was read: a file replaced between inspect() and dlopen is not covered.
//
// Refused: a path that is no regular file; a file shorter than an ELF header or without the ELF
// magic; another ELF class, byte order, version or machine than this process's; a file that is
// no shared object; program headers, a loadable, dynamic or note segment that reach beyond the
// end of the file, or a loadable segment larger in the file than in memory; a dynamic segment,
// or its string table, that lies in the file part of no loadable segment.
//
// Thread-safety: inspect() may run on any thread; an ElfImage is an immutable value.
class ElfImage {
public:
    struct Version {
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        std::uint32_t patch = 0;
    };

    // Checks the file at `path` and reads what it records.
    static ElfImage inspect(const std::string& path);

    // True when every check passed.
    bool loadable() const { return refusal_.empty(); }
    // Why the file is refused, as "<path>: <reason>" (the form dlopen's messages take); empty
    // when loadable.
    const std::string& refusal() const { return refusal_; }
    // The versions of every framework version note, in file order; empty without a note.
    const std::vector<Version>& frameworkVersions() const { return versions_; }
    // The DT_NEEDED names, in file order.
    const std::vector<std::string>& neededLibraries() const { return needed_; }
    // The DT_SONAME name; empty without one.
    const std::string& soname() const { return soname_; }

private:
    class Reader;

    std::string refusal_;
    std::vector<Version> versions_;
    std::vector<std::string> needed_;
    std::string soname_;
};

}  // namespace PlexaUnified
