#include "HalvikExports.h"

#include "HalvikMain.h"

#include <memory>

namespace {

std::unique_ptr<THalvik>& library() {
    static std::unique_ptr<THalvik> instance;
    return instance;
}

QString text(const char16_t* value) {
    return value ? QString::fromUtf16(value) : QString();
}

// Unloading the library stops the worker (joined first) before the store and log close.
__attribute__((destructor)) void unload() {
    library().reset();
}

}  // namespace

extern "C" {

void InitDLL(const char16_t* baseAddress) {
    if (!library())
        library() = std::make_unique<THalvik>(THalvikConfig::Read(THalvikConfig::DefaultIniFile()));
    library()->SetURL(text(baseAddress));
}

void InitLogin(const char16_t* request, THalvikCallback callback, void* data) {
    if (library())
        library()->InitLogin(text(request), callback, data);
}

void BindDevice(const char16_t* request, THalvikCallback callback, void* data) {
    if (library())
        library()->BindDevice(text(request), callback, data);
}

}  // extern "C"
