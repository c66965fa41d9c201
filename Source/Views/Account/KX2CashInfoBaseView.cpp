/*
 * Provides the common part of the cash views: the currency selectors, the tree grid, column
 * choice, fonts, colours and CSV export. TCashCellRule turns an account or currency record into
 * cell text, and FillRow stores those texts in a tree of TCashRow nodes owned by the frame and
 * read by the grid. Texts are stored by position in CurrentColumns, so a change of columns has to
 * be followed by new rows. VisibleColumns holds the same columns in the order the user dragged
 * them to, and saving and export follow it. Reload, ReloadRows and Refresh are the points at which
 * the rows are brought up to date.
 */
#include "KX2CashInfoBaseView.h"

#include "rtLanguageModule.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"

#include "Account.h"
#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "CustomColumnForm.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"

#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QAction>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <cmath>

namespace cashinfo {

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

QString preference(const char* key) {
    return config().GetStrValue(QStringLiteral("Preference"), QString::fromLatin1(key)).trimmed();
}

// Doubles inner quotes and wraps the cell, so commas and quotes in the text do not break the line:
// a"b is written as "<tab>a""b". The leading tab makes spreadsheet programs take the cell as text,
// so an account number such as 00123 keeps its zeros.
QString csvCell(const QString& text) {
    QString cell = text;
    cell.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("\"\t") + cell + QLatin1Char('"');
}

}  // namespace cashinfo

// The columns a user may choose from, with their starting widths. CustomColumnsChanged finds
// columns by caption, so captions must stay unique here. Currency and Account are left-aligned and
// the figures right-aligned.
const QVector<TCashColumn>& CashChooserColumns() {
    static const QVector<TCashColumn> columns = {
        {10, QStringLiteral("Account"), 80, true},
        {23, QStringLiteral("Currency"), 65, true},
        {104, QStringLiteral("Ex.Rate"), 50, false},
        {185, QStringLiteral("Initial_Trading_Limit"), 170, false},
        {155, QStringLiteral("Unrealized_Trading_Limit"), 170, false},
        {467, QStringLiteral("Internet_ITL"), 120, false},
        {468, QStringLiteral("Internet_UTL"), 120, false},
        {186, QStringLiteral("Initial_Cash_Balance"), 120, false},
        {156, QStringLiteral("Unrealized_Cash_Balance"), 100, false},
        {607, QStringLiteral("P/L"), 50, false},
        {991, QStringLiteral("Total_Buy"), 75, false},
        {990, QStringLiteral("Total_Sell"), 75, false},
        {5001, QStringLiteral("Net_Buy/Sell"), 120, false},
        {5002, QStringLiteral("Total_Transaction"), 120, false},
        {998, QStringLiteral("Market_Value"), 100, false},
        {997, QStringLiteral("Margin_Value"), 100, false},
        {5003, QStringLiteral("Total_Asset"), 100, false},
        {5004, QStringLiteral("Charge"), 70, false},
        {5005, QStringLiteral("Margin_Limit"), 120, false},
        {5006, QStringLiteral("Credit_Limit"), 120, false},
        {604, QStringLiteral("Initial_Margin"), 170, false},
        {606, QStringLiteral("Maintenance_Margin"), 170, false},
        {996, QStringLiteral("Margin_Call"), 170, false},
        {5007, QStringLiteral("Margin_Call*"), 170, false},
        {6001, QStringLiteral("Today_In/Out"), 100, false},
        {6002, QStringLiteral("Trans"), 70, false},
        {6003, QStringLiteral("Withdraw_Req"), 100, false},
        {1120, QStringLiteral("Interest"), 120, false},
        {5009, QStringLiteral("Credit_Limit*"), 120, false},
        {5008, QStringLiteral("Margin_Limit*"), 120, false},
    };
    return columns;
}

// Id 1205 is not in the chooser list and is answered by hand. An unknown id gives a column without
// a caption, 64 wide, instead of failing.
TCashColumn CashColumnOf(int id) {
    if (id == 1205)
        return {1205, QStringLiteral("Credit_Limit"), 120, false};
    for (const TCashColumn& column : CashChooserColumns())
        if (column.Id == id)
            return column;
    return {id, QString(), 64, false};
}

QString CashColumnCaption(int id) {
    if (id == 1205)
        return QStringLiteral("Credit_Limit");
    // Id 5006 deliberately comes back empty, like an unknown id. CashColumnsFromText then falls
    // back to the caption of the set on offer, which may name that column differently.
    for (const TCashColumn& column : CashChooserColumns())
        if (column.Id == id && id != 5006)
            return column.Caption;
    return {};
}

TCashColumnSet::TCashColumnSet(std::initializer_list<TCashColumn> columns) {
    for (const TCashColumn& column : columns)
        *this << column;
}

TCashColumnSet::TCashColumnSet(const QVector<TCashColumn>& columns) {
    for (const TCashColumn& column : columns)
        *this << column;
}

TCashColumn TCashColumnSet::operator[](int index) const {
    const PColinfo info = getColInfo(index);
    // An index without a column gives a default TCashColumn, so a caller cannot tell a missing
    // column from an empty one by anything but its fields.
    if (!info)
        return {};
    // The conversion has just two alignments to offer: a centred column reads back as not
    // left-aligned.
    return {info->attr, info->showLabel, info->width, info->alignment == rt::alLeft};
}

