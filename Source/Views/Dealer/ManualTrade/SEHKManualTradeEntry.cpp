/*
 * Lets a dealer key in, book or amend an SEHK manual trade and hands the result to callbacks. The
 * fields are the working state: ClearEntry resets them, LoadBooking and LoadRouteOrder reset and
 * then fill them, and BuildOrder reads them back into a new order. bSubmitClick sends a routed
 * order if one is held, otherwise a single order or a linked buy and sell pair. m_bookingRef and
 * m_routed record which kind of work is loaded, and ClearEntry drops both. Enabled states depend
 * on trade type and the cross box, so code that changes those must run TradeTypeChanged or
 * SyncBrokerField afterwards.
 */
#include "SEHKManualTradeEntry.h"
#include "EntryRefusal.h"
#include "rtLanguageModule.h"

#include "Account.h"
#include "AccountModel.h"
#include "ErrorStr.h"
#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "RecordServices.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <unistd.h>

namespace {

// Stays below 2147483647, the largest value of a 32-bit int.
constexpr double kMaxQuantity = 2100000000.0;

QString sessionUser() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID() : QString();
}

QString opFlag() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->OperatorText : QString();
}

// Keeps at most one "name=value" entry per name, matching the name without regard to case. An
// empty value only removes: with "SACCT=1" in the list, setting SACCT to "2" leaves "SACCT=2", and
// setting it to nothing leaves no entry. The loop runs backwards so that a removal does not shift
// items still to be visited.
void setExtra(QStringList& items, const QString& name, const QString& value) {
    const QString prefix = name + u'=';
    for (int i = items.size() - 1; i >= 0; --i)
        if (items[i].startsWith(prefix, Qt::CaseInsensitive))
            items.removeAt(i);
    if (!value.isEmpty())
        items << prefix + value;
}

// Whole shares, capped where the exchange's quantity field ends.
double cappedQuantity(double qty) {
    const double whole = std::trunc(qty);
    // The finite test comes first because a comparison with NaN is false and would let it through
    // to the conversion to an integer. 1234.9 becomes 1234, 3000000000 becomes the cap and -5
    // becomes 0.
    if (!std::isfinite(whole) || whole > kMaxQuantity)
        return kMaxQuantity;
    return whole < 0 ? 0 : whole;
}

QString quantityText(double qty) { return QString::number(qint64(cappedQuantity(qty))); }

