/*
 * Edits the externally held positions of one account in a grid and writes them to the external
 * portfolio list on Save. The account comes from SetupParam or the global selection;
 * SetEditorAccount then clears the old rows and LoadRows copies the stored positions into FRows.
 * FRows is the working copy, with entry i shown in grid row i + 1: CellEdited and StepCell change
 * the entry and ShowRow redraws it. FFilling is set around the grid writes of the code so that the
 * grid's events are not taken for user input. Nothing reaches the list until btnConfirmClick has
 * been able to read each row's price.
 */
#include "Kx2ExternalPortfolioEditor.h"

#include "CurrencyProcessor.h"
#include "ExternalPortfolioList.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "PortfolioClass.h"
#include "PositionDataClass.h"
#include "PositionViewTools.h"
#include "PriceClass.h"
#include "Kx2Utils.h"
#include "zubOrder.h"
#include "exchOrder.h"
#include "SpreadCollection.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace positionview;

namespace externaleditor {

// Writes a price as whole and ticks: 99.515625 with denominator 32 has 0.515625 * 32 = 16.5 ticks
// and becomes "99-16 1/2". The parts are taken from the magnitude and the sign is put in front, so
// a price between -1 and 0 keeps its minus. ParsePrice reads this form back.
QString FormatBondPrice(double price, int denominator) {
    const double magnitude = std::fabs(price);
    const double whole = std::trunc(magnitude);
    const double ticks = (magnitude - whole) * denominator;
    // The small addend keeps a product such as 15.9999999999, which should be 16, from being cut
    // to 15.
    const double tickWhole = std::trunc(ticks + 1e-9);
    const int hundredths = int(std::lround((ticks - tickWhole) * 100));
    QString text = (price < 0 ? QStringLiteral("-") : QString()) + QString::number(qint64(whole)) + u'-' +
                   QString::number(qint64(tickWhole));
    if (hundredths == 25)
        text += QStringLiteral(" 1/4");
    else if (hundredths == 50)
        text += QStringLiteral(" 1/2");
    else if (hundredths == 75)
        text += QStringLiteral(" 3/4");
    return text;
}

// Commas are removed first, so "1,234.5" is 1234.5. The fraction form of the bond style is tried
// next, and text that does not match it is read as a plain number, so a bond can also be typed as
// a decimal. On failure value is left at 0.
bool ParsePrice(const QString& typed, int bondStyle, int denominator, double& value) {
    value = 0;
    const QString text = QString(typed).remove(u',').trimmed();
    if (text.isEmpty() || text == QLatin1String("."))
        return false;
    static const QRegularExpression style1(QStringLiteral("^(-?)(\\d+) (\\d+)/(\\d+)$"));
    static const QRegularExpression ticks(QStringLiteral("^(-?)(\\d+)-(\\d+)(?: (\\d+)/(\\d+))?$"));
    if (bondStyle == 1) {
        const QRegularExpressionMatch m = style1.match(text);
        if (m.hasMatch()) {
            // In this style "101 16/32" gives 101 + 16 / 32 = 101.5. A zero denominator is refused
            // before the division.
            const double den = m.captured(4).toDouble();
            if (den == 0)
                return false;
            value = m.captured(2).toDouble() + m.captured(3).toDouble() / den;
            if (!m.captured(1).isEmpty())
                value = -value;
            return true;
        }
    } else {
        const QRegularExpressionMatch m = ticks.match(text);
        if (m.hasMatch()) {
            double fraction = 0;
            if (!m.captured(4).isEmpty()) {
                const double den = m.captured(5).toDouble();
                if (den == 0)
                    return false;
                fraction = m.captured(4).toDouble() / den;
            }
            // Without a denominator the ticks count as 32nds: "99-16 1/2" gives 99 + 16.5 / 32 =
            // 99.515625. The sign covers the whole price, so "-99-16" is -99.5.
            const int bondDen = denominator > 0 ? denominator : 32;
            value = m.captured(2).toDouble() + (m.captured(3).toDouble() + fraction) / bondDen;
            if (!m.captured(1).isEmpty())
                value = -value;
            return true;
        }
    }
    double plain = 0;
    if (!rt::TryStrToFloat(text, plain) || !std::isfinite(plain))
        return false;
    value = plain;
    return true;
}

// Looks at single characters, so text that passes can still be malformed, like "1-2-3";
// QuantityEntry and ParsePrice judge the whole text later. Slash and minus are taken in the price
// of a bond, and the minus alone for other symbols unless their product type is 1.
bool IsValidChar(int column, QChar ch, bool bond, int productType) {
    const bool control = ch.unicode() < 32 && ch != u'\r' && ch != u'\n';
    switch (column) {
    case 1:
        return ch == u'\b' || ch.isLetterOrNumber() || QStringLiteral("#$&*./@^").contains(ch);
    case 2:
        return ch == u' ' || ch == u'-' || ch.isDigit() || control;
    case 3:
        if (control || ch == u' ' || ch == u'.' || ch.isDigit())
            return true;
        if (bond)
            return ch == u'-' || ch == u'/';
        return ch == u'-' && productType != 1;
    default:
        return true;
    }
}

int MapKey(int key) {
    return key == 109 ? 187 : key;
}

// Returns a quantity that is not 0 as long as lotSize is not 0. An empty cell gives the lot size
// silently; a zero or unreadable one gives it with a message. With a lot of 100, "1,500" gives
// 1500, "-200" gives -200 and "1.5" gives 100 and a message.
double QuantityEntry(const QString& typed, double lotSize, QString& message) {
    message.clear();
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return lotSize;
    // The comma is accepted because quantityText writes thousands separators, and a stepped
    // quantity comes back through here as text.
    static const QRegularExpression allowed(QStringLiteral("^[0-9,\\-]+$"));
    double value = 0;
    if (!allowed.match(text).hasMatch() || !rt::TryStrToFloat(QString(text).remove(u','), value) ||
        value != std::trunc(value)) {
        message = QStringLiteral("Invalid Quantity [%1]! The Quantity should be integer!").arg(typed);
        return lotSize;
    }
    if (value == 0) {
        message = QStringLiteral("The Quantity should not be Zero!");
        return lotSize;
    }
    return value;
}

}  // namespace externaleditor

