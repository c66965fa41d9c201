// The stock ticket's order options: which of them a user sees, how ticking one changes the
// others, and the flags, validity and texts they put into the built order.
#include "Kx2OrderEntryView.h"

#include "EntrySettings.h"
#include "FennickSet.h"
#include "Kx2ApplicationProfile.h"
#include "MarketViewSupport.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"

#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cmath>
#include <functional>

namespace {

bool shown(const QWidget* w) {
    return OrderEntryShared::Shown(w);
}

void untick(QCheckBox* box) {
    OrderEntryShared::Untick(box);
}

QDate today() {
    return rt::Clock::now().date();
}

// The values are the item positions of cbStopOption, so they must match the order in which
// buildOptions adds the captions. An index of -1 means that no trigger is chosen.
enum StopTrigger { StopLoss = 0, UpTrigger = 1, DownTrigger = 2, AutoTrigger = 3 };

}  // namespace

void TKx2OrderEntryFrm::buildOptions() {
    using namespace Fennick;
    auto* group = new TColorGroupBox(this);
    group->setObjectName(QStringLiteral("gpOptions"));
    group->setTitle(MarketViewSupport::caption("Order Options"));
    gpOptions = group;
    auto box = [group](const char* caption, const char* name) {
        auto* b = new TColorCheckBox(group);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(MarketViewSupport::caption(caption));
        return b;
    };
    cInActive = box("Inactive", "cInActive");
    cAO = box("AO", "cAO");
    cALO = box("ALO", "cALO");
    cBestPrice = box("Best Price", "cBestPrice");
    cFAK = box("FAK", "cFAK");
    cFOK = box("FOK", "cFOK");
    cODDLOT = box("Odd", "cODDLOT");
    cStoreOrder = box("Store", "cStoreOrder");
    cShortSell = box("Short Sell", "cShortSell");
    cAHFT = box("T+1", "cAHFT");
    cbFL = box("FL", "cbFL");
    cOption = box("Lock", "cOption");
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    TColorCheckBox* boxes[] = {cInActive, cAO,        cALO,  cBestPrice, cFAK,   cFOK,
                               cODDLOT,   cStoreOrder, cShortSell, cAHFT, cbFL, cOption};
    // Four boxes fill a row: cODDLOT at position 6 goes to row 1, column 2.
    for (int i = 0; i < int(std::size(boxes)); ++i)
        grid->addWidget(boxes[i], i / 4, i % 4);
    // Boxes missing from this table change no other option when clicked. Store is missing too, but
    // has its own connection below because it also closes the trading session.
    const struct {
        TColorCheckBox* box;
        void (TKx2OrderEntryFrm::*handler)();
    } clicks[] = {{cAO, &TKx2OrderEntryFrm::cAOClick},
                  {cALO, &TKx2OrderEntryFrm::cALOClick},
                  {cBestPrice, &TKx2OrderEntryFrm::cBestPriceClick},
                  {cFAK, &TKx2OrderEntryFrm::cFAKClick},
                  {cFOK, &TKx2OrderEntryFrm::cFOKClick},
                  {cODDLOT, &TKx2OrderEntryFrm::cOddLotClick},
                  {cShortSell, &TKx2OrderEntryFrm::cShortSellClick},
                  {cOption, &TKx2OrderEntryFrm::cOptionClick}};
    // The handler is copied into the lambda, since c refers to the loop's entry and is gone by the
    // time of a click. As clicked is not sent for setChecked, code that ticks a box has to call
    // the handler itself.
    for (const auto& c : clicks)
        QObject::connect(c.box, &QCheckBox::clicked, this, [this, h = c.handler] { (this->*h)(); });
    QObject::connect(cStoreOrder, &QCheckBox::clicked, this,
                     [this] {
                         UpdateTradingSessionAvailability();
                         StoreChecked = cStoreOrder->isChecked();
                     });

    StopGroup = new QWidget(group);
    StopGroup->setObjectName(QStringLiteral("StopGroup"));
    cFixedStopPrice = new TColorCheckBox(StopGroup);
    cFixedStopPrice->setObjectName(QStringLiteral("cFixedStopPrice"));
    cFixedStopPrice->setText(MarketViewSupport::caption("Stop Price"));
    eStopPrice = new TPriceEntryEdit(StopGroup);
    eStopPrice->setObjectName(QStringLiteral("eStopPrice"));
    eStopPrice->SetButtonVisible(true);
    eStopPrice->setEnabled(false);
    cbStopOption = new QComboBox(StopGroup);
    cbStopOption->setObjectName(QStringLiteral("cbStopOption"));
    for (const char* t : {"Stop Loss", "Up Trigger", "Down Trigger", "Auto Trigger"})
        cbStopOption->addItem(MarketViewSupport::caption(t));
    cbStopOption->setCurrentIndex(-1);
    cbStopOption->setEnabled(false);
    QObject::connect(cFixedStopPrice, &QCheckBox::clicked, this,
                     [this] { cFixedStopPriceClick(); });
    auto* stopRow = new QHBoxLayout(StopGroup);
    stopRow->setContentsMargins(0, 0, 0, 0);
    stopRow->addWidget(cFixedStopPrice);
    stopRow->addWidget(eStopPrice, 1);
    stopRow->addWidget(cbStopOption);

    eGoodTillCacelSelect = new QComboBox(group);
    eGoodTillCacelSelect->setObjectName(QStringLiteral("eGoodTillCacelSelect"));
    // activated is sent for the user's choice only. Code that sets the index, such as clearOptions
    // and copyValidity, therefore calls eGoodTillCacelSelectOnChange afterwards.
    QObject::connect(eGoodTillCacelSelect, qOverload<int>(&QComboBox::activated), this,
                     [this] { eGoodTillCacelSelectOnChange(); });
    DatePicker = new QDateEdit(group);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DatePicker->setCalendarPopup(true);
    // The date is set before dateChanged is connected, so building the ticket does not start
    // DatePickerChange.
    DatePicker->setDate(today());
    DatePicker->hide();
    // Typed digits count when the date is complete, not one by one.
    DatePicker->setKeyboardTracking(false);
    QObject::connect(DatePicker, &QDateEdit::dateChanged, this, [this] { DatePickerChange(); });
    QObject::connect(DatePicker, &QDateEdit::editingFinished, this, [this] { DatePickerExit(); });
    cmbIOWSLevel = new QComboBox(group);
    cmbIOWSLevel->setObjectName(QStringLiteral("cmbIOWSLevel"));
    cmbIOWSLevel->hide();
    auto* validityRow = new QHBoxLayout;
    validityRow->addWidget(eGoodTillCacelSelect);
    validityRow->addWidget(DatePicker);
    validityRow->addWidget(cmbIOWSLevel);
    validityRow->addStretch(1);

    auto* column = new QVBoxLayout(group);
    column->addLayout(grid);
    column->addWidget(StopGroup);
    column->addLayout(validityRow);
    buildIdentityRows(group, column);
}

