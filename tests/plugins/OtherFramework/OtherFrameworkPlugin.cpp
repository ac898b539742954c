// OtherFramework: a plug-in that needs another framework SONAME (the stub); never to be loaded.
extern "C" int plexaOtherFrameworkStub();

extern "C" __attribute__((visibility("default"))) void InjectOtherFramework(void*) {
    plexaOtherFrameworkStub();
}