using namespace externaleditor;

namespace {

// Registers a factory during static initialisation, when no widget can be created yet. Its editor
// has no grid until Build has run, which Clone takes care of.
struct RegisterExternalEditor {
    RegisterExternalEditor() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            0, [] { return static_cast<TFrameKx2Base*>(new TTKX2ExternalPortfolioEditor); });
    }
} registerExternalEditor;

// The one sort direction of every editor: it alternates with each click, first descending.
bool& editorSortAscending() {
    static bool ascending = true;
    return ascending;
}

// The symbol's market data (lot size, bond denominator, product type, tick table), through
// the program's one price item of the symbol.
TsubItem* staticItem(const QString& symbol) {
    if (symbol.isEmpty())
        return nullptr;
    if (TPriceClass* price = TPriceClass::GetPrice(symbol))
        if (TsubItem* item = price->GetSubItem())
            return item;
    // Used when the symbol has no price item or the price item has no market data. The result can
    // still be null, so the callers test it and fall back to defaults.
    TsubMgr* manager = TsubMgr::last();
    return manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
}

// Groups the thousands, so 12500 is shown as "12,500".
QString quantityText(double value) {
    return value == 0 ? QStringLiteral("0") : rt::FormatFloat(QStringLiteral(",0"), value);
}

void warn(const QString& text) {
    KX2MessageDlg(text, rt::mtWarning, rt::mbOK, 0);
}

}  // namespace

TTKX2ExternalPortfolioEditor::TTKX2ExternalPortfolioEditor(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("TKX2ExternalPortfolioEditor"));
}

