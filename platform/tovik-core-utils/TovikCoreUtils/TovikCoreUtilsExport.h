// Export macro of the TovikCoreUtils library.
#pragma once

#define TOVIKCOREUTILS_EXPORT __attribute__((visibility("default")))
