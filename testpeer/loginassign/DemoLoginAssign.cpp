// The stand-in for the broker's login-assignment library: it names the server instance that
// serves a user or an account. The demo runs one instance, "ZUB01" (demo/instances.ini), so
// every user and every account is served there; asked for all the instances of a supervisor
// (extra 1), it lists that one.
#define DEMO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const char kDemoInstance[] = "ZUB01";
}

DEMO_EXPORT void LoginAssignInit(int, int) {}

DEMO_EXPORT void LoginAssignUnInit() {}

DEMO_EXPORT void GetUserInstanceID(const char** key, int, int, const char** result) {
    if (!result)
        return;
    // No key, no instance: the caller reads an empty text as none.
    *result = key && *key && **key ? kDemoInstance : "";
}