// These are the boxes that the lock, Clear and the good-till filter treat alike. cOption is left
// out because locking would otherwise disable the box that unlocks; cFixedStopPrice is handled
// separately because its price and trigger fields must follow it.
std::vector<Fennick::TColorCheckBox*> TKx2OrderEntryFrm::optionBoxes() const {
    return {cInActive, cAO,        cALO,  cBestPrice, cFAK, cFOK,
            cODDLOT,   cStoreOrder, cShortSell, cAHFT,    cbFL};
}

// This is false until the ticket is really on screen, and the click handlers that ask it then skip
// most of their side effects. Code that sets up a ticket in the background has to set the price
// state itself.
bool TKx2OrderEntryFrm::showing() const {
    return isVisible();
}

// Visibility carries the right for the rest of the class: SetLayoutData and copyOptions do not
// tick a hidden box. This must therefore run before a desktop is loaded or an order is copied.
void TKx2OrderEntryFrm::ApplyOptionEntitlements() {
    using MarketViewSupport::entitled;
    const bool stop = entitled(QStringLiteral("OEStopL"));
    cFixedStopPrice->setVisible(stop);
    StopGroup->setVisible(stop);
    cStoreOrder->setVisible(TKx2ApplicationProfile::GetInstance().Mode == 0 &&
                            entitled(QStringLiteral("ORDStore")));
    cBestPrice->setVisible(entitled(QStringLiteral("ORDBestPrice")));
    cAO->setVisible(entitled(QStringLiteral("OEAO")));
    cALO->setVisible(entitled(QStringLiteral("OEALO")));
    cFOK->setVisible(entitled(QStringLiteral("OEFOK")));
    cFAK->setVisible(entitled(QStringLiteral("OEFAK")));
    cODDLOT->setVisible(entitled(QStringLiteral("OEOddLot")));
    cShortSell->setVisible(entitled(QStringLiteral("OEShortS")));
    cAHFT->setVisible(false);
    const bool fl = entitled(QStringLiteral("OEForceLiquidation"));
    cbFL->setVisible(fl);
    cbFL->setEnabled(fl);
    // Internet and mobile connections have no inactive orders.
    const QString connection = EntrySettings::clientApp(QStringLiteral("ConnectionMode"));
    cInActive->setVisible(!(connection.startsWith(u'I', Qt::CaseInsensitive) ||
                            connection.startsWith(u'M', Qt::CaseInsensitive)));
    cOption->setVisible(true);
    DisableStopLimitValidate = EntrySettings::clientAppOn(QStringLiteral("diableStopLimitValidate"));
    GTDOrderFilterOption = EntrySettings::clientAppOn(QStringLiteral("GTDOrderFilterOption"));
    // One good-till or auction right is enough to build the list. Without such a right it would
    // offer nothing but Day Order, so it is hidden.
    bool validity = false;
    for (const char* code :
         {"OEGoodtillWeek", "OEGoodtillDate", "OEGoodtillCancel", "OEMarketOnClose", "OEIOWS"})
        validity = validity || entitled(QString::fromLatin1(code));
    BuildValidityList(validity);
}

