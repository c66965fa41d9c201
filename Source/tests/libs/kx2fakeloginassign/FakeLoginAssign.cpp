// Answers which server instance serves a user or an account from a table in the environment
// variable KX2_FAKE_LOGINASSIGN: entries "U:<user>=<ids>" and "A:<account>=<ids>" joined by
// ";", where ids is one instance id or, for the several ids of a supervisor, a comma list.
// An entry "U:<user>@1=<ids>" answers only when the caller passes extra 1. Unlisted keys get
// an empty text. It counts its calls so tests can see what was asked.

#include <cstdlib>
#include <string>

namespace {

int initCalls = 0;
int unInitCalls = 0;
int lookupCalls = 0;
std::string lastInitArgs;
std::string answer;

std::string lookUp(const std::string& wanted) {
    const char* table = std::getenv("KX2_FAKE_LOGINASSIGN");
    if (!table)
        return std::string();
    const std::string text(table);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos && entry.substr(0, eq) == wanted)
            return entry.substr(eq + 1);
        start = end + 1;
    }
    return std::string();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void LoginAssignInit(int a, int b) {
    ++initCalls;
    lastInitArgs = std::to_string(a) + "," + std::to_string(b);
}

__attribute__((visibility("default"))) void GetUserInstanceID(const char** key, int isAccount,
                                                              int extra, const char** result) {
    ++lookupCalls;
    std::string wanted = (isAccount ? "A:" : "U:") + std::string(key && *key ? *key : "");
    if (extra)
        wanted += "@" + std::to_string(extra);
    answer = lookUp(wanted);
    *result = answer.c_str();
}

__attribute__((visibility("default"))) void LoginAssignUnInit() {
    ++unInitCalls;
}

// For the tests only.
__attribute__((visibility("default"))) int FakeLoginAssignCalls(int which) {
    switch (which) {
        case 0:
            return initCalls;
        case 1:
            return lookupCalls;
        case 2:
            return unInitCalls;
        default:
            return -1;
    }
}

__attribute__((visibility("default"))) const char* FakeLoginAssignInitArgs() {
    return lastInitArgs.c_str();
}
}