// Zero becomes an empty text, so an unpriced order shows a blank field. Other prices get three
// decimals and lose their trailing zeros: 12.5 goes through "12.500" to "12.5", and 100 through
// "100.000" to "100". The fixed decimals matter, since without the point the pattern would strip
// the zeros of 100 itself.
QString priceText(double price) { return price == 0 ? QString() : QString::number(price, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

}  // namespace

// --- selectors ---

TManualValueSelect::TManualValueSelect(QWidget* owner) : Fennick::TColorCombobox(owner) {
    setEditable(false);
}

namespace {
// The standard user role holds the item's number; this one holds its untranslated text.
constexpr int kEnglishRole = Qt::UserRole + 1;
}

// Each item carries three things: the translated caption, the number used in orders, and the
// English text used in saved layouts. noChoiceValue is what Value returns while nothing is
// selected.
void TManualValueSelect::setItems(const QList<QPair<QString, int>>& items, int noChoiceValue) {
    clear();
    for (const auto& [text, value] : items) {
        addItem(rt::moduleText(text), value);
        setItemData(count() - 1, text, kEnglishRole);
    }
    m_noChoice = noChoiceValue;
    setCurrentIndex(0);
}

// Returns the English text, not the caption, so that a saved layout still matches after the
// display language changes.
QString TManualValueSelect::LayoutText() const {
    return currentIndex() < 0 ? QString() : currentData(kEnglishRole).toString();
}

bool TManualValueSelect::SetLayoutText(const QString& text) {
    // The English text is tried first and the displayed caption second. If neither matches, the
    // selection stays as it was and the caller gets false.
    int at = findData(text, kEnglishRole);
    if (at < 0)
        at = findText(text);
    if (at < 0)
        return false;
    setCurrentIndex(at);
    return true;
}

int TManualValueSelect::Value() const {
    return currentIndex() < 0 ? m_noChoice : currentData().toInt();
}

void TManualValueSelect::SetValue(int value) {
    // Finds the first item with this number, so items that share a number cannot be told apart
    // here. An unknown number selects the first item.
    const int at = findData(value);
    setCurrentIndex(at < 0 ? 0 : at);
}

TManualTradeTypeSelect::TManualTradeTypeSelect(QWidget* owner) : TManualValueSelect(owner) {
    LoadItems(false);
}

// Preopen and Late Trade share the number 3 and differ only by position. IsLateTrade and the table
// in SetValue therefore depend on the order of these lists, and adding or moving an item means
// changing them too.
void TManualTradeTypeSelect::LoadItems(bool restricted) {
    m_restricted = restricted;
    if (restricted)
        setItems({{QStringLiteral("Preopen"), 3}, {QStringLiteral("Late Trade"), 3}}, 3);
    else
        setItems({{QStringLiteral("Odd Lot"), 1},
                  {QStringLiteral("Manual"), 2},
                  {QStringLiteral("Preopen"), 3},
                  {QStringLiteral("Late Trade"), 3},
                  {QStringLiteral("Oversea"), 4}},
                 1);
}

bool TManualTradeTypeSelect::IsLateTrade() const {
    return currentIndex() == (m_restricted ? 1 : 3);
}

// Accepts 5 as a separate input for Late Trade, although Value then reports 3 for it. In the
// restricted list any other number selects Preopen.
void TManualTradeTypeSelect::SetValue(int value) {
    if (m_restricted) {
        setCurrentIndex(value == 5 ? 1 : 0);
        return;
    }
    // For example, 1 goes to position 0 (Odd Lot), 3 to position 2 (Preopen) and 5 to position 3
    // (Late Trade).
    static const int position[] = {1, 0, 1, 2, 4, 3};  // by value 0..5; others "Manual"
    setCurrentIndex(value >= 0 && value <= 5 ? position[value] : 1);
}

THedgeTypeSelect::THedgeTypeSelect(QWidget* owner) : TManualValueSelect(owner) {
    setItems({{QStringLiteral("Non Hedge"), 1},
              {QStringLiteral("Order Hedge"), 2},
              {QStringLiteral("Liquid Hedge"), 3}},
             1);
}

TShortSellTypeSelect::TShortSellTypeSelect(QWidget* owner) : TManualValueSelect(owner) {
    setItems({{QStringLiteral("Non Short Sell"), 0},
              {QStringLiteral("Short Sell"), 1},
              {QStringLiteral("MM Short Sell"), 2},
              {QStringLiteral("Cover Short Sell"), 3}},
             0);
}

TSettlementTypeSelect::TSettlementTypeSelect(QWidget* owner) : TManualValueSelect(owner) {
    setItems({{QStringLiteral("Normal"), 0}, {QStringLiteral("Isolate"), 10}, {QStringLiteral("Buy In"), 11}}, 0);
}

TManualPrincipalSelect::TManualPrincipalSelect(QWidget* owner) : TManualValueSelect(owner) {
    setItems({{QStringLiteral("Not Specify"), 0}, {QStringLiteral("Client"), 11}, {QStringLiteral("House"), 12}}, 0);
}

// --- entry ---

TKx2SEHKManualTradeEntryFrm::TKx2SEHKManualTradeEntryFrm(QWidget* owner) : QFrame(owner) {
    setObjectName(QStringLiteral("aSEHKManuTrdView"));
    build();
    SyncSymbol = IsSwitchOn(TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("SyncSymbol")));
    // Runs after build because it touches nearly every control, and it puts them in the same state
    // as a press on Clear.
    ClearEntry();
}

// Defined here, where TzubOrder is a complete type, because destroying m_routed deletes one.
TKx2SEHKManualTradeEntryFrm::~TKx2SEHKManualTradeEntryFrm() = default;