// ValidityKeys holds the key for each item of the list at the same index, whatever the captions
// say. With rights to GTDate and MOC only, the keys are DayOrder, GTDate, MOC, and index 2 means
// MOC.
void TKx2OrderEntryFrm::BuildValidityList(bool on) {
    if (!on) {
        // Items from an earlier build stay in the hidden list, which is why
        // UpdateTradingSessionAvailability and applyOptions ask whether it is shown before they
        // use the selection.
        eGoodTillCacelSelect->hide();
        eGoodTillCacelSelect->setEnabled(false);
        DatePicker->hide();
        DatePicker->setEnabled(false);
        cmbIOWSLevel->hide();
        return;
    }
    eGoodTillCacelSelect->clear();
    ValidityKeys.clear();
    const struct {
        const char *caption, *key, *entitlement;
    } items[] = {{"Day Order", "DayOrder", nullptr},
                 {"GTWeek", "GTWeek", "OEGoodtillWeek"},
                 {"GTDate", "GTDate", "OEGoodtillDate"},
                 {"GTCancel", "GTCancel", "OEGoodtillCancel"},
                 {"MOC", "MOC", "OEMarketOnClose"},
                 {"IOWS", "IOWS", "OEIOWS"}};
    for (const auto& item : items) {
        // Day Order has no entitlement and is never skipped, so it is built as index 0, the
        // position clearOptions goes back to.
        if (item.entitlement && !MarketViewSupport::entitled(QString::fromLatin1(item.entitlement)))
            continue;
        eGoodTillCacelSelect->addItem(MarketViewSupport::caption(item.caption));
        ValidityKeys << QString::fromLatin1(item.key);
    }
    if (ValidityKeys.contains(QLatin1String("IOWS"))) {
        cmbIOWSLevel->clear();
        // Level n sits at index n - 1; applyOptions adds the 1 again and copyValidity takes it
        // off.
        for (int level = 1; level <= 9; ++level)
            cmbIOWSLevel->addItem(MarketViewSupport::caption("Level %s").replace(
                QLatin1String("%s"), QString::number(level)));
        cmbIOWSLevel->setCurrentIndex(0);
    }
    eGoodTillCacelSelect->setEnabled(true);
    eGoodTillCacelSelect->show();
    eGoodTillCacelSelect->setCurrentIndex(0);
}

// Key and item are removed at the same index to keep the two lists in step. False means the entry
// was not offered in the first place.
bool TKx2OrderEntryFrm::RemoveValidityItem(const QString& key) {
    const int at = ValidityKeys.indexOf(key);
    if (at < 0)
        return false;
    ValidityKeys.removeAt(at);
    eGoodTillCacelSelect->removeItem(at);
    return true;
}

QString TKx2OrderEntryFrm::SelectedValidity() const {
    const int at = eGoodTillCacelSelect->currentIndex();
    // No selection gives an empty key, which matches none of the validities tested by the callers.
    return at >= 0 && at < ValidityKeys.size() ? ValidityKeys.at(at) : QString();
}