TCashColumnSet& TCashColumnSet::operator<<(const TCashColumn& column) {
    AddColumn(column.Id, column.Caption, column.LeftAligned ? rt::alLeft : rt::alRight,
              column.Width, -1, csNormal);
    return *this;
}

void TCashColumnSet::prepend(const TCashColumn& column) {
    *this << column;
    // AddColumn appends, so the new column is at the end and is moved to the front from there.
    move(size() - 1, 0);
}

// Positions are those of the finished list: moving 0 to 2 in A, B, C first leaves B, C and then
// inserts A at 2, giving B, C, A. An index out of range changes nothing.
void TCashColumnSet::move(int from, int to) {
    if (from < 0 || to < 0 || from >= size() || to >= size() || from == to)
        return;
    // Key and definition are fetched before the deletion, after which the index names the next
    // column. The same definition goes back in, so width and style survive the move.
    const QString key = keyAt(from);
    const PColinfo info = getColInfo(from);
    deleteColInfo(from);
    insertColInfo(to, key, info);
}

QString CashColumnListText(const TCashColumnSet& columns) {
    return columns.WriteObjectsToString();
}

// Rebuilds a saved column choice in its saved order. Columns no longer on offer are dropped, so
// the result can be empty. Captions are taken from the program and not from the saved text, which
// lets a renamed column show its current name.
TCashColumnSet CashColumnsFromText(const QString& text, const TCashColumnSet& offered,
                                   const std::function<QString(int id)>& captionOf) {
    TcolList stored;
    stored.ReadObjectsFromString(text);
    TCashColumnSet restored;
    for (int i = 0; i < stored.getCount(); ++i) {
        const PColinfo column = stored.getColInfo(i);
        const int at = offered.positionOf(column->attr);
        if (at < 0)
            continue;
        QString caption = captionOf ? captionOf(column->attr) : QString();
        if (caption.isEmpty())
            caption = offered[at].Caption;
        // Anything that is neither left nor centre becomes right, so an unknown number in the text
        // cannot reach the grid as an alignment.
        const int alignment = column->alignment == rt::alLeft || column->alignment == rt::alCenter
                                  ? column->alignment
                                  : int(rt::alRight);
        // A width below 20 is raised to 20; a column saved at 0 would otherwise come back too
        // narrow to see or drag.
        const PColinfo kept = restored.AddColumn(column->attr, caption, alignment,
                                                 std::max(column->width, 20), column->precision,
                                                 column->ColStyle);
        // AddColumn takes no argument for this flag, so it is copied afterwards.
        kept->CustomColumn = column->CustomColumn;
    }
    return restored;
}

QString TCashCellRule::Amount(double value) const {
    return TFormatter::FormatNumberPadded(2, true, value, PadWidth);
}

namespace {

// The desk's custom margin limit of an account: Limit09 of the first entry of its custom
// balance list (loaded on first use); 0 without one.
double customMarginLimit(TAccount* account) {
    if (!account)
        return 0;
    const auto* list = account->GetCustomerMultiBalanceList();
    return list && !list->empty() ? list->begin()->second->Limit09 : 0;
}

}  // namespace

// Writes one cell from an account, a currency record or both; either may be null. Rows of kind
// ckCurrency and ckAllFiltered keep their own currency, and the other kinds are converted to the
// "equal to" currency at the end.
QString TCashCellRule::CellText(const TAccount* account, const TMultiCurrencyData* record, int kind,
                                int id) const {
    const bool ownCurrency = kind == ckCurrency || kind == ckAllFiltered;
    const bool canConvert = std::fabs(RateEqual) > 1e-10;
    // Without a rate source each currency counts as 1.
    auto rate = [this](const QString& code) { return RateOf ? RateOf(code) : 1.0; };
    switch (id) {
        // A record names its account itself. A row with neither record nor account is the total
        // line.
        case 10:
            if (record)
                return record->AccountID;
            return account ? account->AccountID : rt::moduleText(QStringLiteral("Total"));
        case 23:
            if (kind == ckEqual)
                return QStringLiteral("Equal(%1)").arg(EqualCode);
            if (kind == ckCurrency && record)
                return record->Currency;
            return EqualCode;
        // The rate towards the "equal to" currency. With USD at 7.8 and the base at 1, a USD row
        // shows 7.8 / 1. An account row counts as base currency and shows 1 / RateEqual. Other
        // kinds of row stay blank, as does the column when the rate is unusable.
        case 104: {
            double value = 0;
            if (!canConvert)
                return {};
            if (kind == ckCurrency && record)
                value = rate(record->Currency) / RateEqual;
            else if (kind == ckAccount)
                value = 1 / RateEqual;
            else
                return {};
            // Rates below 1 are not cut to CurrencyPrecision: at its default of 0 decimals, 1 /
            // 7.8 = 0.128 would read as 0.
            return value >= 1 ? TFormatter::FormatNumberPadded(CurrencyPrecision, true, value, 3)
                              : TFormatter::FormatFloatAligned(value);
        }
        case 1205:
        case 5002:
        case 5004:
        case 5005:
            return {};
        default:
            break;
    }
    double value = 0;
    // The account's figure wins over the record's. The cast is needed because the account's getter
    // is not const.
    if (id == 5006)
        value = account ? const_cast<TAccount*>(account)->GetCreditLimit2()
                        : (record ? record->CreditLimit : 0);
    else if (id == 5008)
        value = customMarginLimit(const_cast<TAccount*>(account));
    else
        value = CashFigureOf(account, record, id);
    // First to the base currency, then to the shown one. With a USD filter at 7.8 and a base at 1,
    // 100 becomes 100 * 7.8 / 1 = 780. Without a filter RateFilter is 1, and a base figure of 780
    // shown in USD becomes 780 / 7.8 = 100. An unusable rate leaves the figure as it is.
    if (!ownCurrency && canConvert)
        value = value * RateFilter / RateEqual;
    return Amount(value);
}

