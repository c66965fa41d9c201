/*
 * Gathers helper functions for position views: settings and model lookups, building and sending
 * close orders, grid export and sizing, account text and scheme colours. The functions keep no
 * state of their own and reach the models through their singletons, mostly answering with null,
 * false or empty text when a model does not exist yet. Closing runs in two steps: MakeCloseOrder
 * builds each order from a position, then SendCloseOrders drops the unpriced ones and passes the
 * rest on. State that must last between calls, such as a pending row height or the last accepted
 * click, stays with the caller.
 */
#include "PositionViewTools.h"

#include "Account.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"

#include "AccountModel.h"
#include "Kx2BaseSessionModel.h"
#include "KX2Dialogs.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "Kx2FunctionRegistry.h"
#include "PLFilterRule.h"
#include "PositionDataClass.h"
#include "RiskManModel.h"
#include "subItem.h"
#include "subMgr.h"
#include "StringAlignGridTool.h"
#include "UserConfigMgr.h"
#include "colList.h"
#include "zubOrder.h"

#include "rtClock.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextLayout>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace positionview {

QString ClientApp(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), key);
}

// Only the first letter counts, in either case: "Y" and "yes" are on, while an empty or missing
// value is off.
bool ClientAppOn(const QString& key) {
    return ClientApp(key).startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

QString Preference(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), key);
}

bool PreferenceOn(const QString& key) {
    return Preference(key).startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

// Before a session exists nothing is entitled.
bool Entitled(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

TAccount* FindAccount(const QString& id) {
    TAccountModel* model = TAccountModel::GetInstance();
    return model && !id.isEmpty() ? model->GetAccountInfo(id) : nullptr;
}

// Adds the portfolio when the account has none yet, so a mere lookup can change the list. The
// second lookup is returned as it comes, and an empty account or a missing list gives null, so
// callers must check the result.
TPortfolioClass* PortfolioOf(const QString& account) {
    TPortfolioList* list = TPortfolioList::GetInstance();
    if (!list || account.isEmpty())
        return nullptr;
    if (TPortfolioClass* p = list->GetPortfolio(account))
        return p;
    list->AddPortfolio(account);
    return list->GetPortfolio(account);
}

// Errs towards counting: a symbol is left out only when byStatus is on and a known, non-empty
// status is not an active one. A symbol without static data, or with an empty status, still
// counts.
bool TradingStatusCounts(const QString& symbol, bool byStatus) {
    if (!byStatus)
        return true;
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    const QString status = item ? item->getValue(5) : QString();
    return status.isEmpty() || IsActiveTradingStatus(status);
}

// CalcRealPL leaves the average cost in the engine's LastAvgCost, where the next calculation may
// replace it, so it is read straight after the call. The local engine stands in when there is no
// shared instance.
double EngineAverageCost(TPortfolioClass* portfolio, TPositionDataClass* position) {
    TPLFilterRule* engine = TPLFilterRule::GetInstance();
    TPLFilterRule local;
    if (!engine)
        engine = &local;
    engine->CalcRealPL(portfolio, position);
    return engine->LastAvgCost;
}

// The registered function receives its arguments as one comma text of named values, so the names
// "Account" and "Symbol" are part of the contract with it.
void OpenOptionsPayOff(QObject* sender, const QString& account, const QString& symbol) {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("Account"), account);
    pairs.SetValue(QStringLiteral("Symbol"), symbol);
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(sender, QStringLiteral("Options PayOff"), pairs.CommaText());
}

// Empty text means there is no closing date, or its record is not in the true status.
QString ClosingDateText(const QString& symbol) {
    const TRiskManRecord* record = TSymbolRiskManModel::GetClosingDate(symbol);
    return record && record->Status == rmRecStatusTrue ? record->Value.trimmed() : QString();
}

// Writes into each row that shows the record's symbol, as a symbol may stand in several rows.
// Records of other attributes or statuses are ignored, and a negative column index means the grid
// lacks that column.
void WriteClosingDate(rt::TStringGrid& grid, int symbolCol, int dateCol, const TRiskManRecord* record) {
    if (!record || record->Status != rmRecStatusTrue || record->Attribute != QLatin1String("ClosingDate"))
        return;
    if (symbolCol < 0 || dateCol < 0)
        return;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Cells(symbolCol, r).trimmed() == record->ReceiverID)
            grid.setCells(dateCol, r, record->Value);
}