// The subscriptions end before the members are destroyed, since the QPointer in the callbacks is
// still set at this point.
TTKX2ExternalPortfolioEditor::~TTKX2ExternalPortfolioEditor() {
    m_handles.clear();
}

bool TTKX2ExternalPortfolioEditor::GetIsVisible() const {
    return Entitled(QStringLiteral("ExternalPortfolio"));
}

TFrameKx2Base* TTKX2ExternalPortfolioEditor::Clone() {
    auto* editor = new TTKX2ExternalPortfolioEditor;
    editor->Build();
    return editor;
}

// Sets up the grid, its events and the subscriptions, but loads no rows: these wait for an
// account. The colours and fonts come last because they are applied to widgets created here.
void TTKX2ExternalPortfolioEditor::Build() {
    ReadPrecisions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Grid = new rt::TStringGrid(this);
    Grid->setObjectName(QStringLiteral("ExternalGrid"));
    Grid->setColCount(5);
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    Grid->setEditing(true);
    Grid->setColEditable(colCurrency, false);
    QFont font(QStringLiteral("Courier"), 11);
    Grid->setFont(font);
    // Room for the 11 point font: 11 * 1.8 = 19.8, rounded up to 20.
    Grid->setDefaultRowHeight(int(std::ceil(11 * 1.8)));
    const QFontMetrics metrics(font);
    const int unit = std::max(8, metrics.averageCharWidth());
    const struct {
        const char* caption;
        int chars;
        rt::TMyAlign align;
    } columns[] = {{"REF", 0, rt::alLeft},
                   {"Symbol", 10, rt::alLeft},
                   {"Quantity", 12, rt::alRight},
                   {"Price", 12, rt::alRight},
                   {"Currency", 10, rt::alLeft}};
    // Widths are counted in characters of at least 8 pixels, so Symbol is 80 or wider. REF has 0
    // characters and is thereby hidden, though ShowRow still fills it.
    for (int c = 0; c < 5; ++c) {
        Grid->setCells(c, 0, c == 0 ? QStringLiteral("REF") : rt::moduleText(QString::fromLatin1(columns[c].caption)));
        Grid->setColWidths(c, columns[c].chars * unit);
        Grid->setColAlignment(c, columns[c].align);
    }
    layout->addWidget(Grid, 1);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(28);
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(10, 1, 10, 1);
    buttons->setSpacing(10);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(rt::moduleText(QString::fromLatin1(caption)), pnlBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(100, 25);
        buttons->addWidget(b);
        return b;
    };
    btnNew = button("btnNew", "New");
    btnConfirm = button("btnConfirm", "Save");
    btnCancel = button("btnCancel", "Cancel");
    buttons->addStretch(1);
    layout->addWidget(pnlBottom);
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    Grid->OnAfterEdit = [this](int col, int row) { CellEdited(col, row); };
    // Characters a column does not take are dropped as they are typed.
    Grid->OnSetEditText = [this](int col, int row, const QString& text) {
        // Text set by the code passes unfiltered. The rules for a typed price follow the symbol
        // stored in FRows, not a symbol still being typed. The editor text is replaced just when
        // something was dropped, so a repeated event for the filtered text ends here.
        if (FFilling || !Grid->EditorMode())
            return;
        const QString symbol = row - 1 < int(FRows.size()) && row >= 1 ? FRows[size_t(row - 1)].Symbol : QString();
        QString kept;
        for (QChar ch : text)
            if (IsValidChar(col, ch, IsBond(symbol), ProductType(symbol)))
                kept += ch;
        if (kept != text)
            Grid->setEditorText(kept);
    };
    // Selecting a row looks its currency up again, so a currency that became known after the row
    // was filled still gets in.
    Grid->OnSelectCell = [this](int, int row, bool&) {
        if (!FFilling && row >= 1 && row - 1 < int(FRows.size()))
            SetRowCurrency(row - 1);
    };
    Grid->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        if (button != Qt::LeftButton)
            return;
        const QPoint cell = Grid->MouseToCell(pos);
        if (cell.y() == 0 && cell.x() == colSymbol)
            SortBySymbol();
    };
    // The arrow keys and the wheel have to be caught before the grid uses them to move or scroll.
    Grid->installEventFilter(this);
    

    QPointer<TTKX2ExternalPortfolioEditor> self(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->ApplyColours();
        }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->ApplyFonts();
        }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            self->ReadPrecisions();
            // Prices are formatted when a row is drawn, so a new precision needs the rows rebuilt.
            // They come from the stored positions, without edits not yet saved.
            self->LoadRows();
        }, this));
    }
    // The editor follows the account selected elsewhere in the program; SetEditorAccount ignores
    // an empty value and the account it already shows.
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [self](TObjectRef, TObjectRef) {
            if (self)
                self->SetEditorAccount(TGlobalSelection::GetInstance().getValue(10).trimmed());
        },
        this));
    if (TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance())
        m_handles.push_back(externals->RegisterExternalPortfolioCallback(
            [self](TObjectRef event, TObjectRef) {
                const auto* portfolio = event.as<TPortfolioClass>();
                // A notice without a portfolio is taken to concern any account; one that names
                // another account is ignored.
                if (self && (!portfolio || portfolio->AccountID == self->FAccount))
                    self->LoadRows();
            },
            this));
    TSpreadCollection& spreads = TSpreadCollection::GetInstance();
    // StepCell looks prices up in a spread table, so this one is requested in advance if it is not
    // loaded yet.
    if (!spreads.GetSpreadTable(QStringLiteral("SPREAD_SEHK_1")))
        spreads.RequestSpreadTable(QStringLiteral("SPREAD_SEHK_1"));
    ApplyColours();
    ApplyFonts();
}

