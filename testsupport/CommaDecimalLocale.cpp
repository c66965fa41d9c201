#include "CommaDecimalLocale.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace kx2test {

namespace {

constexpr const char* kLocale = "de_DE.UTF-8";

bool commaLocaleSet() {
    if (!std::setlocale(LC_NUMERIC, kLocale))
        return false;
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] == ',';
}

// Built once per process; the folder goes when the program ends.
std::string buildLocale() {
    static std::unique_ptr<QTemporaryDir> folder;
    static std::string failure;
    if (folder || !failure.empty())
        return failure;
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty()) {
        failure = "no de_DE.UTF-8 locale and no localedef to build it";
        return failure;
    }
    auto dir = std::make_unique<QTemporaryDir>();
    QProcess build;
    build.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                            QStringLiteral("UTF-8"), dir->filePath(QString::fromLatin1(kLocale))});
    // localedef warns about details of the source files and still writes the locale, so the
    // result is judged by whether the locale then loads.
    if (!build.waitForFinished(60000)) {
        failure = "localedef did not finish";
        return failure;
    }
    qputenv("LOCPATH", QDir::toNativeSeparators(dir->path()).toLocal8Bit());
    folder = std::move(dir);
    return failure;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    m_saved = previous ? previous : "C";
    if (commaLocaleSet()) {
        m_available = true;
        return;
    }
    m_reason = buildLocale();
    if (m_reason.empty() && commaLocaleSet()) {
        m_available = true;
        return;
    }
    if (m_reason.empty())
        m_reason = "de_DE.UTF-8 was built but does not load";
    std::setlocale(LC_NUMERIC, m_saved.c_str());
}

CommaDecimalLocale::~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, m_saved.c_str());
}

}  // namespace kx2test
