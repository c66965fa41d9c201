#include "rtDeviceIdentity.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTimeZone>

namespace rt {

namespace {

QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readLine()).trimmed();
}

struct ZoneName {
    const char* iana;
    const char* standard;
    const char* daylight;
};

// The zones the broker's users sit in, with the names Windows gives them.
const ZoneName kZones[] = {
    {"Asia/Hong_Kong", "China Standard Time", "China Daylight Time"},
    {"Asia/Shanghai", "China Standard Time", "China Daylight Time"},
    {"Asia/Macau", "China Standard Time", "China Daylight Time"},
    {"Asia/Taipei", "Taipei Standard Time", "Taipei Daylight Time"},
    {"Asia/Singapore", "Singapore Standard Time", "Singapore Daylight Time"},
    {"Asia/Tokyo", "Tokyo Standard Time", "Tokyo Daylight Time"},
    {"Asia/Seoul", "Korea Standard Time", "Korea Daylight Time"},
    {"Australia/Sydney", "AUS Eastern Standard Time", "AUS Eastern Daylight Time"},
    {"Europe/London", "GMT Standard Time", "GMT Daylight Time"},
    {"America/New_York", "Eastern Standard Time", "Eastern Daylight Time"},
    {"America/Los_Angeles", "Pacific Standard Time", "Pacific Daylight Time"},
    {"UTC", "Coordinated Universal Time", "Coordinated Universal Time"},
    {"Etc/UTC", "Coordinated Universal Time", "Coordinated Universal Time"},
};

}  // namespace

QString machineProductId() {
    QString id = firstLine(QStringLiteral("/etc/machine-id"));
    if (id.isEmpty())
        id = firstLine(QStringLiteral("/var/lib/dbus/machine-id"));
    return id;
}

QString firstAdapterAddress(const QString& netFolder) {
    const QDir folder(netFolder);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                               QDir::Name);
    for (const QString& name : names) {
        if (name == QLatin1String("lo"))
            continue;
        const QString address = firstLine(folder.filePath(name + QStringLiteral("/address")));
        QString digits = address;
        digits.remove(QLatin1Char(':'));
        if (digits.isEmpty() || digits.size() > 16 || digits.count(QLatin1Char('0')) == digits.size())
            continue;
        return address.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return QString();
}

QString systemShortName() {
    const QString kernel = QSysInfo::kernelVersion().section(QLatin1Char('.'), 0, 0);
    QString name = QSysInfo::kernelType();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return kernel.isEmpty() ? name : name + QLatin1Char(' ') + kernel;
}

QString windowsTimeZoneName(const QByteArray& ianaId, const QDateTime& at) {
    const QTimeZone zone(ianaId);
    const bool daylight = zone.isValid() && zone.isDaylightTime(at);
    for (const ZoneName& entry : kZones) {
        if (ianaId == entry.iana)
            return QString::fromLatin1(daylight ? entry.daylight : entry.standard);
    }
    return QString::fromLatin1(ianaId);
}

QString localWindowsTimeZoneName() {
    return windowsTimeZoneName(QTimeZone::systemTimeZoneId(), QDateTime::currentDateTime());
}

}  // namespace rt
