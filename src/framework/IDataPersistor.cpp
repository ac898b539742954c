// IDataPersistor: the exported special members.
#include "framework/IDataPersistor.h"

namespace PlexaUnified {

IDataPersistor::IDataPersistor() = default;
IDataPersistor::IDataPersistor(const IDataPersistor&) = default;
IDataPersistor& IDataPersistor::operator=(const IDataPersistor&) = default;
IDataPersistor::~IDataPersistor() = default;

}  // namespace PlexaUnified
