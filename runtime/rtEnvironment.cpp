/*
 * Answers questions about the workstation through Qt, /proc and getpid. The functions keep nothing
 * between calls, so two calls can give different answers. What cannot be found comes back as an
 * empty string or list, or as locale id 0, not as an error. The two address functions consider the
 * same set of interfaces.
 */
#include "rtEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QWidget>

#include <unistd.h>

namespace rt {

int localeIdOf(const QLocale& locale) {
    switch (locale.language()) {
        // Territory is tested before script, so traditional Chinese in Hong Kong gives 3076 and
        // not 1028. The script decides only for other territories, and what is left, such as
        // mainland China, gives 2052.
        case QLocale::Chinese:
            if (locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao)
                return 3076;
            if (locale.territory() == QLocale::Taiwan)
                return 1028;
            if (locale.script() == QLocale::TraditionalChineseScript)
                return 1028;
            return 2052;
        case QLocale::English:
            if (locale.territory() == QLocale::UnitedKingdom)
                return 2057;
            if (locale.territory() == QLocale::UnitedStates)
                return 1033;
            return 1033;
        default:
            return 0;
    }
}

int systemLocaleId() {
    bool ok = false;
    const int forced = qEnvironmentVariable("KX2_LOCALE_ID").toInt(&ok);
    if (ok)
        return forced;
    return localeIdOf(QLocale::system());
}

static bool usable(const QNetworkInterface& nic) {
    const auto flags = nic.flags();
    return flags.testFlag(QNetworkInterface::IsUp) &&
           !flags.testFlag(QNetworkInterface::IsLoopBack);
}

QString localIPAddress() {
    QString last;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!usable(nic))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                last = entry.ip().toString();
        }
    }
    return last;
}

QString macAddress() {
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!usable(nic))
            continue;
        const QString hw = nic.hardwareAddress().toUpper();
        // Five colons mean six bytes, which drops interfaces with no hardware address or a longer
        // one.
        if (hw.count(QLatin1Char(':')) != 5 || hw == QLatin1String("00:00:00:00:00:00"))
            continue;
        return QString(hw).replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return QString();
}

QString processExecutable(qint64 pid) {
    if (pid <= 0)
        return QString();
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

QList<ProcessInfo> runningProcesses() {
    QList<ProcessInfo> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : entries) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        // Empty for a process that ended since the listing or whose link may not be read, such as
        // another user's.
        const QString exe = processExecutable(pid);
        if (!exe.isEmpty())
            result.append({pid, exe});
    }
    return result;
}

qint64 currentProcessId() {
    return static_cast<qint64>(::getpid());
}

// The alert goes to the top-level window, and the 0 makes it last until that window becomes
// active.
void flashWindow(QWidget* window) {
    if (window && qApp)
        QApplication::alert(window->window(), 0);
}

}  // namespace rt