// Counts parents below the hidden root: the root itself is -1, a top row 0 and its child 1. The
// export indents by this number.
int TCashRow::Level() const {
    int level = -1;
    for (const TCashRow* row = Parent; row; row = row->Parent)
        ++level;
    return level;
}

// Builds the controls and connects them, but leaves the grid without columns and the selectors
// without entries; InitView fills those.
TKX2CashInfoBaseFrame::TKX2CashInfoBaseFrame(QWidget* owner) : TFrameKx2Base(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pInput = new QWidget(this);
    pInput->setObjectName(QStringLiteral("pInput"));
    pInput->setFixedHeight(27);
    lbCurrency = new QLabel(QStringLiteral("Currency"), pInput);
    lbCurrency->setObjectName(QStringLiteral("lbCurrency"));
    cbCurrency = new QComboBox(pInput);
    cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
    lbEqual = new QLabel(QStringLiteral("Equal To"), pInput);
    lbEqual->setObjectName(QStringLiteral("lbEqual"));
    cbEqual = new QComboBox(pInput);
    cbEqual->setObjectName(QStringLiteral("cbEqual"));
    btnExport = new QPushButton(QStringLiteral("Export Cash"), pInput);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    layout->addWidget(pInput);
    CashInfoGrid = new rt::TTreeGrid(this);
    CashInfoGrid->setObjectName(QStringLiteral("CashInfoGrid"));
    CashInfoGrid->SetFixedRows(1);
    CashInfoGrid->SetShowLines(true);
    CashInfoGrid->SetShowButtons(true);
    CashInfoGrid->SetHTMLDrawing(true);
    CashInfoGrid->SetToolTips(true);
    CashInfoGrid->SetIndent(10);
    CashInfoGrid->SetColMoving(true);
    CashInfoGrid->SetColSizing(true);
    // The grid reads the rows through this pointer, while the frame keeps owning them.
    CashInfoGrid->SetRootNode(&m_root);
    layout->addWidget(CashInfoGrid, 1);

    mRightClick = new QMenu(this);
    mFont = mRightClick->addAction(QStringLiteral("Font"));
    mCustomCol = mRightClick->addAction(QStringLiteral("Customize Column"));
    mAggregatedSubAcct = mRightClick->addAction(QStringLiteral("Aggregated Sub-account"));
    mAggregatedSubAcct->setCheckable(true);
    mAggregatedSubAcct->setVisible(false);
    connect(mCustomCol, &QAction::triggered, this, [this] { mCustomColClick(); });
    connect(mFont, &QAction::triggered, this, [this] { mFontClick(); });
    // Held in a replaceable function. An empty result means the user cancelled.
    ChooseFont = [](const QFont& start, QWidget* parent) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, start, parent);
        return ok ? std::optional<QFont>(chosen) : std::nullopt;
    };
    connect(mAggregatedSubAcct, &QAction::triggered, this, [this] {
        // The action toggled its own check; the switch reads the state before the click.
        mAggregatedSubAcct->setChecked(Aggregated);
        mAggregatedSubAcctClick(true);
    });
    // The place of the click is kept because mFontClick decides by it whether the title or the
    // data font is meant.
    CashInfoGrid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        if (button == Qt::RightButton) {
            m_rightClickPos = pos;
            mRightClick->popup(CashInfoGrid->viewport()->mapToGlobal(pos));
        }
    };
    // Just the visible set follows the drag. CurrentColumns has to keep its order, because the
    // texts of the existing rows are stored by its positions.
    CashInfoGrid->OnColumnMoved = [this](int from, int to) {
        VisibleColumns.move(from, to);
    };
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    // The activated signal is sent for the user's choices alone, so filling the selectors or
    // setting an index in code causes no reload.
    connect(cbCurrency, qOverload<int>(&QComboBox::activated), this,
            [this] { cbCurrencyChange(); });
    connect(cbEqual, qOverload<int>(&QComboBox::activated), this, [this] { cbEqualChange(); });
}

TKX2CashInfoBaseFrame::~TKX2CashInfoBaseFrame() {
    // Listeners go first, so that no notice reaches the frame while it is being taken down.
    m_baseHandles.clear();
    // An aggregation request is shared state outside this frame; one still held here has to be
    // withdrawn, or the calculation would go on without a view that needs it.
    if (m_requestsHeld) {
        if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
            portfolios->RequestSubAccountCalc(false);
        if (TAccountModel* model = TAccountModel::GetInstance())
            model->SetNeedAggregated(false);
    }
    // The rows are a member and are destroyed before the grid, which Qt deletes later as a child
    // widget. Without this the grid would be left pointing at freed rows.
    CashInfoGrid->SetRootNode(nullptr);
}

