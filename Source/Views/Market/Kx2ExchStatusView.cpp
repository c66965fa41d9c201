/*
 * Shows a two-column grid of exchanges or markets and their trading status. Clone builds the grid,
 * subscribes to the status item, fills in the statuses already known and then listens for colour
 * changes. Live updates and known statuses both pass through StatusText and setRow, which keeps
 * m_rows as sorted "key=text" strings in the same order as the grid rows. The constructor leaves
 * statusGrid null, so the colour and layout methods test it before use.
 */
#include "Kx2ExchStatusView.h"

#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketStatusControl.h"
#include "MarketViewSupport.h"
#include "KX2Dialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"

#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

namespace {

struct RegisterExchStatus {
    RegisterExchStatus() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2ExchStatusFrm); });
    }
} registerExchStatus;

// The position in this table is the status code: 1 is "open", 4 is "preopen" and 19 is the last
// entry. A text inserted in the middle would shift the meaning of every later code.
const char* const kStatusTexts[] = {
    "closed",
    "open",
    "day closed",
    "locked",
    "preopen",
    "open allocation",
    "delay",
    "manual delay",
    "pause",
    "preopen allocation",
    "suspend",
    "CAS Reference Price Fixing",
    "CAS Order Input",
    "CAS No Cancellation",
    "CAS Random Close",
    "CAS Order Matching",
    "POS Order Input",
    "POS No Cancellation",
    "POS Random Matching",
    "POS Order Matching",
};

}  // namespace

TKx2ExchStatusFrm::TKx2ExchStatusFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ExchStatusFrm"));
}

TKx2ExchStatusFrm::~TKx2ExchStatusFrm() {
    // The item holds a handler bound to this view, which must be removed before the view is gone.
    if (m_item)
        m_item->DeleteOnData(this, &TKx2ExchStatusFrm::HandleUpdate);
}

int TKx2ExchStatusFrm::GetFrameCategory() const {
    return MarketViewSupport::styled(9, 4);
}

int TKx2ExchStatusFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(2, 3);
}

int TKx2ExchStatusFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(5, 12);
}

QString TKx2ExchStatusFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Exch Status");
}

QString TKx2ExchStatusFrm::StatusText(const QString& code) {
    // " 4 " is trimmed and gives the caption of "preopen", and -1 gives "not connected". Text that
    // is no number, or a number outside the table such as 20, comes back as it was passed in.
    int value = 0;
    if (!rt::TryStrToInt(code.trimmed(), value))
        return code;
    if (value == -1)
        return MarketViewSupport::caption("not connected");
    if (value >= 0 && value < int(std::size(kStatusTexts)))
        return MarketViewSupport::caption(kStatusTexts[value]);
    return code;
}

TFrameKx2Base* TKx2ExchStatusFrm::Clone() {
    auto* view = new TKx2ExchStatusFrm();
    view->statusGrid = new rt::TStringGrid(view);
    rt::TStringGrid* grid = view->statusGrid;
    grid->setObjectName(QStringLiteral("statusGrid"));
    grid->setColCount(2);
    grid->setRowCount(1);
    grid->setFixedRows(0);
    grid->setFixedCols(1);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    auto* menu = new QMenu(view);
    QAction* font = menu->addAction(MarketViewSupport::caption("Font"));
    font->setObjectName(QStringLiteral("Font1"));
    connect(font, &QAction::triggered, view, [view] { view->Font1Click(); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, view,
            [grid, menu](const QPoint& at) { menu->popup(grid->mapToGlobal(at)); });
    QFont tahoma(QStringLiteral("Tahoma"));
    // A font sized in pixels reports a point size of -1, so 9 points is used instead.
    tahoma.setPointSize(view->DataFont.pointSize() > 0 ? view->DataFont.pointSize() : 9);
    // Colours come before the font because applyFont paints the cells with DataColor and
    // TitleFontColor.
    view->InitializeColor();
    view->applyFont(tahoma);
    view->m_item = MarketViewSupport::marketStatusItem();
    if (view->m_item) {
        view->m_item->AddOnData(view, &TKx2ExchStatusFrm::HandleUpdate,
                                QStringLiteral("TKx2ExchStatusFrm"));
        // The kept statuses go in first and the item's own value second, so where both have the
        // same key the item's value stays.
        view->showKnownStatuses();
        if (view->m_item->state == 1)
            view->HandleUpdate(view->m_item);
    }
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_colours = hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"),
            [view](TObjectRef, TObjectRef) {
                // InitializeColor sets the backgrounds and the key column, but not the text colour
                // of the cells. Applying the present font again brings in the new DataColor
                // without changing the font.
                view->InitializeColor();
                view->applyFont(view->statusGrid->font());
            },
            view);
    return view;
}

void TKx2ExchStatusFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    // A view that Clone did not build has no grid, so only the base colours are set.
    if (!statusGrid)
        return;
    applyBackColor(this, BackColor);
    statusGrid->setColor(BackColor);
    statusGrid->setSelectedColor(coSelectedBground);
    statusGrid->setColColor(0, TitleBackColor);
    statusGrid->setColFontColor(0, TitleFontColor);
}