// A missing or unreadable preference gives the fallback. For the bond denominator that is 0, with
// which IsBond is false; -1 selects the symbol's own denominator.
void TTKX2ExternalPortfolioEditor::ReadPrecisions() {
    auto read = [](const char* key, int fallback) {
        bool ok = false;
        const int value = Preference(QString::fromLatin1(key)).trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    FQtyPrecision = read("QtyPrecision", 0);
    FQuotedPricePrecision = read("QuotedPricePrecision", 3);
    FBondPriceDenominator = read("BondPriceDenominator", 0);
}

void TTKX2ExternalPortfolioEditor::ApplyColours() {
    InitializeColor();
    applyBackColor(this, BackColor);
    applyBackColor(pnlBottom, BackColor);
    for (QPushButton* b : {btnNew, btnConfirm, btnCancel}) {
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
    }
    Grid->setColor(GridBackColor);
    Grid->setFontColor(DataColor);
    Grid->setFixedColor(TitleBackColor);
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const QString scheme = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    Grid->setSelectedCellColors(cfg.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), Grid->SelectedColor()),
                                cfg.GetColorValueDef(scheme, QStringLiteral("coSelectedFground"), DataColor));
    // Just these two schemes use configured line colours. The reset in the other branch removes
    // those left by an earlier scheme.
    if (scheme == QLatin1String("BlackStyleColor") || scheme == QLatin1String("DayStyleColor"))
        Grid->setLineColors(cfg.GetColorValueDef(scheme, QStringLiteral("coHorzLineColor"), Grid->HorzLineColor()),
                            cfg.GetColorValueDef(scheme, QStringLiteral("coVertLineColor"), Grid->VertLineColor()));
    else
        Grid->resetLineColors();
}

void TTKX2ExternalPortfolioEditor::ApplyFonts() {
    InitializeFont();
    // Without a DataFont preference the grid keeps its present font, which after Build is Courier.
    const QString data = Preference(QStringLiteral("DataFont"));
    if (!data.isEmpty())
        Grid->setFont(GetFontFromString(data));
}

// The first parameter is the account; further ones are ignored.
void TTKX2ExternalPortfolioEditor::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    SetEditorAccount(params.first().trimmed());
}