void TKx2SEHKManualTradeEntryFrm::build() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    int row = 0;
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        return e;
    };
    // Puts a label and its control on the current row and moves on. It captures row by reference,
    // so the rows added by hand in between share the same counter and the order of calls sets the
    // order on screen.
    auto place = [&](QLabel* l, QWidget* w) {
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };

    lAccount = label("lAccount", QStringLiteral("Account"));
    eAccount = edit("eAccount", 20);
    place(lAccount, eAccount);
    FAccountName = label("FAccountName", QString());
    grid->addWidget(FAccountName, row++, 0, 1, 2);
    // The entry controls every ticket uses: the symbol edit gives a stock code its leading
    // zeros ("5" is 00005), the quantity reads "1,000" as 1000, and neither takes a key or a
    // paste it cannot read.
    eSymbol = new TSymbolHistoryEdit(this);
    eSymbol->setObjectName(QStringLiteral("eSymbol"));
    if (QLineEdit* line = eSymbol->lineEdit())
        line->setMaxLength(20);
    place(label("lSymbol", QStringLiteral("Symbol")), eSymbol);
    ePrice = new TPriceEntryEdit(this);
    ePrice->setObjectName(QStringLiteral("ePrice"));
    ePrice->setMaxLength(11);
    ePrice->SetButtonVisible(false);
    ePrice->setText(QString());
    place(label("lPrice", QStringLiteral("Price")), ePrice);
    eQuantity = new TQuantityEdit(this);
    eQuantity->setObjectName(QStringLiteral("eQuantity"));
    eQuantity->setMaxLength(11);
    eQuantity->SetButtonVisible(false);
    eQuantity->SetLotSize(1);
    eQuantity->setText(QString());
    place(label("lQuantity", QStringLiteral("Quantity")), eQuantity);
    lBroker = label("lBroker", QStringLiteral("Broker No."));
    eCounterBroker = edit("eCounterBroker", 20);
    place(lBroker, eCounterBroker);
    eType = new TManualTradeTypeSelect(this);
    eType->setObjectName(QStringLiteral("eType"));
    place(label("lType", QStringLiteral("Trade Type")), eType);
    eShortSell = new TShortSellTypeSelect(this);
    eShortSell->setObjectName(QStringLiteral("eShortSell"));
    place(label("lShortSell", QStringLiteral("Short Sell")), eShortSell);
    lHedge = label("lHedge", QStringLiteral("Hedge"));
    eHedge = new THedgeTypeSelect(this);
    eHedge->setObjectName(QStringLiteral("eHedge"));
    place(lHedge, eHedge);
    lHedge->hide();
    eHedge->hide();
    ePrincipal = new TManualPrincipalSelect(this);
    ePrincipal->setObjectName(QStringLiteral("ePrincipal"));
    place(label("lPrincipal", QStringLiteral("Principal")), ePrincipal);
    eSettlement = new TSettlementTypeSelect(this);
    eSettlement->setObjectName(QStringLiteral("eSettlement"));
    place(label("lSettlement", QStringLiteral("Settlement")), eSettlement);
    eTradeNum = edit("eTradeNum", 20);
    eTradeNum->setEnabled(false);
    place(label("lTradeNum", QStringLiteral("Trade No.")), eTradeNum);

    auto* checks = new QHBoxLayout;
    cbChecking = new QCheckBox(QStringLiteral("By Pass Check"), this);
    cbChecking->setObjectName(QStringLiteral("cbChecking"));
    cbChecking->setChecked(true);
    lblCrossTrade = label("lblCrossTrade", QStringLiteral("Cross"));
    chkCrossTrade = new QCheckBox(this);
    chkCrossTrade->setObjectName(QStringLiteral("chkCrossTrade"));
    checks->addWidget(cbChecking);
    checks->addStretch();
    checks->addWidget(lblCrossTrade);
    checks->addWidget(chkCrossTrade);
    grid->addLayout(checks, row++, 0, 1, 2);

    lBuySellSide = label("lBuySellSide", QString());
    QFont bold = lBuySellSide->font();
    bold.setBold(true);
    lBuySellSide->setFont(bold);
    grid->addWidget(lBuySellSide, row++, 0, 1, 2);

    pAccountBuy = new QWidget(this);
    pAccountBuy->setObjectName(QStringLiteral("pAccountBuy"));
    auto* buy = new QGridLayout(pAccountBuy);
    buy->setContentsMargins(0, 0, 0, 0);
    buy->addWidget(new QLabel(QStringLiteral("Buy Account"), pAccountBuy), 0, 0);
    eAccountBuy = new QLineEdit(pAccountBuy);
    eAccountBuy->setObjectName(QStringLiteral("eAccountBuy"));
    buy->addWidget(eAccountBuy, 0, 1);
    FAccountNameBuy = new QLabel(pAccountBuy);
    FAccountNameBuy->setObjectName(QStringLiteral("FAccountNameBuy"));
    buy->addWidget(FAccountNameBuy, 1, 0, 1, 2);
    // The panel stays out of use until chkCrossTradeClick shows it; its visibility later tells
    // bSubmitClick whether a second account is wanted.
    grid->addWidget(pAccountBuy, row++, 0, 1, 2);
    pAccountBuy->hide();
    pAccountBuy->setEnabled(false);

    pOrderSide = new QWidget(this);
    pOrderSide->setObjectName(QStringLiteral("pOrderSide"));
    auto* side = new QGridLayout(pOrderSide);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(new QLabel(QStringLiteral("Side"), pOrderSide), 0, 0);
    cmbOrderSide = new Fennick::TColorCombobox(pOrderSide);
    cmbOrderSide->setObjectName(QStringLiteral("cmbOrderSide"));
    // The positions double as side codes, 0 for buy and 1 for sell: bSubmitClick copies the index
    // straight into the order, so the two must not be swapped.
    cmbOrderSide->addItems(
        {rt::moduleText(QStringLiteral("BUY")), rt::moduleText(QStringLiteral("SELL"))});
    side->addWidget(cmbOrderSide, 0, 1);
    grid->addWidget(pOrderSide, row++, 0, 1, 2);
    pOrderSide->hide();
    pOrderSide->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    bSubmit = new QPushButton(QStringLiteral("Submit"), this);
    bSubmit->setObjectName(QStringLiteral("bSubmit"));
    bClear = new QPushButton(QStringLiteral("Clear"), this);
    bClear->setObjectName(QStringLiteral("bClear"));
    buttons->addWidget(bSubmit);
    buttons->addWidget(bClear);
    grid->addLayout(buttons, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    connect(bSubmit, &QPushButton::clicked, this, [this] { bSubmitClick(); });
    connect(bClear, &QPushButton::clicked, this, [this] { bClearClick(); });
    // clicked and activated fire for the user's own actions, not for setChecked or
    // setCurrentIndex. Code that changes these controls has to call the handler itself, as
    // SetLayout and LoadBooking do.
    connect(chkCrossTrade, &QCheckBox::clicked, this, [this] { chkCrossTradeClick(); });
    connect(eType, &QComboBox::activated, this, [this] { TradeTypeChanged(); });
    // textChanged also fires for setText, so a broker number loaded from an order loses its
    // leading zeros like a typed one.
    connect(eCounterBroker, &QLineEdit::textChanged, this, [this] { eCounterBrokerEditChange(); });
    connect(eAccount, &QLineEdit::editingFinished, this, [this] { eAccountExit(); });
    eSymbol->EnterCommits = true;
    eSymbol->OnExit = [this](QObject*) { eSymbolExit(); };
    connect(eAccountBuy, &QLineEdit::textChanged, this, [this] { refreshName(eAccountBuy, FAccountNameBuy); });
}

