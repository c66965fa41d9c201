#include "ProgramVersionInfo.h"

#include "zubVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

TProgramVersionInfo::TProgramVersionInfo() {
    // The values stand in for the version resource of the program's file: the build writes
    // them, and the original file name is the file actually running.
    m_values[LanguageName] = QStringLiteral(ZUB_VERSION_LANGUAGE);
    m_values[CompanyName] = QStringLiteral(ZUB_VERSION_COMPANY_NAME);
    m_values[FileDescription] = QStringLiteral(ZUB_VERSION_FILE_DESCRIPTION);
    m_values[FileVersion] = QStringLiteral(ZUB_VERSION_FILE_VERSION);
    m_values[InternalName] = QStringLiteral(ZUB_VERSION_INTERNAL_NAME);
    m_values[LegalCopyright] = QStringLiteral(ZUB_VERSION_LEGAL_COPYRIGHT);
    m_values[LegalTrademarks] = QStringLiteral(ZUB_VERSION_LEGAL_TRADEMARKS);
    m_values[ProductName] = QStringLiteral(ZUB_VERSION_PRODUCT_NAME);
    m_values[ProductVersion] = QStringLiteral(ZUB_VERSION_PRODUCT_VERSION);
    m_values[Comments] = QStringLiteral(ZUB_VERSION_COMMENTS);
    if (QCoreApplication::instance()) {
        m_values[OriginalFilename] = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    }
}

QString TProgramVersionInfo::GetVersionString(int index) const {
    if (index < 0 || index > Comments)
        return QString();
    return m_values[index];
}