void TKx2OrderEntryFrm::eGoodTillCacelSelectOnChange() {
    if (eGoodTillCacelSelect->count() == 0)
        return;
    // The session is settled first because a validity other than DayOrder has to untick it.
    UpdateTradingSessionAvailability();
    const QString key = SelectedValidity();
    // A week order shows the coming Friday for information, with the picker disabled; a date order
    // starts at today and can be changed.
    if (key == QLatin1String("GTWeek")) {
        SetExpiryDate(OrderEntryShared::ComingFriday(today()));
        DatePicker->setEnabled(false);
        DatePicker->show();
    } else if (key == QLatin1String("GTDate")) {
        SetExpiryDate(today());
        DatePicker->setEnabled(true);
        DatePicker->show();
    } else {
        DatePicker->hide();
    }
    cmbIOWSLevel->setVisible(key == QLatin1String("IOWS"));
    if (shown(eGoodTillCacelSelect) &&
        (key == QLatin1String("MOC") || key == QLatin1String("IOWS"))) {
        // Auction orders take the closing price: no price of their own.
        ePrice->SetValue(0);
        untick(cFixedPrice);
        cFixedPrice->setEnabled(false);
        ePrice->setEnabled(false);
        // MOC and IOWS end here, since the code below would hand the price back.
        ApplyGTDOptionFilter();
        return;
    }
    // A disabled cFixedPrice is the sign that the price had been taken away, for example by MOC.
    // It comes back for the new validity unless AO is ticked; with ALO ticked the price state is
    // left to ALO's own handling.
    if (!cFixedPrice->isEnabled() && !cAO->isChecked() && !cALO->isChecked()) {
        untick(cFixedPrice);
        cFixedPrice->setEnabled(true);
        ePrice->setEnabled(true);
    }
    ApplyGTDOptionFilter();
}

void TKx2OrderEntryFrm::SetExpiryDate(const QDate& date) {
    // Without the blocker, setDate would run DatePickerChange, which calls this method in turn. It
    // also means that a date set from code is not clamped to the limit.
    const QSignalBlocker quiet(DatePicker);
    DatePicker->setDate(date);
}

void TKx2OrderEntryFrm::DatePickerExit() {
    DatePickerChange();
}

void TKx2OrderEntryFrm::DatePickerChange() {
    // The limit is 30 when the preference is empty, and is set back to 30 when its text is not a
    // number.
    int limit = 30;
    const QString text = EntrySettings::preference(QStringLiteral("GTDDateAmountLimit")).trimmed();
    if (!text.isEmpty() && !rt::TryStrToInt(text, limit))
        limit = 30;
    const QDate clamped = OrderEntryShared::ClampGoodTillDate(DatePicker->date(), today(), limit);
    if (clamped != DatePicker->date())
        SetExpiryDate(clamped);
}

void TKx2OrderEntryFrm::ApplyGTDOptionFilter() {
    // The filter leaves a locked ticket alone, and it needs an item because the rule for stop
    // orders depends on the exchange.
    if (!GTDOrderFilterOption || !shown(eGoodTillCacelSelect) || cOption->isChecked() || !m_item)
        return;
    const QString key = SelectedValidity();
    const bool goodTill = key == QLatin1String("GTWeek") || key == QLatin1String("GTDate") ||
                          key == QLatin1String("GTCancel");
    if (goodTill) {
        for (Fennick::TColorCheckBox* b : optionBoxes()) {
            // The boxes are unticked as well as disabled, because applyOptions reads the ticks
            // without asking whether a box is enabled.
            untick(b);
            b->setEnabled(false);
        }
        const QString exchange = m_item->getValue(20);
        // A good-till order can keep its stop on SEHK and HKFE. With "US" in value 20, for
        // example, the stop box is unticked and disabled.
        const bool stop = exchange == QLatin1String("SEHK") || exchange == QLatin1String("HKFE");
        if (!stop)
            untick(cFixedStopPrice);
        cFixedStopPrice->setEnabled(stop);
        untick(cAggregated);
        cAggregated->setEnabled(false);
    } else if (!ChangeMode) {
        // While an order is being changed these boxes are not enabled again, so the options closed
        // for that order stay closed.
        for (Fennick::TColorCheckBox* b : optionBoxes())
            b->setEnabled(true);
        cFixedStopPrice->setEnabled(true);
        cAggregated->setEnabled(true);
    }
}

// A side 0 order may cost at most the offer and a side 1 order must ask at least the bid. With an
// offer of 10.02, side 0 at 10.00 passes and at 10.04 fails. A null order or another side is not
// valid.
bool TKx2OrderEntryFrm::IsBestPriceValid(const TzubOrder* order) const {
    if (!order)
        return false;
    TsubMgr* manager = TsubMgr::last();
    // The ticket's own item is used when it is for the order's symbol; otherwise the item is
    // looked up through the last manager.
    TsubItem* item = m_item && m_item->key == order->symbol
                         ? m_item
                         : (manager ? manager->findItem(order->symbol) : nullptr);
    double quote = 0;
    if (order->side == 0) {
        rt::TryStrToFloat(item ? item->getValue(2) : QString(), quote);
        // The 1e-6 keeps a price equal to the quote from failing through floating-point rounding.
        return order->price <= quote + 1e-6;
    }
    if (order->side == 1) {
        rt::TryStrToFloat(item ? item->getValue(1) : QString(), quote);
        return order->price >= quote - 1e-6;
    }
    return false;
}

