/*
 * Shows what one account has bought and sold in a flat grid, with one row for each position and
 * side that traded. Clone builds a working frame: the constructor makes only the widgets, and
 * settings, columns and formatter follow before the first account is shown, because the cell texts
 * draw on them. After that a typed account, a change of the global selection, a portfolio event or
 * a restored layout ends in ShowPortfolio, which rewrites the rows from the portfolio's current
 * totals. SetAccount moves the editor text, FAccount and the in-use mark together, so an account
 * switch has to go through it.
 */
#include "Kx2TradeSummaryFrm.h"

#include "AccountModel.h"
#include "AcctEdit.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "GlobeProfile.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "Position/PositionViewTools.h"
#include "ViewStyleListeners.h"
#include "FennickSet.h"
#include "subItem.h"

#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

TUserConfigMgr& tsConfig() {
    return TUserConfigMgr::GetInstance();
}

// The language is looked up on each call, so a text fetched later follows a changed setting, while
// a label filled in the constructor keeps the text it got then.
QString tsText(const char* id) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(id), tsConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")));
}

// Read from the configuration once and kept for the life of the process, so the group index and
// the menu item index always answer for the same style, even if the setting is edited meanwhile.
bool tsNewCategoryStyle() {
    static const bool on = tsConfig().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return on;
}

// The value is read as text so that a missing or malformed entry can be told from a real zero: "0"
// gives 0, " 5 " gives 5, while "" and "abc" give the fallback.
int clientAppInt(const char* key, int fallback) {
    bool ok = false;
    const int value = tsConfig().GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The caption is a resource id that InitGrid passes through tsText, not the text shown. A true
// "right" puts the column's figures against the right edge.
struct TradeColumn {
    int id;
    const char* caption;
    int width;
    bool right;
};
// The ids match the cases in GetCellText, which leaves "N/A" in a column it has no case for, so a
// new column needs a new case there too.
constexpr TradeColumn kTradeColumns[] = {
    {0, "Symbol", 80, false},    {1, "Buy/Sell", 80, false},          {2, "Sum Quantity", 120, true},
    {3, "Avg Price", 100, true}, {4, "Transaction Amount", 180, true},
};

// The constructor of the static object below does the registering during static initialisation, so
// no other code has to call it. The factory's frame has only been constructed; it has no columns,
// formatter or listeners until Clone makes a set-up one.
struct RegisterTradeSummary {
    RegisterTradeSummary() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2TradeSummaryFrm); });
    }
} registerTradeSummary;

}  // namespace

