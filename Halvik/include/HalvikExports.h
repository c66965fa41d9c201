#pragma once

// The entry points of the device-binding library, as the library exports them and as a
// program that loads it by name binds them. A request is answered once, on the library's
// worker thread, by calling `callback(data, answer)`; the answer text belongs to the library
// and lives only during the call.

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*THalvikCallback)(void* data, const char16_t* answer);
typedef void (*THalvikInitDLL)(const char16_t* baseAddress);
typedef void (*THalvikRequest)(const char16_t* request, THalvikCallback callback, void* data);

// Exported by the library; a program binds them by name and never links them.
__attribute__((visibility("default"))) void InitDLL(const char16_t* baseAddress);
__attribute__((visibility("default"))) void InitLogin(const char16_t* request,
                                                      THalvikCallback callback, void* data);
__attribute__((visibility("default"))) void BindDevice(const char16_t* request,
                                                       THalvikCallback callback, void* data);

#ifdef __cplusplus
}
#endif
