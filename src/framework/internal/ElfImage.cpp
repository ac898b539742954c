// Checks a library file's ELF structure and reads its version notes and needed libraries.
#include "framework/internal/ElfImage.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "framework/PluginVersionNote.h"

namespace PlexaUnified {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Dyn = ElfW(Dyn);

// Bounds on what is read of one file: the system's own loader reads no more of a sound library
// than these, so they refuse nothing dlopen would map.
constexpr std::uint64_t kMaxProgramHeaders = 4096;
constexpr std::uint64_t kMaxDynamicBytes = 1u << 20;
constexpr std::uint64_t kMaxStringTableBytes = 16u << 20;
constexpr std::uint64_t kMaxNoteBytes = 1u << 20;

// Owns a file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string errnoText(int error) {
    return std::strerror(error);
}

// The ELF machine of this process, read from the header of the library holding this code.
Elf64_Half thisMachine() {
    static const Elf64_Half machine = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&errnoText), &info) == 0 || info.dli_fbase == nullptr)
            return static_cast<Elf64_Half>(EM_NONE);
        return static_cast<Elf64_Half>(static_cast<const Ehdr*>(info.dli_fbase)->e_machine);
    }();
    return machine;
}

constexpr unsigned char thisByteOrder() {
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
}

// True when [offset, offset + size) lies inside a file of `fileSize` bytes.
bool insideFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

// Reads one opened file; each check sets the refusal and answers false.
class ElfImage::Reader {
public:
    Reader(ElfImage& image, const std::string& path, int fd, std::uint64_t size)
        : image_(image), path_(path), fd_(fd), size_(size) {}

    bool refuse(const std::string& reason) {
        image_.refusal_ = path_ + ": " + reason;
        return false;
    }

