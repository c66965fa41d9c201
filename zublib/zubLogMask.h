#pragma once

#include <QByteArray>
#include <QString>

// Every protocol line that goes to a log passes through here first, so secrets never reach
// a log file: the values of the masked attributes become the fixed mask below, which tells
// nothing of their length.
// Masked always: attribute 21 and every id added with zubAddMaskedAttr. In password
// messages (a command or key that speaks of a password or a login) attribute 25 as well.

QByteArray zubMaskLine(const QByteArray& line);
QString zubMaskLine(const QString& line);

// Adds an attribute id whose value is masked in every line (one-time codes, tokens,
// session ids of the protocols that carry them).
void zubAddMaskedAttr(int id);
bool zubIsMaskedAttr(int id);

// The mask of a secret written into the log by name (a session id, a token, a password): the
// same whatever the secret's length, so the log does not even tell that; empty stays empty.
inline constexpr char kZubSecretMask[] = "***";
QString zubMaskSecret(const QString& secret);