TKx2TradeSummaryFrm::TKx2TradeSummaryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2TradeSummaryFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pnlTradeSummary = new QFrame(this);
    pnlTradeSummary->setObjectName(QStringLiteral("pnlTradeSummary"));
    auto* body = new QVBoxLayout(pnlTradeSummary);
    body->setContentsMargins(0, 0, 0, 0);
    auto* pnlInfo = new QFrame(pnlTradeSummary);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setFixedHeight(32);
    auto* row = new QHBoxLayout(pnlInfo);
    row->setContentsMargins(6, 2, 6, 2);
    lblAcct = new QLabel(tsText("Account"), pnlInfo);
    lblAcct->setObjectName(QStringLiteral("lblAcct"));
    editAccount = new TAccountEdit(pnlInfo);
    editAccount->setObjectName(QStringLiteral("editAccount"));
    editAccount->setFixedWidth(110);
    // Enter leaves the edit the way losing the focus does.
    editAccount->ExitOnEnter = true;
    // Losing the focus and pressing Enter share this one handler, so an account is taken over when
    // the edit is left and not at each keystroke.
    editAccount->OnExit = [this](QObject*) { editAccountExit(); };
    cbAcct = new Fennick::TColorCheckBox(pnlInfo);
    cbAcct->setObjectName(QStringLiteral("cbAcct"));
    row->addWidget(lblAcct);
    row->addWidget(editAccount);
    row->addWidget(cbAcct);
    row->addStretch(1);
    body->addWidget(pnlInfo);
    auto* pnlGrid = new QFrame(pnlTradeSummary);
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    auto* gridBox = new QVBoxLayout(pnlGrid);
    gridBox->setContentsMargins(0, 0, 0, 0);
    TradeSumGrid = new rt::TStringGrid(pnlGrid);
    TradeSumGrid->setObjectName(QStringLiteral("TradeSumGrid"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    TradeSumGrid->OnTextOverflow = [g = TradeSumGrid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    TradeSumGrid->setFixedCols(0);
    TradeSumGrid->setColSizing(true);
    // The whole row of the current cell is the selection, painted as the grid paints
    // selected rows.
    TradeSumGrid->setMultiSelect(true);
    // Refuses the header row. For a body row the old selection is cleared first, because the grid
    // allows several selected rows and they would otherwise pile up as the current cell moves.
    TradeSumGrid->OnSelectCell = [this](int, int row, bool& canSelect) {
        if (row < TradeSumGrid->FixedRows()) {
            canSelect = false;
            return;
        }
        TradeSumGrid->clearSelection();
        TradeSumGrid->setRowSelected(row, true);
    };
    gridBox->addWidget(TradeSumGrid);
    body->addWidget(pnlGrid, 1);
    layout->addWidget(pnlTradeSummary);
    // Bound to clicked, which Qt emits for a user's click but not for setChecked. The setChecked
    // call inside cbAcctClick therefore can't call the handler again and flip the lock back.
    connect(cbAcct, &QCheckBox::clicked, this, [this] { cbAcctClick(); });
}

// The listener handles go first, while the widgets and the other members they lead to still exist;
// the account marks are given up after that.
TKx2TradeSummaryFrm::~TKx2TradeSummaryFrm() {
    m_handles.clear();
    m_inUse.ReleaseAll();
}

int TKx2TradeSummaryFrm::GetFrameGroupIndex() const {
    return tsNewCategoryStyle() ? 1 : 0;
}

int TKx2TradeSummaryFrm::GetFrameMenuItemIndex() const {
    return tsNewCategoryStyle() ? 6 : 12;
}

QString TKx2TradeSummaryFrm::GetMenuCaption() const {
    return tsText("Trade Summary");
}

// Without a session there is nothing to check the entitlement against, and the frame stays hidden.
bool TKx2TradeSummaryFrm::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

// Nothing is copied from this frame: the new one reads the settings itself and opens on the
// globally selected account, even if this one is locked to another.
TFrameKx2Base* TKx2TradeSummaryFrm::Clone() {
    auto* frame = new TKx2TradeSummaryFrm;
    frame->LoadSettings();
    frame->InitGrid();
    // Has to exist before SetAccount below fills the grid, since GetCellText writes "N/A" for the
    // average price as long as there is no formatter.
    frame->FFormatter = std::make_unique<TFormatter>();
    frame->registerListeners();
    frame->SetAccount(TGlobalSelection::GetInstance().getValue(10));
    frame->OnFontUpdate();
    frame->OnColorUpdate();
    return frame;
}

void TKx2TradeSummaryFrm::LoadSettings() {
    FDefaultPrecision = BoundedPrecision(clientAppInt("defaultprecision", 6));
    // Only the modes 0 to 3 exist; any other text counts as the first.
    const QString mode = tsConfig().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("AvgPriceMode"));
    FAvgPriceMode = 0;
    if (!mode.isEmpty() && mode < QLatin1String("4") && !(mode < QLatin1String("0")))
        FAvgPriceMode = mode.toInt();
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // In this mode a login that is not a master login can neither type an account nor work the
    // lock box. The frame still follows the global selection, which doesn't pass through these
    // widgets.
    if (profile.Mode == 1 && !profile.GetIsMasterLogin()) {
        editAccount->setEnabled(false);
        cbAcct->setEnabled(false);
    }
}

void TKx2TradeSummaryFrm::InitGrid() {
    // Emptied first so that a second call replaces the columns and doesn't append another five.
    FColumns.clear();
    for (const TradeColumn& c : kTradeColumns)
        FColumns.AddColumn(c.id, tsText(c.caption), c.right ? rt::alRight : rt::alLeft, c.width, -1, csNormal);
    SetupColumns(FColumns);
    SetGridFont(QFont(QStringLiteral("Courier"), 10));
    // One header row and one blank body row, the same shape ShowPortfolio gives an account without
    // trades.
    TradeSumGrid->setRowCount(2);
    TradeSumGrid->setFixedRows(1);
}

void TKx2TradeSummaryFrm::SetupColumns(const TcolList& columns) {
    TradeSumGrid->setColCount(columns.getCount());
    for (int c = 0; c < columns.getCount(); ++c) {
        const PColinfo info = columns.getColInfo(c);
        TradeSumGrid->setColAlignment(c, rt::TMyAlign(info->alignment));
        TradeSumGrid->setCells(c, 0, info->showLabel);
        TradeSumGrid->setColWidths(c, info->width);
    }
}

// The title row takes over size, bold and italic from the given font but keeps its own family.
void TKx2TradeSummaryFrm::SetGridFont(const QFont& font) {
    TradeSumGrid->setFont(font);
    TitleFont.setPointSize(font.pointSize());
    TitleFont.setBold(font.bold());
    TitleFont.setItalic(font.italic());
    TradeSumGrid->setRowFont(0, TitleFont);
    // Row height follows the point size and is rounded up so that no text is cut: 10 points give
    // 18, and 11 points give 19.8, hence 20.
    TradeSumGrid->setDefaultRowHeight(int(std::ceil(font.pointSize() * 1.8)));
}

void TKx2TradeSummaryFrm::registerListeners() {
    // The callbacks hold a guarded pointer, which turns null when the frame is deleted, so a
    // notification that arrives late does nothing. One callback serves both sources, and
    // OnDataChanged tells them apart by the type of the event object.
    QPointer<TKx2TradeSummaryFrm> self(this);
    auto changed = [self](TObjectRef event, TObjectRef) {
        if (self)
            self->OnDataChanged(event);
    };
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(QStringLiteral("10"), changed, this));
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        m_handles.push_back(portfolios->RegisterPortfolioCallback(changed, this));
    ListenColorAndFont(this, m_handles);
}