void TKx2ExchStatusFrm::HandleUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Only an item in state 1 is read, the same test that Clone makes before its first direct
    // call.
    if (!item || item->state != 1)
        return;
    const QString exchange = item->getValue(20).trimmed();
    if (exchange.isEmpty())
        return;
    const QString market = item->getValue(75).trimmed();
    // The market is optional: exchange "AB" with market "C" gives the key "AB - C", and without a
    // market the key is just "AB".
    setRow(market.isEmpty() ? exchange : exchange + QStringLiteral(" - ") + market,
           StatusText(item->getValue(5)));
}

void TKx2ExchStatusFrm::showKnownStatuses() {
    // The status item holds only the exchange that reported last; every exchange and market
    // heard since the start of the day is kept by the status control.
    const TMarketStatusControl& control = TMarketStatusControl::GetInstance();
    // Collects the exchanges that have rows per market, so that the second loop adds no extra row
    // for the exchange as a whole. The loop over SubMarkets therefore has to run first.
    QSet<QString> withMarkets;
    for (int i = 0; i < control.SubMarkets.Count(); ++i) {
        const TMarketStatusObj* sub = control.SubMarkets.At(i);
        withMarkets.insert(sub->Market);
        setRow(sub->Market + QStringLiteral(" - ") + sub->SubMarket,
               StatusText(QString::number(sub->Status)));
    }
    for (int i = 0; i < control.Markets.Count(); ++i) {
        const TMarketStatusObj* market = control.Markets.At(i);
        if (!withMarkets.contains(market->Market))
            setRow(market->Market, StatusText(QString::number(market->Status)));
    }
}

void TKx2ExchStatusFrm::setRow(const QString& key, const QString& text) {
    // The '=' belongs to the prefix so that the key "AB" does not match the row "AB - C=open".
    const QString prefix = key + u'=';
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].startsWith(prefix)) {
            at = i;
            break;
        }
    // A new key can land anywhere in the sorted order and move the rows after it, so the whole
    // grid is written again. A known key keeps its place and needs only one cell.
    if (at < 0) {
        m_rows << prefix + text;
        std::sort(m_rows.begin(), m_rows.end(), [](const QString& a, const QString& b) {
            return a.section(u'=', 0, 0) < b.section(u'=', 0, 0);
        });
        statusGrid->setRowCount(int(m_rows.size()));
        for (int row = 0; row < m_rows.size(); ++row) {
            statusGrid->setCells(0, row, m_rows[row].section(u'=', 0, 0));
            // Takes everything after the first '=', so a status text that itself contains '='
            // stays whole.
            statusGrid->setCells(1, row, m_rows[row].section(u'=', 1));
        }
    } else {
        m_rows[at] = prefix + text;
        statusGrid->setCells(1, int(at), text);
    }
    fitColumns();
}

void TKx2ExchStatusFrm::fitColumns() {
    // The minimum of 20 keeps a column with no content from shrinking to nothing.
    for (int col = 0; col < 2; ++col)
        statusGrid->setColWidths(col, std::max(statusGrid->ContentWidth(col), 20));
}

void TKx2ExchStatusFrm::applyFont(const QFont& font) {
    statusGrid->setFont(font);
    statusGrid->setFontColor(DataColor);
    // The key column starts from TitleFont and takes over family, bold, italic and size from the
    // given font. Other traits, such as underline, stay those of TitleFont.
    QFont key = TitleFont;
    key.setFamily(font.family());
    key.setBold(font.bold());
    key.setItalic(font.italic());
    key.setPointSize(font.pointSize());
    statusGrid->setColFont(0, key);
    statusGrid->setColFontColor(0, TitleFontColor);
    const int height = MarketViewSupport::rowHeightOf(font);
    statusGrid->setDefaultRowHeight(height);
    statusGrid->setRowHeights(0, height + 3);
    // Widths are measured last, because the width of the content depends on the fonts just set.
    fitColumns();
}

void TKx2ExchStatusFrm::Font1Click() {
    // The dialog works on a copy, so the grid keeps its font unless the call returns true.
    QFont chosen = statusGrid->font();
    if (KX2FontDialog(chosen, this))
        applyFont(chosen);
}

QByteArray TKx2ExchStatusFrm::GetLayoutData() {
    if (!statusGrid)
        return {};
    return GetBytes(rt::joinCommaText(
        {QStringLiteral("Font=") + GetFontString(statusGrid->font(), statusGrid->FontColor()),
         QStringLiteral("Colors=") +
             rt::joinCommaText({QStringLiteral("DataColor=") +
                                QString::number(statusGrid->FontColor())})}));
}

void TKx2ExchStatusFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!statusGrid)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString font = values.Values(QStringLiteral("Font"));
    // A layout without a font entry leaves the present font. Going through applyFont also brings
    // the key column, row heights and column widths into line with the restored font.
    if (!font.isEmpty())
        applyFont(GetFontFromString(font));
}