void TTKX2ExternalPortfolioEditor::SetEditorAccount(const QString& account) {
    if (account.isEmpty() || account == FAccount)
        return;
    // The rows are one account's: they go before another account's arrive, so a save
    // never writes them under the new account.
    FAccount = account;
    FRows.clear();
    Grid->setRowCount(2);
    Grid->clearRow(1);
    TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance();
    // An account the list does not know yet is added first. If there is still no portfolio,
    // LoadRows returns without touching the grid, which is why the rows were cleared above; the
    // list's callback can load them later.
    if (externals && !externals->GetPortfolio(account))
        externals->AddPortfolio(account);
    LoadRows();
}

// Replaces the working copy with the stored positions, so edits not yet saved are discarded.
// Without an account or portfolio the present rows stay. It is also the place where the Save
// button is enabled again after a save.
void TTKX2ExternalPortfolioEditor::LoadRows() {
    TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance();
    TPortfolioClass* portfolio = externals && !FAccount.isEmpty() ? externals->GetPortfolio(FAccount) : nullptr;
    if (!portfolio)
        return;
    FRows.clear();
    // Shrinking and clearing the grid can raise its events, which must not act on rows that are
    // just being replaced.
    FFilling = true;
    Grid->setRowCount(2);
    Grid->clearRow(1);
    FFilling = false;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        const TPositionDataClass* p = portfolio->Positions.At(i);
        if (!p)
            continue;
        AddRow({p->Symbol, p->ExtQty, p->ExtPrice, const_cast<TPositionDataClass*>(p)->GetCurrency()});
    }
    btnConfirm->setEnabled(true);
}

// The record goes into FRows before the grid grows, so a new grid row has its entry from the
// start. FFilling is a plain flag and not a counter: ShowRow sets and clears it itself, so it is
// called after the flag is off.
void TTKX2ExternalPortfolioEditor::AddRow(const TExternalDataRecord& record) {
    FRows.push_back(record);
    if (FRows.back().Currency.isEmpty())
        FRows.back().Currency = TCurrencyProcessor::BaseCurrency();
    FFilling = true;
    Grid->setRowCount(int(FRows.size()) + 1);
    FFilling = false;
    ShowRow(int(FRows.size()) - 1);
}

// Rewrites a whole grid row from its entry, which is also how a refused input is replaced by the
// stored value. The index counts from 0 and must be valid.
void TTKX2ExternalPortfolioEditor::ShowRow(int index) {
    const TExternalDataRecord& r = FRows[size_t(index)];
    FFilling = true;
    Grid->setCells(colRef, index + 1, QString::number(index));
    Grid->setCells(colSymbol, index + 1, r.Symbol);
    Grid->setCells(colQuantity, index + 1, quantityText(r.Quantity));
    Grid->setCells(colPrice, index + 1, FormatPrice(r.Symbol, r.Price));
    Grid->setCells(colCurrency, index + 1, r.Currency);
    FFilling = false;
}

// Gives 0 unless field 1500 of the symbol holds a whole number. If it does, the preference
// decides: with an own value of 32, a preference of -1 gives 32, 64 gives 64 and 0 gives 0.
int TTKX2ExternalPortfolioEditor::BondDenominator(const QString& symbol) const {
    const TsubItem* item = staticItem(symbol);
    if (!item || item->getValue(1500).trimmed().isEmpty())
        return 0;
    bool ok = false;
    const int own = item->getValue(1500).trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return FBondPriceDenominator == -1 ? own : FBondPriceDenominator;
}

// Both 0 and -1 mean that there is no usable denominator, so FormatBondPrice is not called with
// either of them.
bool TTKX2ExternalPortfolioEditor::IsBond(const QString& symbol) const {
    const int den = BondDenominator(symbol);
    return den != 0 && den != -1;
}

int TTKX2ExternalPortfolioEditor::ProductType(const QString& symbol) const {
    const TsubItem* item = staticItem(symbol);
    return item ? item->getValue(22).trimmed().toInt() : 0;
}

