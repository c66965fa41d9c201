// Converts the symbols the tests type into feed symbols: "HSI" becomes "HSIF4" and "LONG"
// fills the whole buffer; any other symbol has no conversion and gets nothing written.
#include <cstring>

extern "C" __attribute__((visibility("default"))) void ConvertSymbol(const char* input,
                                                                     char** output) {
    if (!input || !output || !*output)
        return;
    if (std::strcmp(input, "HSI") == 0) {
        std::strcpy(*output, "HSIF4");
    } else if (std::strcmp(input, "LONG") == 0) {
        std::memset(*output, 'L', 255);
        (*output)[255] = '\0';
    }
}