void TKx2TradeSummaryFrm::SetAccount(const QString& account) {
    editAccount->setText(account);
    FPrevAccount = FAccount;
    // Read back from the editor, so FAccount holds exactly the text the editor shows, which is
    // what RefreshAccount compares against.
    FAccount = editAccount->text();
    // One mark per shown account: the previous one goes as the new one comes.
    if (FPrevAccount != FAccount)
        m_inUse.Release(10, FPrevAccount);
    m_inUse.Hold(10, FAccount);
    RefreshAccount(FAccount);
}

// Does nothing when the editor no longer shows this account, for example while the user is typing
// another one. Surrounding blanks don't count as a difference.
void TKx2TradeSummaryFrm::RefreshAccount(const QString& account) {
    if (account.isEmpty() || account.trimmed() != editAccount->text().trimmed())
        return;
    if (TPortfolioClass* portfolio = GetPortfolio(account))
        ShowPortfolio(portfolio);
    // Runs after ShowPortfolio, so row 1 already belongs to the new account when the current cell
    // is moved there.
    if (FPrevAccount != FAccount && TradeSumGrid->RowCount() > 1)
        TradeSumGrid->SelectCell(0, 1);
}

// Asking for an account the list doesn't hold adds it and looks again. The result can still be
// null, without a list or when the second lookup finds nothing, so callers must check it.
TPortfolioClass* TKx2TradeSummaryFrm::GetPortfolio(const QString& account) {
    TPortfolioList* list = TPortfolioList::GetInstance();
    if (!list)
        return nullptr;
    TPortfolioClass* portfolio = list->GetPortfolio(account);
    if (!portfolio) {
        list->AddPortfolio(account);
        portfolio = list->GetPortfolio(account);
    }
    return portfolio;
}