// The order must already carry its symbol, StopEqualFlag and price1, as applyOptions arranges;
// without the flag the result is 0. The direction comes from comparing price1 with the reference
// text of the item.
int TKx2OrderEntryFrm::GetAutoTriggerFlag(const TzubOrder& order) {
    if (!(order.instruction & OrderEntryShared::StopEqualFlag))
        return 0;
    // The reference must belong to the order's symbol, so a ticket on another symbol is switched
    // to it. This call can therefore change what the ticket shows.
    if (!m_item || m_item->key != order.symbol)
        SetSymbol(order.symbol);
    return OrderEntryShared::StopDirectionFlags(order.price1,
                                                OrderEntryShared::StopReferenceText(m_item));
}

// --- option clicks ---

void TKx2OrderEntryFrm::cAOClick() {
    UpdateTradingSessionAvailability();
    // While the ticket is off screen only the session is updated. SetLayoutData sets the price
    // fields itself for that case.
    if (!showing())
        return;
    if (cAO->isChecked()) {
        if (shown(cALO) && cALO->isEnabled())
            untick(cALO);
        untick(cFixedPrice);
        cFixedPrice->setEnabled(false);
        for (QCheckBox* b : {static_cast<QCheckBox*>(cFixedStopPrice), static_cast<QCheckBox*>(cFAK),
                             static_cast<QCheckBox*>(cFOK), static_cast<QCheckBox*>(cODDLOT),
                             static_cast<QCheckBox*>(cShortSell)})
            untick(b);
        // The stop box has just been unticked in code, so its handler is run to zero the stop
        // price and clear the trigger.
        cFixedStopPriceClick();
        ePrice->setEnabled(false);
        // AO and ALO share one flag in the order, and copyOptions tells them apart by the price,
        // so an AO order has to carry 0.
        ePrice->SetValue(0);
        return;
    }
    // Unticking AO gives the price back, unless MOC or IOWS is selected, which take it away for
    // their own reason.
    const QString key = SelectedValidity();
    if (shown(eGoodTillCacelSelect) && eGoodTillCacelSelect->count() > 0 &&
        (key == QLatin1String("MOC") || key == QLatin1String("IOWS")))
        return;
    cFixedPrice->setEnabled(true);
    ePrice->setEnabled(true);
}

void TKx2OrderEntryFrm::cALOClick() {
    UpdateTradingSessionAvailability();
    // Unticking ALO has no further effect, since ALO never disabled the price.
    if (!showing() || !cALO->isChecked())
        return;
    if (shown(cAO) && cAO->isEnabled() && cAO->isChecked()) {
        // AO took the price away; ALO trades at one.
        untick(cAO);
    }
    cFixedPrice->setEnabled(true);
    ePrice->setEnabled(true);
    for (QCheckBox* b : {static_cast<QCheckBox*>(cFixedStopPrice), static_cast<QCheckBox*>(cFAK),
                         static_cast<QCheckBox*>(cFOK), static_cast<QCheckBox*>(cODDLOT),
                         static_cast<QCheckBox*>(cShortSell)})
        untick(b);
    cFixedStopPriceClick();
}

void TKx2OrderEntryFrm::cBestPriceClick() {
    UpdateTradingSessionAvailability();
    const bool on = cBestPrice->isChecked();
    // AO is unticked here without its own handler, so the price it had disabled is enabled again
    // by hand.
    if (on && cAO->isChecked()) {
        untick(cAO);
        cFixedPrice->setEnabled(true);
        ePrice->setEnabled(true);
    }
    // These four are unavailable as long as Best Price is ticked and come back when it is
    // unticked, though their earlier ticks do not.
    for (QCheckBox* b : {static_cast<QCheckBox*>(cAO), static_cast<QCheckBox*>(cALO),
                         static_cast<QCheckBox*>(cFixedStopPrice),
                         static_cast<QCheckBox*>(cStoreOrder)}) {
        if (on)
            untick(b);
        b->setEnabled(!on);
    }
    // The loop may have unticked the stop, so its price and trigger are reset; when Best Price is
    // switched off there is nothing to reset.
    if (on)
        cFixedStopPriceClick();
}

namespace {

// Unticks AO the way its own click does, so that the price it disabled comes back.
void untickAO(QCheckBox* ao, const std::function<void()>& released) {
    if (ao->isChecked()) {
        // The tick has to go first, because cAOClick reads the box to decide between taking the
        // price away and giving it back.
        ao->setChecked(false);
        released();
    }
}

}  // namespace

// Ticking one option frees it from AO and from the listed ones; unticking it restores nothing and
// returns false. With FOK ticked, a click on FAK leaves FAK alone.
bool TKx2OrderEntryFrm::releaseOthers(QCheckBox* ticked, std::initializer_list<QCheckBox*> others) {
    if (!ticked->isChecked())
        return false;
    untickAO(cAO, [this] { cAOClick(); });
    for (QCheckBox* other : others)
        untick(other);
    return true;
}

