// The exported entry GetFactory.
#include "framework/GetFactory.h"

namespace {

constexpr const wchar_t kFactoryName[] = L"OrvexServiceFactory";

}  // namespace

// The local share ends on return, so the plain pointer relies on the framework's own share. Both
// arguments are written unconditionally and must not be null.
extern "C" void GetFactory(const wchar_t** name, PlexaUnified::ServiceFactory** factory) {
    std::shared_ptr<PlexaUnified::ServiceFactory> instance =
        PlexaUnified::ServiceFactory::getInstance();
    *name = kFactoryName;
    *factory = instance.get();
}
