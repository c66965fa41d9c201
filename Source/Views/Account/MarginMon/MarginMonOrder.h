#pragma once

#include <QString>
#include <QStringList>

class TAccount;
class TMultiCurrencyData;

// The order of the margin monitors' full sort: one for every monitor of the program, so
// two open monitors sort alike; each monitor keeps its own order for placing one updated
// account (see TKx2MarginMonFrm::InsertSorted).
namespace MarginMonOrder {

QStringList& GOrderColumns();
bool& GOrderAscending();
// The order a new monitor starts with: Margin_Usage_Ratio, then AE, then Account.
QStringList DefaultColumns();
// The columns a click does not sort by (Currency, Ex.Rate).
bool IsUnsortable(int columnId);
// The columns whose texts an update never changes: an order by one of them alone keeps an
// updated account where it is.
bool IsStaticText(int columnId);

// Two accounts by the shared columns: negative, 0 or positive (ascending sense). Both
// accounts' "TOTAL" records are read when both have per-currency records.
int CompareAccounts(TAccount* a1, TAccount* a2);
// Two group rows' sums; key1 and key2 are the rows' keys ("GroupNode_<group>"), nav1 and nav2
// the sums of their accounts' NAVs.
int CompareGroupRecords(const TMultiCurrencyData& r1, const QString& key1, double loan1,
                        double marginCall1, double nav1, const TMultiCurrencyData& r2,
                        const QString& key2, double loan2, double marginCall2, double nav2);
// Two cell texts of a column as the grid shows them: numbers (thousands separators and
// "%" decoration dropped), "N/A" first, empty last; other columns as text.
int CompareCellTexts(int columnId, QString t1, QString t2);
// Two "hh:mm:ss yyyy/mm/dd" texts: by date, then time; an empty text is the smaller.
int CompareMessageTimes(const QString& t1, const QString& t2);

// The Day_Trade_Margin text of an account: "No" without day-trade margin (-1), "Yes" with it
// (0), empty otherwise.
QString DayTradeText(const TAccount* a);

// One data line of the export: each cell in quotes after a tab, quotes inside doubled.
QString ExportCsvLine(const QStringList& cells);

}  // namespace MarginMonOrder