void TKx2OrderEntryFrm::cFAKClick() {
    // The release that follows cannot reopen the session, because a ticked FAK closes it by
    // itself.
    UpdateTradingSessionAvailability();
    releaseOthers(cFAK, {cALO, cFOK, cODDLOT});
}

void TKx2OrderEntryFrm::cFOKClick() {
    UpdateTradingSessionAvailability();
    releaseOthers(cFOK, {cALO, cFAK, cODDLOT});
}

void TKx2OrderEntryFrm::cOddLotClick() {
    // A stop cannot go with an odd lot. It is released through its own handler so that its price
    // and trigger are reset with it.
    if (releaseOthers(cODDLOT, {cALO, cFAK, cFOK}) && cFixedStopPrice->isChecked()) {
        untick(cFixedStopPrice);
        cFixedStopPriceClick();
    }
}

void TKx2OrderEntryFrm::cShortSellClick() {
    releaseOthers(cShortSell, {cALO});
}

// Other handlers call this after unticking the stop box, to bring the fields in line with it. On a
// visible ticket a newly ticked stop also releases AO, ALO and Odd and takes the focus.
void TKx2OrderEntryFrm::cFixedStopPriceClick() {
    UpdateTradingSessionAvailability();
    const bool on = cFixedStopPrice->isChecked();
    if (!on) {
        eStopPrice->SetValue(0);
        cbStopOption->setCurrentIndex(-1);
    }
    eStopPrice->setEnabled(on);
    // With DisableStopLimitValidate the trigger cannot be chosen by hand, yet the default below
    // still selects Auto Trigger, so applyOptions works out the direction.
    cbStopOption->setEnabled(on && !DisableStopLimitValidate);
    if (!showing() || !eStopPrice->isEnabled())
        return;
    untickAO(cAO, [this] { cAOClick(); });
    untick(cALO);
    untick(cODDLOT);
    if (cbStopOption->currentIndex() < 0)
        cbStopOption->setCurrentIndex(AutoTrigger);
    eStopPrice->setFocus();
    // The stop starts from the ticket's price. A caller that has a stop price of its own must
    // therefore set it after this handler, as SetLayoutData does.
    eStopPrice->setText(ePrice->text());
}

// Locking freezes the options as they are ticked. Unlocking first enables everything and then
// works out again, from the ticks, what must stay disabled.
void TKx2OrderEntryFrm::cOptionClick() {
    const bool locked = cOption->isChecked();
    for (Fennick::TColorCheckBox* b : optionBoxes())
        b->setEnabled(!locked);
    cFixedStopPrice->setEnabled(!locked);
    eGoodTillCacelSelect->setEnabled(!locked);
    DatePicker->setEnabled(!locked);
    if (locked) {
        eStopPrice->setEnabled(false);
        cbStopOption->setEnabled(false);
        // The price follows the option that is being locked: none for AO, an open field for ALO.
        if (cAO->isChecked()) {
            untick(cFixedPrice);
            cFixedPrice->setEnabled(false);
            ePrice->setEnabled(false);
            ePrice->SetValue(0);
        } else if (cALO->isChecked()) {
            cFixedPrice->setEnabled(true);
            ePrice->setEnabled(true);
        }
        lockIdentityRows(true);
        return;
    }
    const bool stop = cFixedStopPrice->isChecked();
    eStopPrice->setEnabled(stop);
    cbStopOption->setEnabled(stop && !DisableStopLimitValidate);
    // The loop above has also enabled AO, ALO and Store, which Best Price keeps closed, so its
    // handler runs again.
    if (cBestPrice->isChecked())
        cBestPriceClick();
    eGoodTillCacelSelectOnChange();
    // This comes last because lockIdentityRows relies on the session state that the validity
    // handler has just settled.
    lockIdentityRows(false);
}

// --- the order, Clear and copies ---