QList<TZubButton*> TKX2CashInfoBaseFrame::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    // The button is fetched once and offered again on later calls. SetInputShown has to run again
    // at that point, because without a button the panel is shown even if it was meant to be
    // hidden.
    if (!m_showHideBtn && (m_showHideBtn = TZubBtnFactory::GetInstanse().GetButton(1))) {
        m_showHideBtn->Status = m_inputShown ? 1 : 0;
        m_showHideBtn->OnClick = [this](TZubButton* b) {
            if (b->ButtonID == 3)
                SetInputShown(b->Status != 1);
        };
        SetInputShown(m_inputShown);
    }
    if (m_showHideBtn)
        buttons << m_showHideBtn.data();
    CaptionButtons = buttons;
    return buttons;
}

bool TKX2CashInfoBaseFrame::InputShown() const {
    return m_inputShown;
}

void TKX2CashInfoBaseFrame::SetInputShown(bool shown) {
    // The wish is remembered even while there is no button, so it takes effect when GetZubButton
    // gets one.
    m_inputShown = shown;
    if (m_showHideBtn)
        m_showHideBtn->Status = shown ? 1 : 0;
    // Without the title bar's button (a view inside another) the panel stays.
    pInput->setVisible(shown || !m_showHideBtn);
}

void TKX2CashInfoBaseFrame::LoadPreferences() {
    MultiCurrency = cashinfo::config().IsMultiCurrency();
    int precision = 0;
    CurrencyPrecision =
        rt::TryStrToInt(cashinfo::preference("CurrencyPrecision"), precision) ? precision : 0;
}

// Brings the view to life after construction. MultiCurrency and the column sets must be settled
// before, since the grid and the placing of the inputs depend on them. Call it once: a second call
// would register the three listeners again.
void TKX2CashInfoBaseFrame::InitView() {
    // Aggregation needs both the client setting and a profile mode other than 1. SetAggregated and
    // the menu item obey this flag later.
    AggregationAllowed =
        cashinfo::config().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                           QStringLiteral("PVAllowAggregatedSubAcct")) &&
        TKx2ApplicationProfile::GetInstance().Mode != 1;
    mAggregatedSubAcct->setVisible(AggregationAllowed);
    SetupGrid();
    FontsChanged();
    ColorsChanged();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        QPointer<TKX2CashInfoBaseFrame> self(this);
        // The handles are kept in m_baseHandles, and each callback also tests its guarded pointer,
        // since a notice may find the frame gone.
        m_baseHandles.push_back(hub->ListenChannel(
            kx2cid::FONTUPDATE,
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->FontsChanged();
            },
            this));
        m_baseHandles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE,
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->ColorsChanged();
            },
            this));
        m_baseHandles.push_back(hub->ListenChannel(
            kx2cid::DATAPRECISION,
            [self](TObjectRef, TObjectRef) {
                if (!self)
                    return;
                int precision = 0;
                const int now =
                    rt::TryStrToInt(cashinfo::preference("CurrencyPrecision"), precision)
                        ? precision
                        : 0;
                // Refreshes just when CurrencyPrecision itself has changed, as the notice covers
                // other precisions too.
                if (now != self->CurrencyPrecision) {
                    self->CurrencyPrecision = now;
                    self->Refresh();
                }
            },
            this));
    }
    fillCurrencySelectors();
    ResetEqualCurrency();
    cbCurrency->setCurrentIndex(0);
    CurrencyIndex = 0;
    placeInputs();
}

// The inputs have no layout and are placed by hand. Without multi-currency the filter is hidden
// and "Equal To" moves into its place, with the export button closer to the left.
void TKX2CashInfoBaseFrame::placeInputs() {
    lbCurrency->setVisible(MultiCurrency);
    cbCurrency->setVisible(MultiCurrency);
    const int h = 21;
    if (MultiCurrency) {
        lbCurrency->setGeometry(10, 3, 55, h);
        cbCurrency->setGeometry(67, 3, 95, h);
        lbEqual->setGeometry(168, 3, 55, h);
        cbEqual->setGeometry(225, 3, 95, h);
        btnExport->setGeometry(504, 3, 90, h);
    } else {
        lbEqual->setGeometry(10, 3, 55, h);
        cbEqual->setGeometry(67, 3, 95, h);
        btnExport->setGeometry(220, 3, 90, h);
    }
}

// Fills both selectors so that index 0 has a fixed meaning, on which FilterCode and EqualCode
// rely. With base HKD and the codes USD, CNY and HKD, the filter lists ALL, CNY, HKD, USD and the
// other HKD, CNY, USD. The current choices are lost, so the caller must set the indexes again.
void TKX2CashInfoBaseFrame::fillCurrencySelectors() {
    QStringList codes;
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < currencies.CurrencyCount(); ++i) {
        const QString code = currencies.CurrencyAt(i)->Code.trimmed();
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    codes.sort();
    cbCurrency->clear();
    cbCurrency->addItem(rt::moduleText(QStringLiteral("ALL")));
    cbCurrency->addItems(codes);
    const QString base = TCurrencyProcessor::BaseCurrency();
    // Taken out and put in front, which also adds the base currency when the currency list does
    // not contain it.
    codes.removeAll(base);
    codes.prepend(base);
    cbEqual->clear();
    cbEqual->addItems(codes);
}

