#pragma once

#include <QString>

// The password rules of the installation, section "ZUB_Password" of the system's INI file,
// read when the library is loaded.
struct TPasswordRules {
    int minimumLength = 6;           // "LowerBoundLength"
    bool mixedCaseRequired = false;  // "UpperNLowercaseLetter"
};

// The value of a key of a section of the system's INI file, trimmed; empty for an empty
// section or key name.
QString ReadPasswordSetting(const QString& section, const QString& key);

// Reads the rules into the library's state (done once, before the first check; callable
// again after the file changed).
void LoadPasswordRules();
const TPasswordRules& PasswordRules();

// The result code of a proposed password under the rules: 0 accepted, 1 no password,
// 9 too short, 6 digits or letters missing, 8 other characters, 10 digits with upper- and
// lower-case letters required, 7 three equal characters in a row.
int CheckPassword(const char16_t* password, const TPasswordRules& rules);

// The export: a zero-terminated UTF-16 text checked under the library's rules.
extern "C" int ValidatePassword(const char16_t* password);