void TKx2OrderEntryFrm::applyOptions(TzubOrder& order) {
    // Odd lots go to the exchange named in the SetOddLot setting; if that is empty the order keeps
    // its own.
    if (cODDLOT->isChecked()) {
        const QString oddLot = EntrySettings::clientApp(QStringLiteral("SetOddLot")).trimmed();
        if (!oddLot.isEmpty())
            order.exchange = oddLot;
    }
    if (cFixedStopPrice->isChecked()) {
        // The flag and price1 are set before the switch because GetAutoTriggerFlag reads both from
        // the order.
        order.instruction |= OrderEntryShared::StopEqualFlag;
        order.price1 = eStopPrice->GetValueWithoutWarn();
        switch (cbStopOption->currentIndex()) {
            case UpTrigger:
                order.instruction |= OrderEntryShared::StopUpFlag;
                break;
            case DownTrigger:
                order.instruction |= OrderEntryShared::StopDownFlag;
                break;
            case AutoTrigger:
                order.instruction |= GetAutoTriggerFlag(order);
                break;
            // Stop Loss, or no trigger at all, leaves the order with StopEqualFlag and no
            // direction, which copyOptions reads back as Stop Loss.
            default:
                break;
        }
    }
    if (cInActive->isChecked())
        order.instruction |= 0x20;
    // AO and ALO share the flag; AO is the one without a price.
    if (cAO->isChecked() || cALO->isChecked())
        order.instruction |= 0x200;
    if (cFAK->isChecked())
        order.instruction |= 0x80;
    if (cFOK->isChecked())
        order.instruction |= 0x100;
    if (shown(eGoodTillCacelSelect) && eGoodTillCacelSelect->currentIndex() >= 0) {
        const QString key = SelectedValidity();
        // The date is read once, so the good-till list and the Friday below agree even if midnight
        // passes in between.
        const QDate now = today();
        // The three good-till validities share this flag and list. The list is made from the
        // order's price and quantity, so both must be filled in before applyOptions is called.
        auto goodTill = [&] {
            order.instruction |= 0x100000;
            order.gtcOriginal = rt::splitCommaText(
                OrderEntryShared::GoodTillList(now, order.price, order.qty));
        };
        if (key == QLatin1String("GTWeek")) {
            goodTill();
            // The Friday is worked out again when the order is built, not read from the picker, so
            // a ticket left open over a weekend does not send last week's date.
            order.setExpiryDate(
                OrderEntryShared::GoodTillDateText(OrderEntryShared::ComingFriday(now)));
        } else if (key == QLatin1String("GTDate")) {
            goodTill();
            order.setExpiryDate(OrderEntryShared::GoodTillDateText(DatePicker->date()));
        } else if (key == QLatin1String("GTCancel")) {
            // No expiry date is set here, and copyValidity depends on that: a good-till order
            // without a date is taken as GTCancel.
            goodTill();
        } else if (key == QLatin1String("MOC")) {
            // 0x18000001 contains the bit 0x8000000 that IOWS sets alone. copyValidity therefore
            // tests the whole value for MOC, and for IOWS also looks at the algo text.
            order.flags1 |= 0x18000001;
            order.setAlgoCommand(QStringLiteral("MOC:"));
            order.price = 0;
        } else if (key == QLatin1String("IOWS")) {
            order.flags1 |= 0x8000000;
            order.setAlgoCommand(OrderEntryShared::AuctionLevelAlgo(cmbIOWSLevel->currentIndex() + 1));
        }
    }
    if (cODDLOT->isChecked())
        order.instruction |= 0x3;
    if (!cStoreOrder->isChecked() && MarketViewSupport::entitled(QStringLiteral("AddOrderSmartQtyChg")))
        order.flags4 |= 0x100;
    // The code depends on the side, 3 for side 0 and 1 otherwise, so the side must be set on the
    // order first.
    if (cShortSell->isChecked())
        order.shortSell = order.side == 0 ? 3 : 1;
    if (cAHFT->isChecked())
        order.flags2 |= 0x200;
    if (cbFL->isChecked())
        order.extraAttrs << QStringLiteral("FL=1");
}

void TKx2OrderEntryFrm::clearOptions() {
    // A locked list is disabled and keeps its validity through Clear. Otherwise index 0 is chosen
    // and the handler called by hand, since setCurrentIndex does not send activated.
    if (eGoodTillCacelSelect->isEnabled() && shown(eGoodTillCacelSelect)) {
        eGoodTillCacelSelect->setCurrentIndex(0);
        eGoodTillCacelSelectOnChange();
        DatePicker->hide();
    }
    if (cOption->isChecked())
        return;
    // AO goes first and through its own handler, which gives the price back; the plain untick in
    // the loop would leave the price disabled.
    untickAO(cAO, [this] { cAOClick(); });
    for (Fennick::TColorCheckBox* b : optionBoxes())
        untick(b);
    StoreChecked = false;
    if (cFixedStopPrice->isChecked()) {
        untick(cFixedStopPrice);
        cFixedStopPriceClick();
    }
}