// The order of the cases matters. Style 1 applies to a symbol with a value in field 1500 even if
// the preference leaves it without a denominator; the tick form needs a denominator; the rest are
// shown as decimals. For product type 1 a negative price is shown as "0", in line with
// IsValidChar, which refuses its minus.
QString TTKX2ExternalPortfolioEditor::FormatPrice(const QString& symbol, double price) const {
    const TsubItem* item = staticItem(symbol);
    const bool bondSymbol = item && !item->getValue(1500).trimmed().isEmpty();
    if (bondSymbol && BondPriceStyle == 1)
        return DisplayFormat(symbol, price, FQuotedPricePrecision, false, true, false, BondDenominator(symbol)).trimmed();
    if (IsBond(symbol))
        return FormatBondPrice(price, BondDenominator(symbol));
    if (ProductType(symbol) == 1 && price < 0)
        return QStringLiteral("0");
    // The symbol's formatter shows the price times its price factor.
    const double clamped = std::clamp(price, kPriceLow, kPriceHigh);
    return TFormatter::GetInstance().FormatSymbolPrice(symbol, FQuotedPricePrecision, clamped, true, -1, false).trimmed();
}

// A symbol with a value in field 1500 is not scaled. A missing, unreadable, zero or negative
// factor counts as 1, so EnteredPrice can divide by the result.
double TTKX2ExternalPortfolioEditor::PriceFactor(const QString& symbol) const {
    const TsubItem* item = staticItem(symbol);
    if (!item || !item->getValue(1500).trimmed().isEmpty())
        return 1;
    bool ok = false;
    const double factor = item->getValue(1504).trimmed().toDouble(&ok);
    return ok && factor > 0 ? factor : 1;
}

// Undoes the scaling of the display: with a factor of 100 a stored 2.5 is shown as 250, and a
// typed 250 is stored as 2.5. Without this division each save would multiply the price again.
bool TTKX2ExternalPortfolioEditor::EnteredPrice(const QString& symbol, const QString& text, double& price) const {
    if (!ParsePrice(text, BondPriceStyle, BondDenominator(symbol), price))
        return false;
    price /= PriceFactor(symbol);
    return true;
}

// Falls back to 1, so the result is above 0: a step changes the quantity, and the replacement for
// a bad entry is not itself zero.
double TTKX2ExternalPortfolioEditor::LotSize(const QString& symbol) const {
    const TsubItem* item = staticItem(symbol);
    const double lot = item ? item->getValue(24).trimmed().toDouble() : 0;
    return lot > 0 ? lot : 1;
}

QString TTKX2ExternalPortfolioEditor::CurrencyOf(const QString& symbol) const {
    TPriceClass* price = symbol.isEmpty() ? nullptr : TPriceClass::GetPrice(symbol, true);
    const QString currency = price ? price->Currency.trimmed() : QString();
    return currency.isEmpty() ? TCurrencyProcessor::BaseCurrency() : currency;
}

// The cell is written just when the currency differs, as this runs on each row selection. The
// currency is derived from the symbol, and its column cannot be edited.
void TTKX2ExternalPortfolioEditor::SetRowCurrency(int index) {
    TExternalDataRecord& r = FRows[size_t(index)];
    const QString currency = CurrencyOf(r.Symbol);
    if (currency != r.Currency) {
        r.Currency = currency;
        FFilling = true;
        Grid->setCells(colCurrency, index + 1, currency);
        FFilling = false;
    }
}

// Without an account there is nothing to save the row under. The new row has no symbol yet, and a
// row that stays that way is skipped on saving.
void TTKX2ExternalPortfolioEditor::btnNewClick() {
    if (FAccount.isEmpty())
        return;
    AddRow(TExternalDataRecord{});
}

