#pragma once

#include <QString>
#include <QStringList>

// The "'a','b'" id lists that the order server's queries take. An id holding a quote, a
// comma or "|" would change the list (or the line) it is pasted into: it is dropped and
// logged instead. Empty ids are skipped; `whenEmpty` stands for a list with no id left.
QString QuotedIdList(const QStringList& ids, const QString& whenEmpty = QString());