// Goes back to the base currency, then in multi-currency mode to the preferred display currency if
// the selector offers it. An unknown or empty preference leaves the base.
void TKX2CashInfoBaseFrame::ResetEqualCurrency() {
    cbEqual->setCurrentIndex(0);
    EqualIndex = 0;
    EqualCurrency = TCurrencyProcessor::BaseCurrency();
    if (!MultiCurrency)
        return;
    const QString shown = cashinfo::preference("AccountDispCur");
    const int at = cbEqual->findText(shown);
    if (!shown.isEmpty() && shown != EqualCurrency && at >= 0) {
        cbEqual->setCurrentIndex(at);
        EqualIndex = at;
        EqualCurrency = shown;
    }
}

void TKX2CashInfoBaseFrame::SetEqualCurrency(const QString& code) {
    EqualCurrency = code;
    const int at = cbEqual->findText(code);
    if (at >= 0 && at != cbEqual->currentIndex())
        cbEqual->setCurrentIndex(at);
}

// The choices are remembered by text, since a new currency shifts the indexes. An "equal to"
// currency that has gone is reset, and a lost filter becomes ALL.
void TKX2CashInfoBaseFrame::CurrenciesChanged() {
    const QString equal = cbEqual->currentText();
    const QString filter = cbCurrency->currentText();
    fillCurrencySelectors();
    const int e = cbEqual->findText(equal);
    if (e >= 0) {
        cbEqual->setCurrentIndex(e);
        EqualIndex = e;
    } else {
        ResetEqualCurrency();
    }
    const int f = cbCurrency->findText(filter);
    cbCurrency->setCurrentIndex(f >= 0 ? f : 0);
    CurrencyIndex = cbCurrency->currentIndex();
    SetupGrid();
}

QString TKX2CashInfoBaseFrame::EqualCode() const {
    // Index 0 asks for the base currency anew instead of trusting the text in the selector.
    return EqualIndex == 0 ? TCurrencyProcessor::BaseCurrency() : cbEqual->currentText();
}

QString TKX2CashInfoBaseFrame::FilterCode() const {
    // An empty text means no filter, and CellRule turns it into a filter rate of 1.
    return CurrencyIndex <= 0 ? QString() : cbCurrency->currentText();
}

void TKX2CashInfoBaseFrame::cbCurrencyChange() {
    // The signal also comes when the user picks the same entry again, which needs no reload.
    if (cbCurrency->currentIndex() == CurrencyIndex)
        return;
    CurrencyIndex = cbCurrency->currentIndex();
    Reload();
}

void TKX2CashInfoBaseFrame::cbEqualChange() {
    if (cbEqual->currentIndex() == EqualIndex)
        return;
    EqualIndex = cbEqual->currentIndex();
    Reload();
}

// Collects what CellText needs at this moment: codes, rates and precision. The rule is a snapshot,
// so it is made anew for use and not kept across a change of selector or rate.
TCashCellRule TKX2CashInfoBaseFrame::CellRule() const {
    TCashCellRule rule;
    rule.EqualCode = EqualCode();
    rule.RateEqual = TCurrencyProcessor::RateOf(rule.EqualCode);
    const QString filter = FilterCode();
    rule.RateFilter = filter.isEmpty() ? 1.0 : TCurrencyProcessor::RateOf(filter);
    rule.PadWidth = AmountPadWidth;
    rule.CurrencyPrecision = CurrencyPrecision;
    rule.RateOf = [](const QString& code) {
        return TCurrencyProcessor::RateOf(code);
    };
    return rule;
}

QString TKX2CashInfoBaseFrame::GetCellText(const TAccount* account,
                                           const TMultiCurrencyData* record, int kind,
                                           int id) const {
    return CellRule().CellText(account, record, kind, id);
}

// Works out the texts of one row. The row's Record must be set before the call, as it is read here
// and not passed in.
void TKX2CashInfoBaseFrame::FillRow(TAccount* account, TCashRow* row, int kind) {
    row->Account = account;
    row->Kind = kind;
    // Made once for the row, so its cells share the same "equal to" and filter rates.
    const TCashCellRule rule = CellRule();
    row->Texts.clear();
    for (const TCashColumn& column : CurrentColumns)
        row->Texts << rule.CellText(account, row->Record, kind, column.Id);
}

void TKX2CashInfoBaseFrame::SetupGrid() {
    // Rows go before the columns are rebuilt, so the grid is not left showing old texts under new
    // headings.
    ClearRows();
    BuildGridColumns();
}