// Removes all leading zeros: "0012" gives "12", while "000" gives an empty text, which submission
// then treats as a missing broker.
QString TKx2SEHKManualTradeEntryFrm::Trim_0(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == u'0')
        ++i;
    return text.mid(i);
}

// Joins the process id with day, hour, minute, second and millisecond. Process 4321 on the 7th at
// 09:05:03.012 gives "432107090503012".
QString TKx2SEHKManualTradeEntryFrm::NewCrossRef() {
    return QString::number(::getpid()) +
           QDateTime::currentDateTime().toString(QStringLiteral("ddhhmmsszzz"));
}

QString TKx2SEHKManualTradeEntryFrm::GetAccount() const { return eAccount->text().trimmed(); }

void TKx2SEHKManualTradeEntryFrm::SetAccount(const QString& text) {
    eAccount->setText(text.trimmed());
}

// The account edit and the two buttons are left out on purpose of use: a locked booking still
// needs an account, and must still be submitted or cleared.
void TKx2SEHKManualTradeEntryFrm::setFieldsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{ePrice, eQuantity, eTradeNum, cbChecking, eSymbol, eShortSell, eHedge,
                       eSettlement, ePrincipal, eCounterBroker, lBroker, pAccountBuy, pOrderSide,
                       lblCrossTrade, chkCrossTrade, eType})
        w->setEnabled(enabled);
}

// Returns the entry to a plain sell with type Manual. The account and its name are kept, so
// several trades can be entered for one account; LoadBooking clears them itself.
void TKx2SEHKManualTradeEntryFrm::ClearEntry() {
    m_bookingRef.clear();
    m_routed.reset();
    lBuySellSide->clear();
    eSymbol->setSymbol(QString());
    eCounterBroker->clear();
    ePrice->clear();
    eQuantity->clear();
    // Must come before TradeTypeChanged below, which does nothing while the restricted list is
    // loaded.
    eType->LoadItems(false);
    eType->SetValue(2);
    eSettlement->SetValue(0);
    eShortSell->SetValue(0);
    ePrincipal->SetValue(0);
    eTradeNum->clear();
    eAccountBuy->clear();
    FAccountNameBuy->clear();
    m_side = 1;
    cbChecking->setChecked(true);
    chkCrossTrade->setChecked(false);
    bSubmit->setText(QStringLiteral("Submit"));
    // Enables everything in one go, including the buy-account panel, so the exceptions have to
    // follow: the panel is disabled again below and TradeTypeChanged applies the rules of the
    // type.
    setFieldsEnabled(true);
    eAccount->setEnabled(true);
    lblCrossTrade->show();
    chkCrossTrade->show();
    pAccountBuy->hide();
    pAccountBuy->setEnabled(false);
    lAccount->setText(QStringLiteral("Account"));
    // No side is preselected, which makes the dealer choose one for an oversea trade; submission
    // refuses an index of -1.
    cmbOrderSide->setCurrentIndex(-1);
    TradeTypeChanged();
    paintSide();
}

// OnClear reports only this button. Resets made by loading or by a successful submission go
// through ClearEntry directly and stay silent.
void TKx2SEHKManualTradeEntryFrm::bClearClick() {
    ClearEntry();
    if (OnClear)
        OnClear();
}