// Rewrites the whole body of the grid from the portfolio. For an account the account model doesn't
// know it logs a line and leaves the grid as it was.
void TKx2TradeSummaryFrm::ShowPortfolio(TPortfolioClass* portfolio) {
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!accounts || !accounts->GetAccountInfo(portfolio->AccountID)) {
        zubLogMsg(QStringLiteral("PositionView print position failed, account %1 does not exits!").arg(portfolio->AccountID),
                  zubLogInfo);
        return;
    }
    std::vector<TPositionDataClass*> traded;
    int sideRows = 0;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* position = portfolio->Positions.GetPositionAt(i);
        // A position gives up to two rows. With one only bought, one both bought and sold and one
        // untouched, sideRows ends at 3 and the grid gets 4 rows with its header.
        const bool bought = position->GetBuyQty() != 0, sold = position->GetSellQty() != 0;
        if (!bought && !sold)
            continue;
        traded.push_back(position);
        sideRows += int(bought) + int(sold);
    }
    // Sorted by key without regard to case. The stable sort keeps keys that differ only in case in
    // portfolio order, so they don't swap places from one refresh to the next.
    std::stable_sort(traded.begin(), traded.end(), [](TPositionDataClass* a, TPositionDataClass* b) {
        return a->Key.compare(b->Key, Qt::CaseInsensitive) < 0;
    });
    // Every cell of the new rows is written below: only the rows beyond them are emptied,
    // and a cell that keeps its text costs nothing.
    const int rows = traded.empty() ? 2 : sideRows + 1;
    // Has to run before setRowCount, as it walks up to the old row count: going from 6 rows to 4
    // empties rows 4 and 5. Without trades it starts at row 1, because the blank body row that
    // stays is not written below.
    for (int r = traded.empty() ? 1 : rows; r < TradeSumGrid->RowCount(); ++r)
        TradeSumGrid->clearRow(r);
    TradeSumGrid->setRowCount(rows);
    // What every cell of the pass shares is read once.
    m_qtyPrecision = BoundedPrecision(clientAppInt("QtyPrecision", 4));
    m_sideTexts[0] = tsText("Buy");
    m_sideTexts[1] = tsText("Sell");
    int row = 1;
    for (TPositionDataClass* position : traded)
        for (int side = 0; side < 2; ++side) {
            // The same test as in the counting loop above. The two must stay alike, or the rows
            // written here would no longer fit the row count that was set.
            if ((side == 0 ? position->GetBuyQty() : position->GetSellQty()) == 0)
                continue;
            for (int c = 0; c < FColumns.getCount(); ++c)
                TradeSumGrid->setCells(c, row, GetCellText(position, portfolio->AccountID, side, FColumns.getColInfo(c)->attr));
            ++row;
        }
    // Repeated on each pass because the number of rows may have changed.
    colorRows();
}

// Starts from "N/A" and replaces it only when the figure can be worked out, so a zero quantity or
// amount never shows as a number. Side 0 is the buy side; any other value reads the sell totals.
QString TKx2TradeSummaryFrm::GetCellText(TPositionDataClass* position, const QString&, int side, int column) {
    QString text = QStringLiteral("N/A");
    const double qty = side == 0 ? position->GetBuyQty() : position->GetSellQty();
    const double amount = side == 0 ? position->BuyAmount : position->SellAmount;
    switch (column) {
    case 0:
        text = position->Key;
        break;
    case 1:
        // The side texts are cached by ShowPortfolio; an empty cache entry falls back to a direct
        // lookup.
        text = m_sideTexts[side == 0 ? 0 : 1].isEmpty() ? tsText(side == 0 ? "Buy" : "Sell") : m_sideTexts[side == 0 ? 0 : 1];
        break;
    case 2:
        if (qty != 0) {
            // Whole quantities go without the configured decimals: 100 takes the plain format,
            // while 100.5 is written with the QtyPrecision setting.
            const bool fractional = qty != std::trunc(qty);
            text = (fractional ? TFormatter::FormatNumber(m_qtyPrecision, false, qty)
                               : TFormatter::FormatFloatAligned(qty))
                       .trimmed();
        }
        break;
    case 3:
        // The average is amount over quantity, so 1500 for 100 gives 15. Testing the quantity
        // first also keeps the division from meeting a zero.
        if (qty != 0 && amount != 0 && FFormatter)
            text = FFormatter->FormatSymbolAvgPrice(position->Symbol, FAvgPriceMode, FDefaultPrecision, side == 0,
                                                    amount / qty, -1, false)
                       .trimmed();
        break;
    case 4:
        // The row's amounts are price x quantity; money is that times the contract size.
        if (amount != 0) {
            // An amount of 1500 with a contract size of 50 shows as 75000. A size of zero gives
            // "N/A", since the product would be a misleading zero.
            const double size = position->GetContractSize();
            text = size == 0 ? QStringLiteral("N/A") : TFormatter::FormatFloatAligned(amount * size).trimmed();
        }
        break;
    default:
        break;
    }
    return text;
}

