// Recycled memory for the results of reflected calls: the framework's own code reaches it here.
#pragma once

#include "reflection/ResultBlockAllocator.h"