void TKx2SEHKManualTradeEntryFrm::TradeTypeChanged() {
    // The restricted list is used for a type 3 booking, whose fields are locked. Going on would
    // enable the cross box and the broker field again when the dealer switches between its two
    // items.
    if (eType->Restricted())
        return;
    // An oversea trade takes its side from its own selector and has neither a cross nor a counter
    // broker.
    const bool oversea = eType->Value() == 4;
    if (oversea) {
        chkCrossTrade->setChecked(false);
        chkCrossTrade->setEnabled(false);
        pOrderSide->show();
        pOrderSide->setEnabled(true);
        pAccountBuy->hide();
        pAccountBuy->setEnabled(false);
        lAccount->setText(QStringLiteral("Account"));
    } else {
        chkCrossTrade->setEnabled(true);
        pOrderSide->hide();
    }
    // Reads the type and the cross box, so it has to follow the changes made to the box above.
    SyncBrokerField();
    // A late trade has passed the exchange already: its checks cannot be applied.
    if (eType->IsLateTrade()) {
        cbChecking->setChecked(true);
        cbChecking->setEnabled(false);
    } else {
        cbChecking->setEnabled(true);
    }
}

void TKx2SEHKManualTradeEntryFrm::SyncBrokerField() {
    const bool enabled = eType->Value() != 4 && !chkCrossTrade->isChecked();
    // The text is dropped only when the field goes from enabled to disabled. Repeated calls on a
    // disabled field leave its text alone.
    if (!enabled && eCounterBroker->isEnabled())
        eCounterBroker->clear();
    lBroker->setEnabled(enabled);
    eCounterBroker->setEnabled(enabled);
}

// Without AutoCrossTrade the box only switches the broker field off. With it, the main account
// becomes the selling one and the panel asks for the buyer's.
void TKx2SEHKManualTradeEntryFrm::chkCrossTradeClick() {
    SyncBrokerField();
    if (!AutoCrossTrade)
        return;
    const bool cross = chkCrossTrade->isChecked();
    pAccountBuy->setVisible(cross);
    pAccountBuy->setEnabled(cross);
    lAccount->setText(cross ? QStringLiteral("Sell Account") : QStringLiteral("Account"));
}

void TKx2SEHKManualTradeEntryFrm::eCounterBrokerEditChange() {
    const QString trimmed = Trim_0(eCounterBroker->text());
    // setText brings the signal back into this method; the second pass finds no leading zero and
    // ends there. The comparison is what stops the recursion.
    if (trimmed != eCounterBroker->text())
        eCounterBroker->setText(trimmed);
}

// 0 is buy and 1 is sell; any other value leaves both side and caption unchanged.
void TKx2SEHKManualTradeEntryFrm::SetSide(int side) {
    if (side != 0 && side != 1)
        return;
    m_side = side;
    lBuySellSide->setText(
        rt::moduleText(side == 0 ? QStringLiteral("BUY") : QStringLiteral("SELL")));
    paintSide();
}

void TKx2SEHKManualTradeEntryFrm::paintSide() {
    if (!m_coloured)
        return;
    // The buy colour needs the caption as well as the side. After ClearEntry the caption is empty,
    // so the normal background returns.
    TFrameKx2Base::applyWindowColor(this, m_side == 0 && !lBuySellSide->text().isEmpty()
                                              ? m_buyBack
                                              : m_back);
}

// Fills the entry from a booking order, which is only read during the call; a null order just
// clears. Account and name are left empty because the dealer has to say whom the trade is booked
// to.
void TKx2SEHKManualTradeEntryFrm::LoadBooking(const TzubOrder* order) {
    if (!order) {
        ClearEntry();
        return;
    }
    ClearEntry();
    // Set after ClearEntry, which would wipe it. It marks the entry as a booking until the next
    // clear.
    m_bookingRef = order->userRef;
    eAccount->clear();
    FAccountName->clear();
    eSymbol->setSymbol(order->symbol);
    ePrice->setText(priceText(order->price));
    eQuantity->setText(quantityText(order->qty));
    eTradeNum->setText(order->orderNo);
    eCounterBroker->setText(order->counterParty());
    eShortSell->SetValue(order->shortSell);
    ePrincipal->SetValue(order->origin);
    int type = 0;
    // Type and settlement come from the first trade of the first exchange order, not from the
    // booking itself. Without such a trade the type stays Manual and the settlement Normal.
    if (TElHashList* exches = order->exchOrderList(); exches && exches->Count() > 0) {
        auto* exch = static_cast<TexchOrder*>(exches->GetByIndex(0));
        if (exch && exch->tradeList() && exch->tradeList()->Count() > 0) {
            auto* trade = static_cast<TzubTrade*>(exch->tradeList()->GetByIndex(0));
            type = trade->tradeType;
            // Type 3 narrows the choice to Preopen and Late Trade. The list must be loaded before
            // SetValue, which picks a position according to the list in use.
            eType->LoadItems(type == 3);
            eType->SetValue(type);
            TradeTypeChanged();
            eSettlement->SetValue(trade->settleType);
        }
    }
    m_side = 1;
    SetSide(order->side);
    bSubmit->setText(QStringLiteral("Booking"));
    if (isVisible() && eAccount->isEnabled())
        eAccount->setFocus();
    // Comes last because TradeTypeChanged, called above, enables fields that a booking must keep
    // locked.
    LockForBooking(type == 3);
}

