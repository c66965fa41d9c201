#pragma once

#include <QString>

// The version information of the running program, as the build stamped it.
class TProgramVersionInfo {
public:
    enum Index {
        LanguageName = 0,
        CompanyName = 1,
        FileDescription = 2,
        FileVersion = 3,
        InternalName = 4,
        LegalCopyright = 5,
        LegalTrademarks = 6,
        OriginalFilename = 7,
        ProductName = 8,
        ProductVersion = 9,
        Comments = 10,
    };

    TProgramVersionInfo();

    // The value for an index 0 to 10; empty when absent or out of range.
    QString GetVersionString(int index) const;

private:
    QString m_values[11];
};
