/// @file
/// The public way for hosts to reach the unified factory and its library records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

class LibraryRecord;
class UnifiedFactory;

/// Reaches the unified factory behind ServiceFactory::getInstance() without a downcast in the
/// host and without adding to ServiceFactory's interface:
///
/// ```
///  auto factory = UnifiedFactoryAccess::unifiedFactory();     // built on first use
///  for (auto& record : UnifiedFactoryAccess::libraryRecords()) show(record->name);
/// ```
///
/// Thread-safety: as ServiceFactory: the first call that builds the framework must come before
/// other threads use it; the library records follow UnifiedFactory::getLibraryRecords (not while
/// Init or Reset runs).
class PLEXA_EXPORT UnifiedFactoryAccess {
public:
    UnifiedFactoryAccess() = delete;

    /// The process's unified factory, built and initialised if it did not exist yet. Never empty.
    [[nodiscard]] static std::shared_ptr<UnifiedFactory> unifiedFactory();

    /// Every library record, in the order the manifests were read.
    [[nodiscard]] static std::vector<std::shared_ptr<LibraryRecord>> libraryRecords();

    /// The record of the first library whose manifest lists the service `name` (with or without
    /// the "class " prefix), or empty.
    [[nodiscard]] static std::shared_ptr<LibraryRecord> libraryRecordOfService(
        const std::string& name);
};

}  // namespace PlexaUnified