QString LoginUser() {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// Drops the fraction and the sign, then caps at the largest int: -1250.7 becomes 1250, and
// 3000000000 becomes 2147483647.
double ClampCloseQty(double qty) {
    return std::min(std::fabs(std::trunc(qty)), double(INT_MAX));
}

// The position must not be null. The clamp removes the sign of qty, so side alone carries the
// direction, and a fraction of a unit is not ordered.
std::unique_ptr<TzubOrder> MakeCloseOrder(const QString& account, TPositionDataClass* p, int side,
                                          double qty, int openClose, double price) {
    auto order = std::make_unique<TzubOrder>();
    order->symbol = p->Symbol;
    order->exchange = p->GetExchange();
    order->price = price;
    order->account = account;
    order->user = LoginUser();
    order->side = side;
    order->qty = ClampCloseQty(qty);
    order->openClose = openClose;
    return order;
}

// Sends what it can: orders without a price are named in one warning and the others still go out.
// The vector keeps ownership and the list passed on holds plain pointers into it, so the orders
// live only as long as the caller's vector. Returns false when no order is left to send, otherwise
// the answer of whoever placed them.
bool SendCloseOrders(std::vector<std::unique_ptr<TzubOrder>>& orders, void* sender,
                     const QString& viewName, const TPlaceOrderList& place) {
    QStringList refused, sent;
    QList<TzubOrder*> list;
    for (auto& o : orders) {
        // An order at price 0 would go out at whatever the market gives: it stays unsent.
        if (IsUnsetPrice(o->price)) {
            refused << o->symbol;
            continue;
        }
        sent << QStringLiteral("%1:%2").arg(o->symbol).arg(o->qty);
        list << o.get();
    }
    if (!refused.isEmpty())
        KX2MessageDlg(
            rt::moduleText(
                QStringLiteral("No price to close %1: the position has no nominal price."))
                .arg(refused.join(u',')),
            rt::mtWarning, rt::mbOK, 0);
    if (list.isEmpty())
        return false;
    zubLogMsg(QStringLiteral("%1: close position [%2].").arg(viewName, sent.join(u',')), zubLogInfo);
    // A placement function given by the caller replaces the order service entirely; its refusal
    // does not fall back to the service. The final true asks for close mode in both cases.
    if (place)
        return place(list, sender, true);
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    return service && service->PlaceOrderList(list, sender, true);
}

// Takes identity and alignment from the column list but the widths from the grid, so a width the
// user dragged is kept. Grid column i must therefore be entry i of the list. The attribute number
// also serves as the caption, which keeps the saved text independent of the display language.
QString ColumnLayoutText(const TcolList& columns, const rt::TStringGrid& grid) {
    TcolList copy;
    for (int i = 0; i < columns.getCount(); ++i) {
        PColinfo c = columns.getColInfo(i);
        copy.AddColumn(c->attr, QString::number(c->attr), c->alignment, grid.ColWidths(i), -1, csNormal);
    }
    return copy.WriteObjectsToString();
}

// The header lines are used for HTML only; a CSV export ignores them. The reason for a failure is
// logged and, when error is given, copied there; on success error is left untouched.
bool ExportGrid(const rt::TStringGrid& grid, const QString& path, bool html, QString* error,
                const QStringList& header) {
    QStringList lines;
    if (html) {
        lines = header;
        ExportGridToHTMLTable(grid, lines);
    } else {
        ExportGridToCSV(grid, lines);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was. Commit also reports earlier write errors, which is
    // why the two writes are not checked.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        file.write(lines.join(u'\n').toUtf8());
        file.write("\n");
        ok = file.commit();
    }
    if (!ok) {
        const QString reason = file.errorString();
        zubLogMsg(QStringLiteral("Position export to %1 failed: %2").arg(path, reason), zubLogError);
        if (error)
            *error = reason;
    }
    return ok;
}

bool ConfirmCloseAll(QWidget* parent) {
    rt::DialogRequest ask;
    ask.caption = QStringLiteral("Close All Warning !");
    ask.text = QStringLiteral("Do you want to Close all?");
    ask.type = rt::mtWarning;
    ask.buttons = rt::mbOKCancel;
    ask.parent = parent;
    // Only OK confirms; any other way of ending the dialog counts as no.
    return rt::ShowDialog(ask) == rt::mrOk;
}

void SetUpAccountInfoBox(QPlainTextEdit* box) {
    box->setReadOnly(true);
    box->setFrameStyle(QFrame::NoFrame);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A line as the box lays it out: one with Chinese (a name, the desk's own words in Chinese)
    // takes the height of the font that draws those characters, taller than the box's own.
    QTextLayout sample(QStringLiteral("Name 名稱 : 21234567"), box->font());
    sample.beginLayout();
    const QTextLine line = sample.createLine();
    sample.endLayout();
    const int lineHeight = std::max(box->fontMetrics().lineSpacing(), int(std::ceil(line.height())));
    // Room for three lines, 12 pixels of margin and the horizontal scroll bar. The bar's height is
    // reserved even while it is hidden, so that its appearing does not cover the last line. With
    // 16 pixel lines and a 15 pixel bar the box is 48 + 12 + 15 = 75 high.
    box->setFixedHeight(lineHeight * 3 + 12 + box->horizontalScrollBar()->sizeHint().height());
}

namespace {
// "Name : " in the language the desk shows: the label is a program text, what follows it the
// account's own.
QString accountLabel(const char* english) {
    return rt::moduleText(QString::fromLatin1(english)) + QStringLiteral(" : ");
}
}  // namespace

// Widens the box to its longest line, up to 360 pixels, beyond which the box scrolls sideways.
// With a document margin of 4, a 200 pixel line asks for 200 + 8 + 8 = 216, while a 500 pixel line
// is held at 360.
void ShowAccountInfoLines(QPlainTextEdit* box, const QString& text) {
    box->setPlainText(text);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(line));
    constexpr int kWidestBox = 360;
    box->setMinimumWidth(
        std::min(kWidestBox, widest + 2 * int(box->document()->documentMargin()) + 8));
}

// Returns exactly two lines, name then phones, even when either is empty, so text that follows
// keeps its place. A title of "na" or "n/a" in any case is treated as no title. The account must
// not be null.
QStringList AccountNameAndPhoneLines(const TAccount* a) {
    QStringList lines;
    const QString name = a->DisplayAcctName.trimmed();
    const QString title = a->ClientTitle.trimmed();
    if (name.isEmpty())
        lines << QString();
    else if (!title.isEmpty() && title.toLower() != QLatin1String("na") && title.toLower() != QLatin1String("n/a"))
        lines << accountLabel("Name") + title + u' ' + name;
    else
        lines << accountLabel("Name") + name;
    QString tel;
    if (!a->DayPhone.isEmpty())
        tel = accountLabel("Tel") + a->DayPhone;
    if (!a->HomePhone.trimmed().isEmpty())
        tel += QStringLiteral("   ") + accountLabel("Home Tel") + a->HomePhone.trimmed();
    if (!a->Mobile.trimmed().isEmpty())
        tel += QStringLiteral("   ") + accountLabel("Mobile") + a->Mobile.trimmed();
    lines << tel;
    return lines;
}

// A grid with just one blank data row has nothing to measure, so pending is set and the heights
// stay; the caller should call again once rows are filled. Hidden columns and empty cells do not
// count, and a row with no visible text keeps its height.
void AdjustRowHeights(rt::TStringGrid& grid, int symbolCol, bool& pending) {
    if (grid.RowCount() == 2 && (symbolCol < 0 || grid.Cells(symbolCol, 1).trimmed().isEmpty())) {
        pending = true;
        return;
    }
    // A row is as high as the tallest text it shows, in the font that cell draws with.
    for (int row = 0; row < grid.RowCount(); ++row) {
        int height = 0;
        for (int col = 0; col < grid.ColCount(); ++col)
            if (grid.ColWidths(col) > 0 && !grid.Cells(col, row).isEmpty())
                height = qMax(height, QFontMetrics(grid.CellFont(col, row)).height() + 4);
        if (height > 0)
            grid.setRowHeights(row, height);
    }
    // The first data row gives the default height for the grid. The header's height is saved
    // before and restored after, so a title font of another size keeps its own row height.
    if (grid.RowCount() > 1) {
        const int header = grid.RowHeights(0);
        grid.setDefaultRowHeight(grid.RowHeights(1));
        grid.setRowHeights(0, header);
    }
    pending = false;
}

// Accepts https, or plain http to the loopback address only, and returns empty text for anything
// else or for a blank account. The account is appended at the very end, so the base must stop
// where it belongs. Percent-encoding keeps its characters from changing the URL's structure: "A
// 1&2" becomes "A%201%262".
QString MoreInfoUrl(const QString& base, const QString& account) {
    const QUrl url(base.trimmed());
    const bool safe = url.isValid() &&
                      (url.scheme() == QLatin1String("https") ||
                       (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1")));
    if (!safe || account.trimmed().isEmpty())
        return {};
    return base.trimmed() + QString::fromLatin1(QUrl::toPercentEncoding(account.trimmed()));
}

// A negative m_last means no click has been accepted yet, so the first one passes. A refused click
// does not move m_last, so steady clicking cannot block the action for good: with 1000 ms and a
// click accepted at 5000, one at 5900 is refused and one at 6000 passes.
bool TClickThrottle::Accept(qint64 intervalMs) {
    const qint64 now = rt::Clock::tickCount();
    if (m_last >= 0 && now - m_last < intervalMs)
        return false;
    m_last = now;
    return true;
}

void DrawSummaryTab(QPainter& painter, const QTabBar& bar, int index, const QRect& rect, bool active,
                    rt::TColor activeColor, rt::TColor tabColor, rt::TColor captionColor) {
    painter.fillRect(rect, rt::toQColor(active ? activeColor : tabColor));
    painter.setPen(rt::toQColor(captionColor));
    painter.setFont(bar.font());
    painter.drawText(rect.adjusted(4, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, bar.tabText(index));
}

// Falls back in two steps: the scheme's own key, then its grid background, then the window colour.
// Rows of a scheme without row colours thus blend into its grid.
rt::TColor SchemeRowColor(const QString& scheme, const QString& key) {
    const TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const rt::TColor grid = cfg.GetColorValueDef(scheme, QStringLiteral("GridBackColor"), rt::clWindow);
    return cfg.GetColorValueDef(scheme, key, grid);
}

void WidenColumnsToContent(rt::TStringGrid& grid) {
    // Measuring every cell of a large result costs more than drawing it, so each column
    // measures only its few longest texts: in the grids' fonts the widest text is among them.
    constexpr int kMeasured = 4;
    for (int c = 0; c < grid.ColCount(); ++c) {
        // Kept sorted from longest to shortest, so the last slot is the one to beat: with lengths
        // 9, 7, 5, 3 a text of 6 replaces the 3 and the slots become 9, 7, 6, 5.
        std::array<std::pair<qsizetype, int>, kMeasured> longest{};
        // The -1 marks an unused slot, which remains when the grid has fewer than four rows; the
        // measuring loop below skips it.
        longest.fill({-1, -1});
        for (int r = 0; r < grid.RowCount(); ++r) {
            const qsizetype length = grid.Cells(c, r).size();
            if (length > longest.back().first) {
                longest.back() = {length, r};
                std::sort(longest.begin(), longest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            }
        }
        int needed = 0;
        for (const auto& [length, r] : longest)
            if (r >= 0 && length > 0) {
                const QFont font = grid.CellFont(c, r);
                // Measured in the cell's own font, since header and data cells may differ, with
                // the text inset added on both sides.
                needed = std::max(needed, grid.TextWidth(grid.Cells(c, r), &font) + 2 * rt::TStringGrid::kTextInset);
            }
        // A column that is already wide enough keeps its width.
        if (needed > grid.ColWidths(c))
            grid.setColWidths(c, needed);
    }
}

// A scheme without a splitter colour leaves the splitter's look alone. Otherwise the call replaces
// the whole style sheet set on this splitter, so other rules for it would have to be part of the
// same text.
void ApplySplitterColor(QSplitter* splitter, const QString& scheme) {
    const TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    if (cfg.GetStrValue(scheme, QStringLiteral("SplitterColor")).isEmpty())
        return;
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: %1; }")
                                .arg(rt::toQColor(cfg.GetColorValue(scheme, QStringLiteral("SplitterColor"))).name()));
}

}  // namespace positionview
