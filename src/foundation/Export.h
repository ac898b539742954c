/// @file
/// Export macro of the framework library: marks the classes and functions a host or plug-in may
/// use.
#pragma once

/// Marks a class or function as exported from the framework library.
#define PLEXA_EXPORT __attribute__((visibility("default")))