void TKX2CashInfoBaseFrame::BuildGridColumns() {
    QVector<rt::TTreeGridColumn> columns;
    const QFontMetrics metrics(TitleFont);
    int structure = -1;
    for (int i = 0; i < CurrentColumns.size(); ++i) {
        // The widened width goes back into the definition, which the visible set shares.
        Tcolinfo& definition = *CurrentColumns.getColInfo(i);
        rt::TTreeGridColumn column;
        column.Caption = definition.showLabel;
        column.Key = QString::number(definition.attr);
        column.Alignment =
            definition.alignment == rt::alLeft ? rt::taLeftJustify : rt::taRightJustify;
        column.TitleFont = TitleFont;
        column.TitleColor = TitleBackColor;
        column.TitleFontColor = TitleFontColor;
        // A column is at least as wide as its caption plus 8 pixels: one of 50 with a caption of
        // 60 becomes 68. Widths grow here but do not shrink.
        definition.width =
            std::max(definition.width, metrics.horizontalAdvance(definition.showLabel) + 8);
        column.Width = definition.width;
        columns << column;
        // Picks the column that carries the tree lines. In multi-currency mode it is Currency.
        // Otherwise it is Account wherever it stands, and Currency serves when there is no Account
        // column.
        if (definition.attr == 23 && (MultiCurrency || structure < 0))
            structure = i;
        if (definition.attr == 10 && !MultiCurrency)
            structure = i;
    }
    CashInfoGrid->SetColumns(columns);
    if (structure >= 0)
        CashInfoGrid->SetStructureCol(structure);
    // With neither sub-accounts nor currencies to nest, the indent would be wasted space.
    if (!AggregationAllowed && !MultiCurrency)
        CashInfoGrid->SetIndent(1);
}

// Copies the widths the user dragged back into the column definitions. It has to run before
// BuildGridColumns, which sets the grid's widths from those definitions. Columns are matched by
// key and not by position, since the user may have moved them.
void TKX2CashInfoBaseFrame::TakeGridWidths() {
    for (int col = 0; col < CashInfoGrid->ColCount(); ++col) {
        const rt::TTreeGridColumn& column = CashInfoGrid->Column(col);
        for (TCashColumnSet* set : {&VisibleColumns, &CurrentColumns})
            if (const int at = set->indexOf(column.Key); at >= 0)
                set->getColInfo(at)->width = column.Width;
    }
}

void TKX2CashInfoBaseFrame::SetColumnLists(const TCashColumnSet& all,
                                           const TCashColumnSet& visible) {
    AllColumns = all;
    ShowColumns(visible);
    // The texts of the old rows were stored by the old column positions, so the rows must be made
    // again.
    ReloadRows();
}

void TKX2CashInfoBaseFrame::ShowColumns(const TCashColumnSet& columns) {
    CurrentColumns = columns;
    VisibleColumns = columns;
    BuildGridColumns();
}

// Makes the key of a currency row and avoids a clash with a real account: if account A1 has a USD
// row and another account is itself called A1_USD, the row gets A1_USD_Currency.
QString CurrencyRowKey(const QString& accountKey, const QString& accountId, const QString& currency) {
    const QString plain = accountKey + u'_' + currency;
    TAccountModel* model = TAccountModel::GetInstance();
    if (model && model->Accounts.Get(accountId + u'_' + currency))
        return plain + QStringLiteral("_Currency");
    return plain;
}

// The parent's list owns the new row, and RowNodes merely points to it. No parent means the root.
// A row without a key is shown but cannot be looked up.
TCashRow* TKX2CashInfoBaseFrame::AddRow(TCashRow* parent, const QString& key, bool first) {
    if (!parent)
        parent = &m_root;
    auto row = std::make_unique<TCashRow>();
    row->Parent = parent;
    row->Key = key;
    // Taken before the move below, which leaves the unique_ptr empty.
    TCashRow* kept = row.get();
    if (first)
        parent->Children.insert(parent->Children.begin(), std::move(row));
    else
        parent->Children.push_back(std::move(row));
    if (!key.isEmpty())
        RowNodes.insert(key, kept);
    CashInfoGrid->NodesChanged();
    return kept;
}

// Moves the owner and not the row, so pointers to it, including the one in RowNodes, stay valid.
// The root has no parent and must not be passed.
void TKX2CashInfoBaseFrame::MoveToEnd(TCashRow* row) {
    TCashRow* parent = row->Parent;
    auto& list = parent->Children;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != row)
            continue;
        std::unique_ptr<TCashRow> taken = std::move(*it);
        list.erase(it);
        list.push_back(std::move(taken));
        // Erasing and appending make the iterator invalid, so the loop has to end here.
        break;
    }
    CashInfoGrid->NodesChanged();
}

// Destroys the whole tree, so pointers to rows must not be kept across this call. RowNodes is
// emptied along with it, and the update bracket spans the time in which rows are gone but the grid
// has not been told.
void TKX2CashInfoBaseFrame::ClearRows() {
    CashInfoGrid->BeginUpdate();
    m_root.Children.clear();
    RowNodes.clear();
    CashInfoGrid->NodesChanged();
    CashInfoGrid->EndUpdate();
}

void TKX2CashInfoBaseFrame::FontsChanged() {
    InitializeFont();
    lbCurrency->setFont(LabelFont);
    lbEqual->setFont(LabelFont);
    cbCurrency->setFont(DataFont);
    cbEqual->setFont(DataFont);
    btnExport->setFont(ButtonFont);
    CashInfoGrid->setFont(DataFont);
    // Row height is 1.8 times the font's pixel size, rounded up: 13 pixels give 23.4 and so 24.
    CashInfoGrid->SetDefaultRowHeight(int(std::ceil(QFontInfo(DataFont).pixelSize() * 1.8)));
    CashInfoGrid->SetTitleRowHeight(int(std::ceil(QFontInfo(TitleFont).pixelSize() * 1.8)));
    // Saves the dragged widths before the rebuild, which would otherwise put back the older ones.
    TakeGridWidths();
    BuildGridColumns();
}

