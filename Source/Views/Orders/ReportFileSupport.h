#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the database report views of the Report menu share: the day's database and the
// history database, and the report files they write.
namespace ReportFiles {

// The database reports are the desk's: DB-Mode and the session's right to the report.
bool OfferedOnDesk(const QString& entitlement);

// The alias of the day's order database.
QString LiveAlias();
// "zubhistory" once the history database opens (its section registered first when the
// alias has none); empty, logged, when it cannot be opened.
QString HistoryAlias();
// The day's database for today, the history database for an earlier day.
QString AliasForDay(const QDate& day, const QString& historyAlias);

// Writes the lines as UTF-8 with a byte-order mark and CR LF line ends; false with the
// reason when the file cannot be written whole.
bool SaveLines(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace ReportFiles

class QAbstractButton;
class QLabel;

namespace ReportFiles {

// A click on the label toggles the box beside it, as on the box itself.
void ToggleOnClick(QLabel* label, QAbstractButton* box);

}  // namespace ReportFiles
