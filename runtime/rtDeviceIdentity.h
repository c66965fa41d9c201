#pragma once

#include <QDateTime>
#include <QString>

namespace rt {

// What a device tells about itself, in the forms Windows gave: a product id, the address of
// the first network adapter, the short name of the system and the Windows name of the local
// time zone.

// The machine's identifier (/etc/machine-id, else /var/lib/dbus/machine-id), trimmed; empty
// when neither can be read.
QString machineProductId();
// The hardware address of the first adapter in /sys/class/net (names in order, loopback and
// all-zero addresses skipped) as upper-case two-digit bytes joined by "-"; empty when none.
QString firstAdapterAddress(const QString& netFolder = QStringLiteral("/sys/class/net"));
// "Linux 6" style short name of the running system (Windows gave "Windows 10").
QString systemShortName();
// The Windows name of an IANA zone at a moment: its standard name, or its daylight name
// while daylight saving applies ("China Standard Time", "GMT Daylight Time"); a zone not in
// the table gives its IANA id.
QString windowsTimeZoneName(const QByteArray& ianaId, const QDateTime& at);
// The same for the local zone now.
QString localWindowsTimeZoneName();

}  // namespace rt
