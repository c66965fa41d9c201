#pragma once

#include "rtColor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QRect;
class QPlainTextEdit;
class QSplitter;
class QTabBar;
class QWidget;
class TAccount;
class TPortfolioClass;
class TPositionDataClass;
class TcolList;
class TzubOrder;
class TRiskManRecord;
namespace rt {
class TStringGrid;
}

// What the extended position view and the position monitor share: their settings readers,
// the close-order routine, the exports and the account-information address.
namespace positionview {

QString ClientApp(const QString& key);
bool ClientAppOn(const QString& key);
QString Preference(const QString& key);
bool PreferenceOn(const QString& key);
bool Entitled(const QString& code);
TAccount* FindAccount(const QString& id);
// The account's portfolio, made and loaded by the portfolio list when it has none yet.
TPortfolioClass* PortfolioOf(const QString& account);
QString LoginUser();
// Whether a symbol's value counts: with the status rule on, only while the symbol's trading
// status (attribute 5 of its static item) is active or not yet known.
bool TradingStatusCounts(const QString& symbol, bool byStatus);
// The running average cost the P&L engine leaves after replaying the day's trades of the
// position (the installed engine, or a plain one).
double EngineAverageCost(TPortfolioClass* portfolio, TPositionDataClass* position);
// The symbol a row converts into: the linked symbol of the static data (StaticKey), unless
// that is the row's own symbol, as it is for most stocks.
template <class Row>
QString LinkedSymbol(const Row& row) {
    return row.StaticKey == row.Symbol ? QString() : row.StaticKey;
}
// The row of the symbol `row` converts into, or null.
template <class Row>
Row* LinkedPartner(const QList<Row*>& rows, const Row& row) {
    const QString linked = LinkedSymbol(row);
    if (!linked.isEmpty())
        for (Row* other : rows)
            if (other->Symbol == linked)
                return other;
    return nullptr;
}
// Rows of symbols that convert into another: each such row pulls its partner's row directly
// behind itself when the partner stands further down.
template <class Row>
void PlaceLinkedRows(QList<Row*>& rows) {
    for (int i = 0; i < rows.size(); ++i) {
        const QString linked = LinkedSymbol(*rows[i]);
        if (linked.isEmpty())
            continue;
        for (int n = i + 2; n < rows.size(); ++n)
            if (rows[n]->Symbol == linked) {
                rows.move(n, i + 1);
                break;
            }
    }
}
// A summary tab as both views paint it: filled in the active-tab or tab colour of the
// scheme, its caption 4 pixels in from the corner in the title colour.
void DrawSummaryTab(QPainter& painter, const QTabBar& bar, int index, const QRect& rect, bool active,
                    rt::TColor activeColor, rt::TColor tabColor, rt::TColor captionColor);
// A row colour of the scheme; one the scheme leaves out is the grid's background (the
// window colour when the scheme names none either), never black under black text.
rt::TColor SchemeRowColor(const QString& scheme, const QString& key);
// Each column at least as wide as its widest text (header included), so no figure or name is
// cut; a column already wider keeps its width.
void WidenColumnsToContent(rt::TStringGrid& grid);
// The splitter's handle in the scheme's SplitterColor, when the scheme names one.
void ApplySplitterColor(QSplitter* splitter, const QString& scheme);
// "Options Pay-Off": opens the option pay-off view on the account and symbol.
void OpenOptionsPayOff(QObject* sender, const QString& account, const QString& symbol);
// The symbol's closing date when its risk record holds one, else empty.
QString ClosingDateText(const QString& symbol);
// A closing-date record that arrived: its value goes into the date cell of every row of its
// symbol, when both columns are shown.
void WriteClosingDate(rt::TStringGrid& grid, int symbolCol, int dateCol, const TRiskManRecord* record);

// The quantity a close order may carry: whole units, at most what the order field holds.
double ClampCloseQty(double qty);

// A close order of a position: symbol, exchange, price, account and user filled in, side,
// quantity and open/close flag as given (quantity already clamped by the caller's rule).
std::unique_ptr<TzubOrder> MakeCloseOrder(const QString& account, TPositionDataClass* position,
                                          int side, double qty, int openClose, double price);

// Hands the orders to the order action service in close-position mode. An order without a
// price is not sent: the user is told which symbols stay open. False when nothing was sent.
// The placement defaults to the order action service's list placement.
using TPlaceOrderList = std::function<bool(const QList<TzubOrder*>& orders, void* sender, bool closePosition)>;
bool SendCloseOrders(std::vector<std::unique_ptr<TzubOrder>>& orders, void* sender,
                     const QString& viewName, const TPlaceOrderList& place = {});

// The layout text of the shown columns: each column with its attribute id as caption and
// the grid's width.
QString ColumnLayoutText(const TcolList& columns, const rt::TStringGrid& grid);

// Writes the grid as an HTML table or CSV text through a temporary file that replaces the
// target only when complete. A failure is logged and returned with its reason. `header`
// lines (the report's account and user) go before an HTML table.
bool ExportGrid(const rt::TStringGrid& grid, const QString& path, bool html, QString* error,
                const QStringList& header = {});

// "Do you want to Close all?" under the caption "Close All Warning !"; true on OK.
bool ConfirmCloseAll(QWidget* parent);

// The first two lines of an account memo: "Name : <title> <name>" (the title left out when it
// is empty, "na" or "n/a") and the telephones, "Tel : ...   Home Tel : ...   Mobile : ...".
QStringList AccountNameAndPhoneLines(const TAccount* account);
// Makes a box of three lines of account information: read-only, without border or wrap. A
// line longer than the box's share of its row (a long name, phone numbers, investor ids)
// scrolls sideways rather than breaking a name across lines, so the height keeps room for
// the bar below the three lines.
void SetUpAccountInfoBox(QPlainTextEdit* box);
// Shows the lines in the box, which asks for the room its widest line takes (up to a limit,
// past which it scrolls): a name or a number is not cut at the box's edge.
void ShowAccountInfoLines(QPlainTextEdit* box, const QString& text);

// Fits the rows to the texts they show and takes row 1's height as the grid's default. A grid
// showing only its empty row (no symbol column, or no symbol in row 1) has nothing to measure:
// then only `pending` is set, and the next redraw with rows fits them.
void AdjustRowHeights(rt::TStringGrid& grid, int symbolCol, bool& pending);

// The "More Info" address: the configured base with the account id percent-encoded and
// appended. Empty when the base is neither https nor a page on 127.0.0.1.
QString MoreInfoUrl(const QString& base, const QString& account);

// Calls of a throttled action: true when at least intervalMs passed since the last
// accepted call (measured on the settable clock); an accepted call restarts the interval.
class TClickThrottle {
public:
    bool Accept(qint64 intervalMs);
    void Reset() { m_last = -1; }

private:
    qint64 m_last = -1;
};

}  // namespace positionview