// Takes a finished cell into FRows and redraws the row, so the user sees the value as it was
// understood. FFilling keeps those redraws from coming back in as edits.
void TTKX2ExternalPortfolioEditor::CellEdited(int col, int row) {
    if (FFilling || row < 1 || row - 1 >= int(FRows.size()))
        return;
    const int index = row - 1;
    TExternalDataRecord& r = FRows[size_t(index)];
    // Copied before ShowRow overwrites the cell, so the warnings can quote what was typed.
    const QString text = Grid->Cells(col, row);
    switch (col) {
    case colSymbol: {
        QString symbol = Convertsymbol(text.trimmed()).toUpper();
        // A symbol may appear once per account, as positions are saved by symbol. The comparison
        // is made on the converted code and ignores case. Empty symbols are exempt, so several new
        // rows can wait for theirs. On a duplicate the row goes back to its previous symbol.
        for (int i = 0; i < int(FRows.size()); ++i)
            if (i != index && FRows[size_t(i)].Symbol.compare(symbol, Qt::CaseInsensitive) == 0 && !symbol.isEmpty()) {
                warn(QStringLiteral("The symbol [%1] has already exist!").arg(symbol));
                ShowRow(index);
                return;
            }
        if (symbol != r.Symbol) {
            r.Symbol = symbol;
            // A new row starts with one lot of its symbol. A quantity already entered is kept when
            // the symbol changes.
            if (r.Quantity == 0)
                r.Quantity = LotSize(symbol);
        }
        SetRowCurrency(index);
        ShowRow(index);
        break;
    }
    case colQuantity: {
        QString message;
        r.Quantity = QuantityEntry(text, LotSize(r.Symbol), message);
        // The row already shows the replacement quantity when the warning opens.
        ShowRow(index);
        if (!message.isEmpty())
            warn(message);
        break;
    }
    case colPrice: {
        double value = 0;
        if (!EnteredPrice(r.Symbol, text, value)) {
            r.Price = 0;
            ShowRow(index);
            warn(QStringLiteral("Price \"%1\" contains illegal character! Please check it again!").arg(text));
            break;
        }
        r.Price = std::clamp(value, kPriceLow, kPriceHigh);
        ShowRow(index);
        break;
    }
    default: break;
    }
}

// Moves a price or quantity by one step, up for a direction of 1 and down for -1. Other columns
// are left alone.
void TTKX2ExternalPortfolioEditor::StepCell(int col, int row, int direction, bool checkQuantity) {
    if (row < 1 || row - 1 >= int(FRows.size()))
        return;
    TExternalDataRecord& r = FRows[size_t(row - 1)];
    if (col == colPrice) {
        const TsubItem* item = staticItem(r.Symbol);
        const QString table = item ? item->getValue(73).trimmed() : QString();
        double next = r.Price + direction;
        // The next price depends on the symbol's spread table. If the lookup fails, next is set
        // again, since the call may have changed it, and the step is one whole unit: 12.5 goes to
        // 13.5 or 11.5.
        if (!table.isEmpty() && !TSpreadCollection::GetInstance().GetNextPrice(table, direction, r.Price, next))
            next = r.Price + direction;
        r.Price = std::clamp(next, kPriceLow, kPriceHigh);
        ShowRow(row - 1);
    } else if (col == colQuantity) {
        const double stepped = r.Quantity + direction * LotSize(r.Symbol);
        // A checked step goes through CellEdited like typed text: with a lot and quantity of 100,
        // a step down gives 0, which comes back as 100 with a warning. The wheel passes false, so
        // it can roll through 0 to -100 without a dialog.
        if (checkQuantity) {
            Grid->setCells(colQuantity, row, quantityText(stepped));
            CellEdited(colQuantity, row);
        } else {
            r.Quantity = stepped;
            ShowRow(row - 1);
        }
    }
}