// Takes both kinds of event. A portfolio event redraws only if it concerns the shown account; a
// selection event may switch the account. A hidden frame ignores both.
void TKx2TradeSummaryFrm::OnDataChanged(TObjectRef event) {
    if (!isVisible())
        return;
    if (TPortfolioClass* portfolio = event.as<TPortfolioClass>()) {
        if (portfolio->AccountID == FAccount)
            ShowPortfolio(portfolio);
        return;
    }
    const TAttrObject* values = event.as<TAttrObject>();
    // The lock holds off selection changes only; trades of the locked account were handled above
    // and still redraw the grid.
    if (!values || FLockAccount)
        return;
    const QString selected = values->getValue(10);
    const bool independent = tsConfig()
                                 .GetStrValue(QStringLiteral("Preference"), QStringLiteral("AcctIndependent"))
                                 .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    // An empty selection, the account already shown or the AcctIndependent preference (any value
    // starting with Y or y) keeps the account and only refreshes it.
    if (selected.isEmpty() || selected == FAccount || independent)
        RefreshAccount(FAccount);
    else
        SetAccount(selected);
}

// Leaves the shown account alone when the text is blank, fails validation or names the account
// already shown, so merely passing through the edit changes nothing.
void TKx2TradeSummaryFrm::editAccountExit() {
    const QString typed = editAccount->text().trimmed();
    if (typed.isEmpty() || !editAccount->ValidateAccountId() || typed == FAccount)
        return;
    // The frame switches before it publishes the account. When its own selection event comes back,
    // the account equals FAccount and is refreshed, not switched a second time.
    SetAccount(typed);
    TGlobalSelection::GetInstance().setValue(10, typed);
}

// Flips the lock and doesn't read the box, so it also serves SetLayoutData, where nobody clicked;
// setChecked then brings the box into line. While locked, the account can't be edited.
void TKx2TradeSummaryFrm::cbAcctClick() {
    FLockAccount = !FLockAccount;
    cbAcct->setChecked(FLockAccount);
    editAccount->setEnabled(!FLockAccount);
}

// Starts below the header, so the first body row is an odd one.
void TKx2TradeSummaryFrm::colorRows() {
    for (int r = 1; r < TradeSumGrid->RowCount(); ++r)
        TradeSumGrid->setRowColor(r, r % 2 ? FOddRowColor : FEvenRowColor);
}

