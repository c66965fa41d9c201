// Exports looked up by name in the library-loading tests.
extern "C" {

__attribute__((visibility("default"))) int rtTestLibAdd(int a, int b) {
    return a + b;
}

__attribute__((visibility("default"))) const char* rtTestLibName() {
    return "rtTestLib";
}
}