bool TTKX2ExternalPortfolioEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == Grid) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int col = Grid->Col(), row = Grid->Row();
        // Up and Down are consumed in the price and quantity columns, where they change the value
        // instead of the selected row. In the other columns they still move through the grid.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && (col == colPrice || col == colQuantity)) {
            StepCell(col, row, key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        // These keys leave the symbol cell, so the currency is refreshed. The event is not
        // consumed, and the grid still acts on the key.
        if (col == colSymbol && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                 key->key() == Qt::Key_Tab || key->key() == Qt::Key_Left))
            if (row >= 1 && row - 1 < int(FRows.size()))
                SetRowCurrency(row - 1);
    }
    // The wheel acts on the cell under the pointer, which need not be the selected one. Over the
    // header or another column it scrolls as usual.
    if (event->type() == QEvent::Wheel && watched == Grid) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint cell = Grid->MouseToCell(wheel->position().toPoint());
        if ((cell.x() == colPrice || cell.x() == colQuantity) && cell.y() >= 1) {
            StepCell(cell.x(), cell.y(), wheel->angleDelta().y() > 0 ? 1 : -1, false);
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// The direction flips before the sort; as the flag starts as true, the first click sorts in
// descending order. FRows itself is reordered and each row redrawn, which also renumbers REF.
void TTKX2ExternalPortfolioEditor::SortBySymbol() {
    editorSortAscending() = !editorSortAscending();
    const bool ascending = editorSortAscending();
    std::stable_sort(FRows.begin(), FRows.end(), [ascending](const TExternalDataRecord& a, const TExternalDataRecord& b) {
        const int c = a.Symbol.compare(b.Symbol, Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });
    for (int i = 0; i < int(FRows.size()); ++i)
        ShowRow(i);
}

// Saves in two passes: the first reads the prices and collects the problems, and the second
// writes. One unreadable price therefore stops the save before anything is written, and a single
// warning names each symbol concerned.
void TTKX2ExternalPortfolioEditor::btnConfirmClick() {
    if (FAccount.isEmpty())
        return;
    // Closes an open cell editor first, so that the last typed value is taken into the save.
    if (Grid->EditorMode())
        Grid->HideEditor(true);
    QString problems;
    // Prices are parsed from the cells into a separate list, so FRows is unchanged if the save is
    // refused.
    std::vector<double> prices(FRows.size(), 0);
    for (size_t i = 0; i < FRows.size(); ++i) {
        const QString text = Grid->Cells(colPrice, int(i) + 1);
        if (!EnteredPrice(FRows[i].Symbol, text, prices[i]))
            problems += u'\n' + FRows[i].Symbol + u':' +
                        QStringLiteral("Price \"%1\" contains illegal character! Please check it again!").arg(text);
    }
    if (!problems.isEmpty()) {
        warn(problems);
        return;
    }
    // Blocks a second save until LoadRows has shown the stored positions again.
    btnConfirm->setEnabled(false);
    TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance();
    if (!externals)
        return;
    QSet<QString> kept;
    for (size_t i = 0; i < FRows.size(); ++i) {
        FRows[i].Price = prices[i];
        if (FRows[i].Symbol.trimmed().isEmpty())
            continue;
        // Remembers the saved symbols for the removal below. Rows without a symbol are neither
        // saved nor remembered.
        kept.insert(FRows[i].Symbol);
        externals->SaveExternalPosition(FAccount, FRows[i].Symbol, FRows[i].Quantity, FRows[i].Price);
    }
    if (TPortfolioClass* portfolio = externals->GetPortfolio(FAccount))
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            const TPositionDataClass* p = portfolio->Positions.At(i);
            // A stored position whose symbol is no longer in a row is removed. If a row was
            // changed from symbol A to B, B was saved above and A goes here. Positions with no
            // external quantity and no positive external price have nothing to remove.
            if (p && (p->ExtQty != 0 || p->ExtPrice > 0) && !kept.contains(p->Symbol))
                externals->RemoveExternalPosition(FAccount, p->Symbol);
        }
    externals->AddPortfolio(FAccount);
}

// Edits live in FRows until they are saved, so closing the frame is enough to drop them.
void TTKX2ExternalPortfolioEditor::btnCancelClick() {
    Close();
}