void TKx2TradeSummaryFrm::OnColorUpdate() {
    // Comes first because the shared colours it sets up, such as BackColor and DataColor, are used
    // all through the rest of the method.
    InitializeColor();
    const TUserConfigMgr& store = tsConfig();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // A colour the scheme leaves out is the grid's own, never black: rows and the selection
    // would otherwise hide their black text.
    // A scheme naming no selection colour at all leaves the grid's highlight, else its black
    // text would sit on a black row.
    const bool schemeSelects = !store.GetStrValue(scheme, QStringLiteral("coSelectedBground")).isEmpty() ||
                               !store.GetStrValue(scheme, QStringLiteral("coMultiSelBground")).isEmpty();
    FSelBackColor = store.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"),
                                           schemeSelects ? coSelectedBground : rt::clHighlight);
    FSelFontColor = store.GetColorValueDef(scheme, QStringLiteral("coSelectedFground"),
                                           schemeSelects ? DataColor : rt::clHighlightText);
    FEvenRowColor = positionview::SchemeRowColor(scheme, QStringLiteral("coAlerterBground"));
    FOddRowColor = positionview::SchemeRowColor(scheme, QStringLiteral("SBColor"));
    FFixedColor = TitleBackColor;
    applyBackColor(this, BackColor);
    // The panels are found by the object names given in the constructor, so a name changed there
    // must be changed here as well.
    for (const char* name : {"pnlTradeSummary", "pnlInfo", "pnlGrid"})
        applyBackColor(findChild<QWidget*>(QString::fromLatin1(name)), BackColor);
    applyFontColor(lblAcct, LabelFontColor);
    applyBackColor(editAccount, coEntryInactiveBground);
    applyFontColor(editAccount, DataColor);
    cbAcct->SetColor(BackColor);
    cbAcct->SetFontColor(LabelFontColor);
    cbAcct->SetBorderColor(coBorderColor);
    cbAcct->SetBoxBackColor(coCheckBackColor);
    cbAcct->SetTickColor(coCheckTickColor);
    TradeSumGrid->setColor(GridBackColor);
    applyGridLines(TradeSumGrid, scheme);
    TradeSumGrid->setFontColor(DataColor);
    TradeSumGrid->setFixedColor(FFixedColor);
    TradeSumGrid->setRowColor(0, TitleBackColor);
    TradeSumGrid->setRowFontColor(0, TitleFontColor);
    TradeSumGrid->setSelectedColor(FSelBackColor);
    TradeSumGrid->setSelectedCellColors(FSelBackColor, FSelFontColor);
    // Last, because it paints the body rows with the odd and even colours read above.
    colorRows();
}

void TKx2TradeSummaryFrm::OnFontUpdate() {
    InitializeFont();
    TradeSumGrid->setFont(DataFont);
    TradeSumGrid->setRowFont(0, TitleFont);
}

QByteArray TKx2TradeSummaryFrm::GetLayoutData() {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("Font"), GetFontString(TradeSumGrid->font(), TradeSumGrid->FontColor()));
    QString widths;
    colWidthToString(*TradeSumGrid, widths);
    pairs.SetValue(QStringLiteral("ColWidths"), widths);
    // The account is saved only with the lock. An unlocked frame stores none and so opens on the
    // global selection.
    if (FLockAccount) {
        pairs.SetValue(QStringLiteral("IsLockAcct"), QStringLiteral("1"));
        pairs.SetValue(QStringLiteral("Acct"), FAccount);
    }
    rt::TStringList colors;
    colors.SetValue(QStringLiteral("PBColor"), QString::number(FEvenRowColor));
    colors.SetValue(QStringLiteral("SBColor"), QString::number(FOddRowColor));
    colors.SetValue(QStringLiteral("HLColor"), QString::number(FSelBackColor));
    colors.SetValue(QStringLiteral("FixedColor"), QString::number(FFixedColor));
    // The colours form a list of their own, stored as one value; the outer CommaText quotes it, so
    // its commas don't split the outer pairs.
    pairs.SetValue(QStringLiteral("Colors"), colors.CommaText());
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

// Each part is optional: a missing font or missing widths leave what the frame has, and widths
// that can't be read are logged without stopping the account from being restored.
void TKx2TradeSummaryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    // Names match without regard to case: older layouts wrote "isLockAcct".
    auto value = [&pairs](const char* key) { return pairs.Values(QString::fromLatin1(key)); };
    const QString font = value("Font");
    if (!font.isEmpty()) {
        QFont restored = GetFontFromString(font);
        SetGridFont(restored);
    }
    const QString widths = value("ColWidths");
    if (!widths.isEmpty()) {
        QString error;
        if (!colWidthFromString(*TradeSumGrid, widths, error))
            zubLogMsg(QStringLiteral("Trade Summary:") + error, zubLogInfo);
    }
    const QString account = value("Acct").trimmed();
    if (value("IsLockAcct") != QLatin1String("1") || account.isEmpty())
        return;
    // A saved account the session no longer knows is not restored, and not locked.
    editAccount->setText(account);
    // Validation works on the editor's text, so the saved account has to be put there first and
    // the current one put back if it is refused.
    if (!editAccount->ValidateAccountId()) {
        editAccount->setText(FAccount);
        return;
    }
    SetAccount(account);
    // cbAcctClick toggles, so calling it on a frame that is already locked would unlock it.
    if (!FLockAccount)
        cbAcctClick();
}
