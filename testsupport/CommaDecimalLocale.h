#pragma once

#include <string>

namespace kx2test {

// Puts LC_NUMERIC (and LC_ALL's other number users) under de_DE.UTF-8, whose decimal mark
// is ",", for as long as it lives, then restores what was there. A machine without the
// locale gets it built once per test program with localedef into a temporary folder that
// LOCPATH points at. available() is false only when neither works; the test then skips
// with reason() as its message.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool available() const { return m_available; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_saved;
    bool m_available = false;
    std::string m_reason;
};

}  // namespace kx2test