// Leaves the account open, and for a type 3 trade the type too, so the dealer can still pick
// Preopen or Late Trade.
void TKx2SEHKManualTradeEntryFrm::LockForBooking(bool preopen) {
    setFieldsEnabled(false);
    // A checked box would make BuildOrder send the booking without its counterparty.
    chkCrossTrade->setChecked(false);
    eType->setEnabled(preopen);
    eAccount->setEnabled(true);
}

void TKx2SEHKManualTradeEntryFrm::LoadRouteOrder(void*, const TzubOrder* order) {
    ClearEntry();
    if (!order)
        return;
    // The entry works on its own copy: the order list's record changes only when the
    // server reports the change.
    m_routed = std::make_unique<TzubOrder>();
    m_routed->assign(*order);
    eAccount->setText(order->account);
    eAccount->setEnabled(false);
    // Needed here because the account edit refreshes the name on editingFinished, which setText
    // does not emit.
    RefreshAccountName();
    eSymbol->setSymbol(order->symbol);
    eSymbol->setEnabled(false);
    ePrice->setText(priceText(order->price));
    eQuantity->setText(quantityText(order->qty));
    eQuantity->setEnabled(false);
    lblCrossTrade->hide();
    chkCrossTrade->hide();
}

// Zero, negative and non-finite prices all come back as 0, the value bSubmitClick reports as a
// missing price.
double TKx2SEHKManualTradeEntryFrm::priceValue() const {
    const double v = ePrice->GetValueWithoutWarn();
    return std::isfinite(v) && v > 0 ? v : 0;
}

int TKx2SEHKManualTradeEntryFrm::quantityValue() const {
    // -1 for a text that reads as no quantity (too many digits): refused, never capped.
    return eQuantity->Value();
}

// Makes a new order from the fields on every call and changes nothing in the entry, so the cross
// path can call it twice. Required fields are not checked here; bSubmitClick does that first.
std::unique_ptr<TzubOrder> TKx2SEHKManualTradeEntryFrm::BuildOrder() const {
    auto order = std::make_unique<TzubOrder>();
    order->exchange = QStringLiteral("SEHK");
    order->orderSource = opFlag();
    order->symbol = eSymbol->getsym().trimmed();
    order->account = GetAccount();
    order->price = priceValue();
    order->qty = quantityValue();
    order->shortSell = eShortSell->Value();
    order->origin = ePrincipal->Value();
    order->setCounterParty(chkCrossTrade->isChecked() ? QString() : eCounterBroker->text().trimmed());
    order->side = m_side;
    order->settleType = eSettlement->Value();
    order->tradeType = eType->Value();
    // ClearEntry leaves the side at 1, so this branch needs a buy set through SetSide, as
    // LoadBooking does.
    if (m_side == 0) {
        order->instruction = 0x60000;
        // A loaded booking names its trade: the trade-number field shows the exchange order,
        // and a reference built from it would tie the booking to nothing the server knows.
        order->userRef = m_bookingRef.isEmpty()
                             ? QStringLiteral("BK:") + eTradeNum->text().trimmed() + u'.'
                             : m_bookingRef;
    } else {
        order->instruction = 0xa0000;
    }
    // Preopen and Late Trade both give tradeType 3, so this bit is what tells them apart in the
    // order.
    if (eType->IsLateTrade())
        order->flags2 |= 0x40000;
    // Added after the side has set the base value, since those assignments would overwrite it:
    // 0x60000 becomes 0x60040 and 0xa0000 becomes 0xa0040.
    if (cbChecking->isChecked())
        order->instruction |= 0x40;
    return order;
}

void TKx2SEHKManualTradeEntryFrm::submitRouted() {
    if (eCounterBroker->text().trimmed().isEmpty() && eType->Value() != 4 && !chkCrossTrade->isChecked()) {
        KX2ShowMessage(QStringLiteral("Broker ID missing"));
        return;
    }
    TzubOrder* order = m_routed.get();
    order->price = priceValue();
    order->setCounterParty(chkCrossTrade->isChecked() ? QString() : eCounterBroker->text().trimmed());
    order->shortSell = eShortSell->Value();
    order->origin = ePrincipal->Value();
    order->settleType = eSettlement->Value();
    order->tradeType = eType->Value();
    // The routed order keeps its own side: the change carries none, and the confirmation
    // shows the side the order has.
    if (OnPlaceOrder && OnPlaceOrder(this, order))
        m_routed.reset();
}

