#pragma once

#include "rtDateUtils.h"
#include "rtSysUtils.h"

#include <QString>

// Small routines shared by the package and its users: dump files, number and stock-code
// checks and formats, dates typed in several orders, hexadecimal texts and tolerant
// comparison of doubles. Positions are 1-based.

// A signed decimal number, possibly with one "."; blanks around it are ignored.
bool isDigit(const QString& text);

// Appends the text (ANSI code page) to the file, creating it, with CR LF when lineEnd is set.
// Raises rt::Exception when the file cannot be written.
void DumpToFile(const QString& fileName, const QString& text, bool lineEnd);
// Appends the text as UTF-8 bytes to the file, creating it.
void DumpToBinaryFile(const QString& fileName, const QString& text);

// Whether the character at position is one of the delimiter characters.
bool IsAnsiDelimiter(const QString& delimiters, const QString& text, int position);
// Whether the characters at position and position + 1 are the Big5 full-width space (A1 40)
// held one byte per character.
bool isChineseSpace(const QString& text, int position);
// The text without leading and trailing blanks and full-width spaces.
QString TrimChineseChar(const QString& text);

// A whole number left-padded with "0" to width; any other text unchanged.
QString FormatSymbol(const QString& text, int width);
// 999, 12K, 1.2M, 2.0B; empty for 0 and less.
QString FormatVolume(int volume);

// Month/day, year-month-day, month-day-year or day-month-year; 0 when the text is not a
// date. Numbers that pass the checks but form no date raise rt::EConvertError.
rt::TDateTime ParseDate(const QString& text);

int HexToInt(const QString& text);
QString IntToHex2(int n);
QString ConvertStringToHex(const QString& text);

bool IsDoubleEqual(double a, double b);
int CompareDouble(double a, double b);
