/// @file
/// Export macro of the TovikCoreUtils library.
#pragma once

/// Marks a class or function as exported from the TovikCoreUtils library.
#define TOVIKCOREUTILS_EXPORT __attribute__((visibility("default")))