// Works in stages: a held routed order goes its own way, then the fields are checked, then the
// orders are built and placed. Each failed check shows one message and returns with the entry as
// typed.
void TKx2SEHKManualTradeEntryFrm::bSubmitClick() {
    if (EntryRefusal::StopIfHeld(this))
        return;
    if (m_routed) {
        submitRouted();
        return;
    }
    const bool cross = chkCrossTrade->isChecked();
    // isVisibleTo asks whether the panel would show if this entry were shown, so the result does
    // not depend on the entry itself being on screen.
    const bool crossPair = cross && AutoCrossTrade && pAccountBuy->isVisibleTo(this);
    const char* missing = nullptr;
    // The first gap found is the one reported. With both account and price empty, the dealer sees
    // only the message about the account.
    if (GetAccount().isEmpty())
        missing = "Account missing";
    else if (eSymbol->currentText().trimmed().isEmpty())
        missing = "symbol missing";
    else if (priceValue() == 0)
        missing = "Price missing";
    else if (quantityValue() == 0)
        missing = "Quantity missing";
    else if (eCounterBroker->text().trimmed().isEmpty() && eType->Value() != 4 && !cross)
        missing = "Broker ID missing";
    else if (crossPair && eAccountBuy->text().trimmed().isEmpty())
        missing = "Buy order account missing";
    // Digits past what a quantity holds are no quantity: refused, never capped.
    if (!missing && quantityValue() < 0) {
        KX2ShowMessage(TErrorStr::getErrorString(6));
        return;
    }
    if (missing) {
        KX2ShowMessage(rt::moduleText(QString::fromLatin1(missing)));
        return;
    }
    std::unique_ptr<TzubOrder> order = BuildOrder();
    // With no handler connected the press counts as placed and simply clears the entry.
    bool placed = !OnPlaceOrder;
    if (OnPlaceOrder) {
        // One entry becomes two orders. The order already built is turned into the buy for the
        // second account, and a second call to BuildOrder supplies the sell with the same symbol,
        // price and quantity.
        if (crossPair) {
            const QString ref = NewCrossRef();
            const QString owner = sessionUser();
            TzubOrder* buyOrder = order.get();
            buyOrder->account = eAccountBuy->text().trimmed();
            buyOrder->side = 0;
            buyOrder->instruction = 0x60000;
            buyOrder->userRef.clear();
            std::unique_ptr<TzubOrder> sell = BuildOrder();
            sell->account = GetAccount();
            sell->side = 1;
            sell->instruction = 0x80020;
            for (TzubOrder* o : {buyOrder, sell.get()}) {
                // Both halves carry the same reference and owner, which ties them together.
                setExtra(o->extraAttrs, QStringLiteral("CrossRef"), ref);
                setExtra(o->extraAttrs, QStringLiteral("CrossOwner"), owner);
            }
            // Each half names the account on the other side: buying for A1 and selling for B2
            // gives the buy "SACCT=B2" and the sell "BACCT=A1".
            setExtra(buyOrder->extraAttrs, QStringLiteral("SACCT"), sell->account);
            setExtra(sell->extraAttrs, QStringLiteral("BACCT"), buyOrder->account);
            // Both halves go out in one call and share one result. Without a cross handler the
            // pair counts as refused and the entry is kept.
            placed = OnPlaceCrossOrders && OnPlaceCrossOrders(this, buyOrder, sell.get());
        } else {
            if (eType->Value() == 4) {
                // An oversea trade's side comes from the selector, where 0 is BUY and 1 is SELL.
                // Nothing has been sent yet, so returning here leaves the entry ready for a
                // choice.
                const int at = cmbOrderSide->currentIndex();
                if (at < 0) {
                    KX2ShowMessage(TErrorStr::getErrorString(10));
                    return;
                }
                order->side = at;
            }
            if (m_side == 0)
                order->flags2 |= 0x20000;
            placed = OnPlaceOrder(this, order.get());
            // Reports a loaded booking only after it was accepted, and before ClearEntry wipes
            // m_bookingRef. The reference is set again first, so the listener can match the trade
            // whatever placing did to the order.
            if (placed && OnBookingPlaced && !m_bookingRef.isEmpty()) {
                order->userRef = m_bookingRef;
                OnBookingPlaced(order.get());
            }
        }
    }
    // A refused order keeps what the dealer typed, so it can be corrected and sent again.
    if (placed)
        ClearEntry();
}

void TKx2SEHKManualTradeEntryFrm::refreshName(QLineEdit* edit, QLabel* label) {
    const QString id = edit->text().trimmed();
    if (id.isEmpty()) {
        label->clear();
        return;
    }
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model ? model->GetAccount(id) : nullptr;
    if (!account)
        return;
    // The display name wins; otherwise first and last name are joined, and trimming removes the
    // blank left when one is empty. The label then reads like "Demo Client [1001]".
    QString name = account->DisplayAcctName;
    if (name.isEmpty())
        name = (account->FirstName + u' ' + account->LastName).trimmed();
    label->setText(QStringLiteral("%1 [%2]").arg(name, account->UserID));
}

