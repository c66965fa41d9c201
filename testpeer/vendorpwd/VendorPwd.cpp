// The stand-in for the quote vendors' password library: the password of "USER@BROKER" is
// the user in lower case followed by "-quotes", as the demo's portals expect it.
#include <cctype>
#include <cstring>

extern "C" __attribute__((visibility("default"))) void AutoPassword(const char* userAtBroker,
                                                                    int, char** buffer) {
    if (!userAtBroker || !buffer || !*buffer)
        return;
    char* out = *buffer;
    constexpr int kRoom = 20;  // the caller's buffer holds 21 bytes
    int n = 0;
    for (const char* c = userAtBroker; *c && *c != '@' && n < kRoom; ++c)
        out[n++] = char(std::tolower(static_cast<unsigned char>(*c)));
    for (const char* c = "-quotes"; *c && n < kRoom; ++c)
        out[n++] = *c;
    out[n] = '\0';
}
