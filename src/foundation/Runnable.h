/// @file
/// plexa::Runnable: the body of a thread.
#pragma once

#include "foundation/Export.h"

namespace plexa {

/// What a thread runs. Thread-safety is the implementer's: run() is called on the thread it is
/// the body of.
class PLEXA_EXPORT Runnable {
public:
    virtual ~Runnable();
    /// The thread's work; the thread ends when it returns.
    virtual void run() = 0;
};

}  // namespace plexa