void TKx2SEHKManualTradeEntryFrm::RefreshAccountName() { refreshName(eAccount, FAccountName); }

void TKx2SEHKManualTradeEntryFrm::eAccountExit() {
    const QString id = GetAccount();
    // An empty account or a lone "." is not published, so the shared selection keeps its previous
    // account.
    if (id.isEmpty() || id == QLatin1String("."))
        return;
    RefreshAccountName();
    TGlobalSelection::GetInstance().setValue(10, id);
}

void TKx2SEHKManualTradeEntryFrm::eSymbolExit() {
    RefreshAccountName();
    const QString symbol = eSymbol->getsym().trimmed();
    if (symbol.isEmpty())
        return;
    // The symbol is published under two keys, while the account uses key 10.
    TGlobalSelection::GetInstance().setValue(0, symbol);
    TGlobalSelection::GetInstance().setValue(4006, symbol);
}

void TKx2SEHKManualTradeEntryFrm::ApplyColors(const TFrameKx2Base& base) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    m_back = base.BackColor;
    m_buyBack = store.GetColorValue(scheme, QStringLiteral("coBuyColorBground"));
    m_sellBack = store.GetColorValue(scheme, QStringLiteral("coSellColorBground"));
    // An empty scheme name turns colouring off, and paintSide then leaves the background alone.
    // The flag is set before paintSide runs, because that method tests it.
    m_coloured = !scheme.isEmpty();
    if (!m_coloured)
        return;
    for (QLabel* l : findChildren<QLabel*>())
        TFrameKx2Base::applyFontColor(l, base.LabelFontColor);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        TFrameKx2Base::applyFontColor(c, base.LabelFontColor);
    paintSide();
}

// Writes one "name=value" line for each field that has a value. Empty fields and unchecked boxes
// are left out, so SetLayout has to cope with missing names.
QString TKx2SEHKManualTradeEntryFrm::GetLayout() const {
    QStringList lines;
    auto put = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            lines << QString::fromLatin1(name) + u'=' + value;
    };
    put("eAccount", eAccount->text());
    put("eSymbol", eSymbol->currentText());
    put("ePrice", ePrice->text());
    put("eQuantity", eQuantity->text());
    put("eCounterBroker", eCounterBroker->text());
    // Saved as text because the number 3 could not tell Preopen from Late Trade.
    put("eType", eType->LayoutText());
    put("eShortSell", eShortSell->LayoutText());
    put("eSettlement", eSettlement->LayoutText());
    put("ePrincipal", ePrincipal->LayoutText());
    put("cbChecking", cbChecking->isChecked() ? QStringLiteral("1") : QString());
    put("chkCrossTrade", chkCrossTrade->isChecked() ? QStringLiteral("1") : QString());
    return lines.join(u'\n');
}

void TKx2SEHKManualTradeEntryFrm::SetLayout(const QString& text) {
    QMap<QString, QString> values;
    for (const QString& line : text.split(u'\n')) {
        // Splits at the first "=", so a value may contain more of them. A line without "=" or
        // without a name before it is skipped.
        const int eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    if (values.contains(QStringLiteral("eAccount"))) {
        TAccountModel* model = TAccountModel::GetInstance();
        const QString id = values.value(QStringLiteral("eAccount"));
        // An account is restored only if the model knows it; otherwise the field keeps its present
        // text.
        if (model && model->GetAccount(id))
            eAccount->setText(id);
    }
    if (values.contains(QStringLiteral("eSymbol")))
        eSymbol->setSymbol(values.value(QStringLiteral("eSymbol")));
    for (auto [name, edit] : {std::pair<const char*, QLineEdit*>{"ePrice", ePrice}, {"eQuantity", eQuantity}, {"eCounterBroker", eCounterBroker}})
        if (values.contains(QString::fromLatin1(name)))
            edit->setText(values.value(QString::fromLatin1(name)));
    // A missing or unknown text makes SetLayoutText return false and leaves that selector as it
    // is.
    for (auto [name, box] : {std::pair<const char*, TManualValueSelect*>{"eType", eType}, {"eShortSell", eShortSell}, {"eSettlement", eSettlement}, {"ePrincipal", ePrincipal}})
        box->SetLayoutText(values.value(QString::fromLatin1(name)));
    // Restoring the type by code does not emit activated, so its rules are applied here. This
    // comes before the boxes, because the rules may change them.
    TradeTypeChanged();
    if (values.value(QStringLiteral("cbChecking")) == QLatin1String("1"))
        cbChecking->setChecked(true);
    if (values.value(QStringLiteral("chkCrossTrade")) == QLatin1String("1")) {
        chkCrossTrade->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand to update the broker
        // field and, with AutoCrossTrade, to show the buy account.
        chkCrossTradeClick();
    }
}
