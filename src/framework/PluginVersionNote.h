/// @file
/// PluginVersionNote: the framework version a plug-in was built against, recorded in its file.
#pragma once

#include <cstdint>

namespace PlexaUnified {

/// An ELF note in the section ".note.plexa.version" of a plug-in library: owner "Plexa", type
/// kPluginVersionNoteType, and three 32-bit words, the major, minor and patch version of the
/// framework headers the plug-in was compiled with. The library loader reads it from the file
/// before the library is loaded, so no code of an incompatible plug-in runs (`readelf -n` shows
/// it too). PLEXA_PLUGIN_ENTRY emits one; a library with several entries carries several equal
/// notes.
///
/// Plain constant data; the layout is the ELF note format and must not change.
struct PluginVersionNote {
    std::uint32_t nameSize;         ///< 6: "Plexa" and its terminating zero
    std::uint32_t descriptionSize;  ///< 12: the three version words
    std::uint32_t type;             ///< kPluginVersionNoteType
    char name[8];                   ///< "Plexa", zero-padded to a multiple of 4 bytes
    std::uint32_t version[3];       ///< major, minor, patch
};

/// The note's owner name.
inline constexpr char kPluginVersionNoteOwner[] = "Plexa";
/// The note's type.
inline constexpr std::uint32_t kPluginVersionNoteType = 1;

}  // namespace PlexaUnified

/// Defines the version note for the given version; `tag` makes the object's name unique within
/// the translation unit. PLEXA_PLUGIN_ENTRY uses it with the headers' version.
#define PLEXA_PLUGIN_VERSION_NOTE(tag, major, minor, patch)                            \
    namespace {                                                                        \
    [[gnu::used, gnu::section(".note.plexa.version"),                                  \
      gnu::aligned(4)]] const ::PlexaUnified::PluginVersionNote plexaVersionNote##tag{ \
        6u,                                                                            \
        12u,                                                                           \
        ::PlexaUnified::kPluginVersionNoteType,                                        \
        {'P', 'l', 'e', 'x', 'a', 0, 0, 0},                                            \
        {(major), (minor), (patch)}};                                                  \
    }
