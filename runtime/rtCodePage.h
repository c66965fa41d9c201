#pragma once

#include <QByteArray>
#include <QString>

namespace rt {

// Windows code pages the system exchanges text in. The order server, the price feed and
// every configuration file speak bytes in the process's "ANSI code page" (Big5 on the
// dealing-room machines), while a few fields carry text in a fixed other page.
//
// Supported pages: 950 (Big5, Traditional Chinese), 936 (GBK), 54936 (GB18030), 932
// (Shift-JIS), 949 (Korean), 1252 (Western) and 65001 (UTF-8). Code page 0 stands for the
// ANSI code page, as it does for the Windows conversion calls.

// The process's ANSI code page: env KX2_ANSI_CODEPAGE when it names a supported page,
// else 950. setAnsiCodePage() changes it for the whole process (throws rt::Exception on
// a page we cannot convert).
int ansiCodePage();
void setAnsiCodePage(int codePage);

// Bytes to text and back. A byte sequence the page does not define decodes as U+FFFD;
// a character the page cannot hold encodes as '?'. Neither ever drops text silently.
// An unsupported page throws rt::Exception.
QString decodeCodePage(const QByteArray& bytes, int codePage);
QByteArray encodeCodePage(const QString& text, int codePage);

// The same in the process's ANSI code page.
QString ansiToString(const QByteArray& bytes);
QByteArray stringToAnsi(const QString& text);

// True when b opens a double-byte character in the page, so a byte scanner must take the
// next byte along (a Big5 trail byte can be '|' or '@', e.g. A4 7C). Always false for
// single-byte pages and UTF-8.
bool isLeadByte(uchar b, int codePage);

// True when the ANSI code page is a Far-East double-byte page (932, 936, 949, 950, 54936).
bool isFarEastLocale();

}  // namespace rt