void TKx2OrderEntryFrm::copyOptions(const TzubOrder& order) {
    if (cOption->isChecked())
        return;
    // If the ticket already has its stop ticked, the copied order's price becomes the stop price.
    // An order with a stop of its own overwrites that a few lines below.
    if (shown(StopGroup) && shown(cFixedStopPrice) && cFixedStopPrice->isChecked() &&
        order.price != 0)
        eStopPrice->SetValue(order.price);
    if (shown(StopGroup) && shown(cFixedStopPrice) &&
        (order.instruction & OrderEntryShared::StopEqualFlag)) {
        cFixedStopPrice->setChecked(true);
        // The fields are enabled here directly: cFixedStopPriceClick would move the focus to the
        // stop and fill it with the ticket's price.
        eStopPrice->setEnabled(true);
        cbStopOption->setEnabled(!DisableStopLimitValidate);
        eStopPrice->SetValue(order.price1);
        // An order sent with Auto Trigger carries only the direction that was worked out, so its
        // copy shows Up or Down Trigger and not Auto.
        if (!DisableStopLimitValidate)
            cbStopOption->setCurrentIndex(order.instruction & OrderEntryShared::StopUpFlag ? UpTrigger
                                          : order.instruction & OrderEntryShared::StopDownFlag
                                              ? DownTrigger
                                              : StopLoss);
    }
    // This can only add ticks: an option that the order lacks keeps the state it had, and one the
    // user is not shown is passed over.
    auto tick = [](QCheckBox* box, bool on) {
        if (on && shown(box))
            box->setChecked(true);
    };
    tick(cInActive, order.instruction & (0x400000 | 0x20));
    if (order.instruction & 0x200) {
        // The shared flag means AO when the price is zero and ALO otherwise. If AO is not shown,
        // an order at zero falls through to ALO.
        if (std::fabs(order.price) < 1e-7 && shown(cAO)) {
            cAO->setChecked(true);
            untick(cFixedPrice);
            cFixedPrice->setEnabled(false);
            ePrice->setEnabled(false);
            ePrice->SetValue(0);
        } else {
            tick(cALO, true);
        }
    }
    tick(cFAK, order.instruction & 0x80);
    tick(cFOK, order.instruction & 0x100);
    // These are the pairs applyOptions writes; a shortSell of 1 on side 0, for example, does not
    // tick the box.
    tick(cShortSell, (order.side == 0 && order.shortSell == 3) ||
                         (order.side == 1 && order.shortSell == 1));
    tick(cODDLOT, OrderKind(order.instruction) == 3);
    tick(cAHFT, order.flags2 & 0x200);
    tick(cbFL, order.ExtraAttr(QStringLiteral("FL")) == QLatin1String("1"));
}

// The validity of a copied order; it runs after the price, which the validity may take away.
void TKx2OrderEntryFrm::copyValidity(const TzubOrder& order) {
    if (eGoodTillCacelSelect->count() == 0)
        return;
    // Selecting in code does not send activated, so each successful select is followed by a call
    // to the change handler. False means this ticket does not offer the validity, and its current
    // one stays.
    auto select = [this](const char* key) {
        const int at = ValidityKeys.indexOf(QString::fromLatin1(key));
        if (at < 0)
            return false;
        eGoodTillCacelSelect->setCurrentIndex(at);
        return true;
    };
    using MarketViewSupport::entitled;
    if (order.instruction & 0x100000) {
        const QDate expiry = OrderEntryShared::ReadGoodTillDate(order.expiryDate());
        // An expiry date marks a dated order. A copied GTWeek order carries one too, so it comes
        // back as GTDate with that Friday filled in.
        if (!order.expiryDate().trimmed().isEmpty()) {
            if (entitled(QStringLiteral("OEGoodtillDate")) && select("GTDate")) {
                eGoodTillCacelSelectOnChange();
                // The order's date goes in after the handler, which sets the picker to today; the
                // other way round it would be lost. An unreadable date leaves today.
                if (expiry.isValid())
                    SetExpiryDate(expiry);
            }
        } else if (entitled(QStringLiteral("OEGoodtillCancel")) && select("GTCancel")) {
            eGoodTillCacelSelectOnChange();
        }
    }
    if ((order.flags1 & 0x18000001) == 0x18000001 && entitled(QStringLiteral("OEMarketOnClose")) &&
        select("MOC"))
        eGoodTillCacelSelectOnChange();
    // MOC orders have this bit as well, but their text "MOC:" does not contain "MO:", so they are
    // not taken for IOWS.
    if ((order.flags1 & 0x8000000) && order.algoCommand().contains(QLatin1String("MO:")) &&
        select("IOWS")) {
        eGoodTillCacelSelectOnChange();
        // The level list starts at index 0, so level 3 selects index 2.
        cmbIOWSLevel->setCurrentIndex(OrderEntryShared::ReadAuctionLevel(order.algoCommand()) - 1);
    }
}