void TKX2CashInfoBaseFrame::SetDataFont(const QFont& font) {
    DataFont = font;
    CashInfoGrid->setFont(DataFont);
    CashInfoGrid->SetDefaultRowHeight(int(std::ceil(QFontInfo(DataFont).pixelSize() * 1.8)));
    // A new font keeps the widths the user gave the columns.
    TakeGridWidths();
    BuildGridColumns();
}

// Each font is stored together with its colour. ReadFonts takes the same two names back and leaves
// a font alone when its entry is missing.
void TKX2CashInfoBaseFrame::WriteFonts(rt::TStringList& pairs) const {
    pairs.SetValue(QStringLiteral("Font"), GetFontString(DataFont, DataColor));
    pairs.SetValue(QStringLiteral("TitleFont"), GetFontString(TitleFont, TitleFontColor));
}

void TKX2CashInfoBaseFrame::ReadFonts(const rt::TStringList& pairs) {
    if (const QString font = pairs.Values(QStringLiteral("Font")); !font.isEmpty())
        SetDataFont(GetFontFromString(font));
    if (const QString font = pairs.Values(QStringLiteral("TitleFont")); !font.isEmpty())
        SetTitleFont(GetFontFromString(font));
}

void TKX2CashInfoBaseFrame::WriteColumns(rt::TStringList& pairs) {
    // The definitions do not follow a drag by themselves, so without this the saved widths could
    // be out of date.
    TakeGridWidths();
    pairs.SetValue(QStringLiteral("ColList"), CashColumnListText(VisibleColumns));
}

// No saved list gives nullopt, which differs from a saved list whose columns have all been
// dropped. AllColumns must be set before, as it decides what may come back.
std::optional<TCashColumnSet> TKX2CashInfoBaseFrame::ReadColumns(const rt::TStringList& pairs) const {
    const QString columns = pairs.Values(QStringLiteral("ColList"));
    if (columns.isEmpty())
        return std::nullopt;
    return CashColumnsFromText(columns, AllColumns, CashColumnCaption);
}

void TKX2CashInfoBaseFrame::SetTitleFont(const QFont& font) {
    TitleFont = font;
    CashInfoGrid->SetTitleRowHeight(int(std::ceil(QFontInfo(TitleFont).pixelSize() * 1.8)));
    BuildGridColumns();
}

void TKX2CashInfoBaseFrame::mFontClick() {
    // A click inside the title row means the title font. Without columns there is no title to
    // speak of, and the data font is chosen.
    const bool title = !CurrentColumns.isEmpty() && m_rightClickPos.y() >= 0 &&
                       m_rightClickPos.y() < CashInfoGrid->TitleRowHeight();
    const std::optional<QFont> chosen =
        ChooseFont ? ChooseFont(title ? TitleFont : DataFont, this) : std::nullopt;
    if (!chosen)
        return;
    if (title)
        SetTitleFont(*chosen);
    else
        SetDataFont(*chosen);
}

void TKX2CashInfoBaseFrame::ColorsChanged() {
    InitializeColor();
    applyBackColor(this, BackColor);
    applyBackColor(pInput, BackColor);
    CashInfoGrid->SetColor(GridBackColor);
    CashInfoGrid->SetFontColor(DataColor);
    CashInfoGrid->SetFixedColor(TitleBackColor);
    // A scheme without selection colours keeps the grid's own, never text on its own colour.
    if (coSelectedBground != DataColor)
        CashInfoGrid->SetSelectionColors(coSelectedBground, DataColor);
    for (QLabel* label : {lbCurrency, lbEqual})
        applyFontColor(label, LabelFontColor);
    TakeGridWidths();
    BuildGridColumns();
}

bool TKX2CashInfoBaseFrame::IsAggregateMaster(const TAccount* account) const {
    return account && account->GetIsMasterAcct() && account->ClientClass == QLatin1String("F");
}

bool TKX2CashInfoBaseFrame::IsAggregateSub(const TAccount* account) const {
    return account && account->GetIsSubAcct() && account->ClientClass == QLatin1String("F");
}

// Switches the aggregation of sub-accounts and informs the portfolio and account models. It does
// not rebuild the rows; mAggregatedSubAcctClick does that through AggregatedChanged.
void TKX2CashInfoBaseFrame::SetAggregated(bool on) {
    if (!AggregationAllowed)
        return;
    mAggregatedSubAcct->setChecked(on);
    const bool changed = on != Aggregated;
    Aggregated = on;
    // The currency filter does not go with aggregation: it is put back to ALL and locked while
    // that is on.
    if (cbCurrency->isVisible()) {
        cbCurrency->setEnabled(!on);
        if (on) {
            cbCurrency->setCurrentIndex(0);
            CurrencyIndex = 0;
        }
    }
    // The request goes out once per real change, so each one switched on is matched by one
    // switched off, here or in the destructor.
    if (!changed || on == m_requestsHeld)
        return;
    m_requestsHeld = on;
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        portfolios->RequestSubAccountCalc(on);
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->SetNeedAggregated(on);
}

