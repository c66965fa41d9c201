#pragma once

#include "rtColor.h"
#include "rtShortCut.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

class QWidget;

// Shared text, encoding, shortcut, window, network, process and resource-library routines.

// --- text and bytes ---
QByteArray GetBytes(const QString& text);  // UTF-16 code units, little-endian
QString GetString(const QByteArray& bytes);
QString GetFontString(const QFont& font, rt::TColor color = rt::clBlack);
QFont GetFontFromString(const QString& text);
// "|" in a field value as "&#124;"; decoding also reads "&#44;" as ",". An "&" that starts
// one of these entities (or "&#38;") is written "&#38;", so every text comes back as given.
QString ZUBHttpEncode(const QString& text);
QString ZUBHttpDecode(const QString& text);
QByteArray EnCodeUniCode(const QString& text);
QString DeCodeUniCode(const QByteArray& text);
QString CaptionEx(const QString& text);
QString GetNextGUID();
QString PasswordMasker(const QString& line);
bool IsValidChar(QChar c);
bool IsDigitChar(QChar c);
bool IsTraderGroup(const QString& text);

// --- code pages ---
QString DeCodeChinese(const QByteArray& text, int codePage);
QByteArray EnCodeChinese(const QString& text, int codePage);
QString MapChinese(const QString& text, int codePage);

// --- keyboard shortcut text ---
QString ShortCutToTextEx(rt::TShortCut shortCut);
// "Numb" and a non-digit is a broken keyboard map entry: no shortcut, and a Warning.
rt::TShortCut TextToShortCutEx(const QString& text);

// --- windows ---
// The main window whose task-bar entry FlashTaskBar flashes.
void FlashTaskBar();
void GetLastPopupFrmPosByType(int type, int& top, int& left);
void ResetPopupFrmPosition(QWidget* form, int type);
void SavePopupFrmPosition(QWidget* form, int type);

// --- environment ---
QString GetLocalIP();
QString GetMacAddress();
void GetExternalIP(QString& secondAddress, QString& firstAddress);
// The address parsing of GetExternalIP's reply.
void ParseExternalIPReply(const QString& reply, QString& secondAddress, QString& firstAddress);
int FindProcessBy(const QString& name);
QString GetProcessPath(qint64 processId);

// --- optional resource library ---
bool ResourceAvailable();
QString GetResourceString(int errorCode, const QString& value, int language);
QString GetResStrByResKey(const QString& key, int number);

// --- session error texts ---
QString GetSSMErrorMsg(int code);

// A typed number without its thousands separators ("1,000" reads as 1000).
QString StripCommas(const QString& text);