    // Exactly `length` bytes at `offset` into `out`; false on a short read.
    bool read(std::uint64_t offset, void* out, std::size_t length) {
        auto* bytes = static_cast<char*>(out);
        while (length > 0) {
            const ssize_t got = ::pread(fd_, bytes, length, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

    bool run() {
        Ehdr header{};
        if (size_ < sizeof header)
            return refuse("file too short (" + std::to_string(size_) + " bytes) for an ELF header");
        if (!read(0, &header, sizeof header))
            return refuse("cannot read the ELF header");
        if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
            return refuse("invalid ELF header");
        if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32))
            return refuse("wrong ELF class: ELFCLASS" +
                          std::string(header.e_ident[EI_CLASS] == ELFCLASS64 ? "64" : "32"));
        if (header.e_ident[EI_DATA] != thisByteOrder())
            return refuse("ELF file data encoding not of this machine");
        if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
            return refuse("ELF file version does not match the current one");
        if (header.e_type != ET_DYN)
            return refuse("only ET_DYN can be loaded (ELF type " + std::to_string(header.e_type) +
                          ")");
        if (header.e_machine != thisMachine())
            return refuse("ELF machine " + std::to_string(header.e_machine) +
                          " is not this machine's (" + std::to_string(thisMachine()) + ")");
        if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0 ||
            header.e_phnum > kMaxProgramHeaders)
            return refuse("ELF file's program headers are not of this machine's form");
        const std::uint64_t tableBytes = std::uint64_t{header.e_phnum} * sizeof(Phdr);
        if (!insideFile(header.e_phoff, tableBytes, size_))
            return refuse("program headers reach beyond the end of the file (" +
                          std::to_string(size_) + " bytes)");
        segments_.resize(header.e_phnum);
        if (!read(header.e_phoff, segments_.data(), tableBytes))
            return refuse("cannot read the program headers");
        return checkSegments() && readDynamic() && readNotes();
    }

private:
    bool checkSegments() {
        bool anyLoad = false;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const Phdr& segment = segments_[i];
            const bool checked = segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC ||
                                 segment.p_type == PT_NOTE;
            if (!checked)
                continue;
            anyLoad = anyLoad || segment.p_type == PT_LOAD;
            if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz)
                return refuse("loadable segment " + std::to_string(i) +
                              " is larger in the file than in memory");
            // A segment with nothing in the file (all of it zero-filled) reads no byte of it.
            if (segment.p_filesz != 0 && !insideFile(segment.p_offset, segment.p_filesz, size_))
                return refuse(std::string(segment.p_type == PT_LOAD      ? "loadable"
                                          : segment.p_type == PT_DYNAMIC ? "dynamic"
                                                                         : "note") +
                              " segment " + std::to_string(i) +
                              " reaches beyond the end of the file (" + std::to_string(size_) +
                              " bytes)");
        }
        if (!anyLoad)
            return refuse("no loadable segment");
        return true;
    }

    // The file offset of `size` bytes at virtual address `address`, when a loadable segment
    // holds all of them in the file.
    std::optional<std::uint64_t> fileOffset(std::uint64_t address, std::uint64_t size) const {
        for (const Phdr& segment : segments_) {
            if (segment.p_type != PT_LOAD || address < segment.p_vaddr)
                continue;
            const std::uint64_t within = address - segment.p_vaddr;
            if (within <= segment.p_filesz && size <= segment.p_filesz - within)
                return segment.p_offset + within;
        }
        return std::nullopt;
    }

    bool readDynamic() {
        for (const Phdr& segment : segments_) {
            if (segment.p_type != PT_DYNAMIC)
                continue;
            const std::uint64_t bytes = std::min<std::uint64_t>(segment.p_filesz, kMaxDynamicBytes);
            std::vector<Dyn> entries(bytes / sizeof(Dyn));
            if (!entries.empty() &&
                !read(segment.p_offset, entries.data(), entries.size() * sizeof(Dyn)))
                return refuse("cannot read the dynamic segment");
            // The system's loader reads the dynamic segment through the mapping of the loadable
            // segments, so it must lie in the file part of one.
            if (!fileOffset(segment.p_vaddr, segment.p_filesz))
                return refuse("dynamic segment lies in no loadable segment");
            std::uint64_t table = 0;
            std::uint64_t tableSize = 0;
            bool haveTable = false;
            std::vector<std::uint64_t> needed;
            std::optional<std::uint64_t> soname;
            for (const Dyn& entry : entries) {
                if (entry.d_tag == DT_NULL)
                    break;
                if (entry.d_tag == DT_STRTAB) {
                    table = entry.d_un.d_ptr;
                    haveTable = true;
                } else if (entry.d_tag == DT_STRSZ) {
                    tableSize = entry.d_un.d_val;
                } else if (entry.d_tag == DT_NEEDED) {
                    needed.push_back(entry.d_un.d_val);
                } else if (entry.d_tag == DT_SONAME) {
                    soname = entry.d_un.d_val;
                }
            }
            if (needed.empty() && !soname)
                return true;
            tableSize = std::min(tableSize, kMaxStringTableBytes);
            const std::optional<std::uint64_t> offset =
                haveTable ? fileOffset(table, tableSize) : std::nullopt;
            if (!offset)
                return refuse("dynamic string table lies in no loadable segment");
            std::string strings(tableSize, '\0');
            if (tableSize > 0 && !read(*offset, strings.data(), tableSize))
                return refuse("cannot read the dynamic string table");
            auto name = [&](std::uint64_t at) {
                if (at >= strings.size())
                    return std::string();
                return std::string(strings.c_str() + at);  // the table ends with a zero
            };
            for (std::uint64_t at : needed)
                image_.needed_.push_back(name(at));
            if (soname)
                image_.soname_ = name(*soname);
            return true;
        }
        return true;
    }

    bool readNotes() {
        for (const Phdr& segment : segments_) {
            if (segment.p_type != PT_NOTE || segment.p_filesz == 0)
                continue;
            const std::uint64_t bytes = std::min<std::uint64_t>(segment.p_filesz, kMaxNoteBytes);
            std::vector<char> notes(bytes);
            if (!read(segment.p_offset, notes.data(), bytes))
                return refuse("cannot read a note segment");
            parseNotes(notes, segment.p_align == 8 ? 8 : 4);
        }
        return true;
    }

    // Walks the notes of one segment; a malformed tail ends the walk (such notes are ignored,
    // as the system's loader ignores notes it does not know).
    void parseNotes(const std::vector<char>& notes, std::uint64_t align) {
        auto padded = [align](std::uint64_t n) { return (n + align - 1) / align * align; };
        std::uint64_t at = 0;
        while (notes.size() - at >= 12) {
            std::uint32_t head[3];
            std::memcpy(head, notes.data() + at, sizeof head);
            const std::uint64_t nameAt = at + 12;
            const std::uint64_t descAt = nameAt + padded(head[0]);
            const std::uint64_t next = descAt + padded(head[1]);
            if (next > notes.size() || next <= at)
                return;
            const std::uint64_t ownerSize = sizeof kPluginVersionNoteOwner;
            if (head[0] == ownerSize && head[2] == kPluginVersionNoteType && head[1] == 12 &&
                std::memcmp(notes.data() + nameAt, kPluginVersionNoteOwner, ownerSize) == 0) {
                std::uint32_t words[3];
                std::memcpy(words, notes.data() + descAt, sizeof words);
                image_.versions_.push_back(Version{words[0], words[1], words[2]});
            }
            at = next;
        }
    }

    ElfImage& image_;
    const std::string& path_;
    int fd_;
    std::uint64_t size_;
    std::vector<Phdr> segments_;
};

ElfImage ElfImage::inspect(const std::string& path) {
    ElfImage image;
    // The type is asked first, so a FIFO or device is never opened; the opened file is asked
    // again, in case the path was swapped in between.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        image.refusal_ = path + ": cannot open shared object file: " + errnoText(errno);
        return image;
    }
    if (!S_ISREG(status.st_mode)) {
        image.refusal_ = path + ": not a regular file";
        return image;
    }
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        image.refusal_ = path + ": cannot open shared object file: " + errnoText(errno);
        return image;
    }
    if (::fstat(fd.get(), &status) != 0) {
        image.refusal_ = path + ": cannot read file data: " + errnoText(errno);
        return image;
    }
    if (!S_ISREG(status.st_mode)) {
        image.refusal_ = path + ": not a regular file";
        return image;
    }
    Reader(image, path, fd.get(), static_cast<std::uint64_t>(status.st_size)).run();
    return image;
}

}  // namespace PlexaUnified
