#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace testpeer {

// The futures and options series of the market-data simulator's fixture kinds:
//   futures <underlyer> <exchange> <first month yyyy-mm> <count>
//   options <underlyer> <exchange> <expiry yyyy-mm> <first strike> <step> <count> [W<dd>]
// Each adds the images, update rounds and group members of its series to the tables; false
// when the data is not of that form. Options of an underlyer with futures are index
// options on the month's futures, others stock options on the code that the record
// <exchange>_<underlyer> names in 26.
struct MdsTables {
    QHash<QString, QByteArray>& images;
    QHash<QString, QList<QByteArray>>& updates;
    QHash<QString, QStringList>& groups;
};
bool addFuturesSeries(const QString& underlyer, const QString& data, MdsTables tables);
bool addOptionSeries(const QString& underlyer, const QString& data, MdsTables tables);

}  // namespace testpeer
