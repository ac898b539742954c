/// @file
/// The plain exported entry through which a client obtains the service factory.
#pragma once

#include "foundation/Export.h"
#include "framework/ServiceFactory.h"

/// Stores through `name` the address of the constant wide string "OrvexServiceFactory" and
/// through `factory` the plain pointer of the process-wide ServiceFactory, which stays owned
/// by the framework. Exported unmangled, so a client can find it with dlsym. Thread-safe.
extern "C" PLEXA_EXPORT void GetFactory(const wchar_t** name,
                                        PlexaUnified::ServiceFactory** factory);
