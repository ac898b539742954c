// Stand-in for another framework release: a library with that release's SONAME and one symbol.
extern "C" __attribute__((visibility("default"))) int plexaOtherFrameworkStub() {
    return 99;
}