void TKX2CashInfoBaseFrame::mAggregatedSubAcctClick(bool fromUser) {
    if (!AggregationAllowed)
        return;
    // Expects the check mark to show the state before the click, which is why the menu handler
    // puts it back first. OnAggregatedChange is raised for the user's own clicks, so a view
    // switched by code does not report back.
    SetAggregated(!mAggregatedSubAcct->isChecked());
    AggregatedChanged();
    if (fromUser && OnAggregatedChange)
        OnAggregatedChange(this);
}

// Columns travel to and from the form as captions, in comma text that quotes what needs it. The
// form answers through the event, which leads to CustomColumnsChanged.
void TKX2CashInfoBaseFrame::mCustomColClick() {
    QStringList chosen, available;
    for (const TCashColumn& column : VisibleColumns)
        chosen << column.Caption;
    for (const TCashColumn& column : AllColumns)
        if (!VisibleColumns.contains(column.Id))
            available << column.Caption;
    TCustomColForm form(QStringLiteral("Customize Column"));
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& info) { CustomColumnsChanged(info); };
    form.Execute(rt::joinCommaText(available), rt::joinCommaText(chosen));
}

void TKX2CashInfoBaseFrame::CustomColumnsChanged(TCustomColumnFormInfo& info) {
    // A handler takes over completely: nothing below is applied, neither the required columns nor
    // the rebuild.
    if (OnColumnsChosen) {
        OnColumnsChosen(info);
        return;
    }
    QStringList chosen = rt::splitCommaText(info.ChosenColumns);
    // The first column is compulsory: Account where the view offers it, with a warning when the
    // user left it out, and otherwise Currency, which is put back without a word.
    const bool offersAccount = AllColumns.contains(10);
    if (!offersAccount) {
        if (!chosen.contains(QStringLiteral("Currency")))
            chosen.prepend(QStringLiteral("Currency"));
    } else if (!chosen.contains(QStringLiteral("Account"))) {
        chosen.prepend(QStringLiteral("Account"));
        rt::MessageDlg(rt::moduleText(QStringLiteral("Can not miss the %1 column!"))
                           .arg(rt::moduleText(QStringLiteral("Account"))),
                       rt::mtWarning, rt::mbOK);
    }
    // Position 1 exists because Account is certainly in the list by now. In multi-currency mode a
    // choice of just P/L ends as Account, Currency, P/L.
    if (offersAccount && MultiCurrency && !chosen.contains(QStringLiteral("Currency")))
        chosen.insert(1, QStringLiteral("Currency"));
    TCashColumnSet columns;
    // The outer loop runs over the captions, so the columns keep the user's order. A caption the
    // chooser does not know is dropped.
    for (const QString& caption : chosen)
        for (const TCashColumn& column : CashChooserColumns())
            if (column.Caption == caption)
                columns << column;
    ShowColumns(columns);
    ReloadRows();
}

QString TKX2CashInfoBaseFrame::ExportFileName() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // In the pattern mm is the month and nn the minutes. Without a session the login part stays
    // empty.
    return QStringLiteral("MultiCurrency-") +
           rt::FormatDateTime(QStringLiteral("yyyymmddhhnnss"), rt::Now()) + QLatin1Char('-') +
           (session ? session->GetLoginID() : QString()) + QStringLiteral(".csv");
}

void TKX2CashInfoBaseFrame::btnExportClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = ExportFileName();
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv");
    const QString file = rt::PromptSaveFile(request);
    // An empty name means the dialog was cancelled, which is no error and brings no message.
    if (!file.isEmpty() && !ExportToFile(file))
        rt::MessageDlg(QStringLiteral("Can not open file!"), rt::mtInformation, rt::mbOK);
}

void TKX2CashInfoBaseFrame::writeRows(const TCashRow* row, QStringList& lines) const {
    for (const auto& child : row->Children) {
        // Skipping a hidden or unfilled row skips its children too, since the recursion comes
        // after this test.
        if (child->Texts.isEmpty() || child->NodeHidden())
            continue;
        QStringList cells;
        for (const TCashColumn& visible : VisibleColumns) {
            // Columns are written in the visible order, but the texts lie in the order of
            // CurrentColumns, so the position is looked up by id.
            const int at = CurrentColumns.positionOf(visible.Id);
            QString text = at >= 0 ? child->NodeText(at) : QString();
            // The tree is shown by indenting the currency text by two spaces a level: "-HKD" at
            // level 0 and "  -USD" at level 1.
            if (visible.Id == 23)
                text = QString(child->Level() * 2, u' ') + QLatin1Char('-') + text;
            cells << cashinfo::csvCell(text);
        }
        lines << cells.join(QLatin1Char(','));
        writeRows(child.get(), lines);
    }
}

bool TKX2CashInfoBaseFrame::ExportToFile(const QString& fileName) {
    QStringList captions;
    for (const TCashColumn& column : VisibleColumns)
        captions << column.Caption;
    QStringList lines{captions.join(QLatin1Char(','))};
    writeRows(&m_root, lines);
    // QSaveFile writes to a temporary file and replaces the target on commit, so an existing
    // export stays intact if writing fails. A failed write also makes commit return false, which
    // is why the writes are not checked one by one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding; without it
    // names in Chinese may come out garbled.
    file.write("\xEF\xBB\xBF");
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return file.commit();
}
