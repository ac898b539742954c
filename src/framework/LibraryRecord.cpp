// Out-of-line special members of LibraryRecord, exported with the class.
#include "framework/LibraryRecord.h"

namespace PlexaUnified {

LibraryRecord::LibraryRecord() = default;
LibraryRecord::LibraryRecord(const LibraryRecord& other) = default;
LibraryRecord& LibraryRecord::operator=(const LibraryRecord& other) = default;
LibraryRecord::~LibraryRecord() = default;

}  // namespace PlexaUnified
