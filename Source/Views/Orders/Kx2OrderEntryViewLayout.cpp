// The stock ticket's keyboard actions, the shortcuts the main window hands it, and what a
// saved desktop keeps of it.
#include "Kx2OrderEntryView.h"

#include "AccountModel.h"
#include "Account.h"
#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2Utils.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtAction.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

// The ticket copied orders go to while Preference CopyToLastEntry is on.
constexpr int kTagActiveEntry = 10000;

bool canFocus(QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// An account the model knows must belong to a user the logged-in user may see.
bool mayTrade(TAccountModel* accounts, const QString& account) {
    // The caller must pass a model that is not null. An unknown account passes this test, so
    // SetLayoutData also asks CanAccessAccount; a known account is refused when no user profile is
    // loaded.
    const TAccount* known = accounts->GetAccountInfo(account);
    const TUserProfile* profile = TUserProfile::GetInstance();
    return !known || (profile && profile->isAccessableUser(known->UserID));
}

}  // namespace

QList<rt::TAction*> TKx2OrderEntryFrm::GetActionList() {
    // The actions are built on the first call and then kept, so later callers get the same objects
    // and no shortcut is made twice.
    if (!m_keyActions.isEmpty())
        return m_keyActions;
    // The number in each entry is the tag that ExecuteShortCutAction switches on, so the two have
    // to change together. 812 and 813 have no case there and fall through to its default.
    m_keyActions = OrderEntryShared::MakeKeyActions(
        this, QStringLiteral("Enter Order"),
        {{"keyBuy", 1, "Buy", "Submit a Buy Order"},
         {"keySell", 2, "Sell", "Submit a Sell Order"},
         {"KeyClearOrderEntry", 3, "KeyClearOrderEntry", "Clear Order Entry"},
         {"KeyAcEntry", 4, "KeyAcEntry", "Focus Account Entry"},
         {"KeyBuyTran", 5, "KeyBuyTran", "Copy offer price and focus Quantity"},
         {"KeySellTran", 6, "KeySellTran", "Copy Bid Price and focus Quantity"},
         {"KeyBuyQueue", 7, "KeyBuyQueue", "Copy Bid Price and focus Quantity"},
         {"KeySellQueue", 8, "KeySellQueue", "Copy offer price and focus Quantity"},
         {"KeyBuyBestBid", 9, "KeyBuyBestBid", "Copy bid price and focus Quantity"},
         {"KeySellBestAsk", 10, "KeySellBestAsk", "Copy offer price and focus Quantity"},
         {"KeyMaxQty", 11, "KeyMaxQty", "most lots user can buy"},
         {"KeyOrderEntry", 12, "KeyOrderEntry", "Focus symbol entry"},
         // The main window's view-switching keys, listed here with no effect of their own.
         {"KeyNext", 812, "KeyNext", ""},
         {"KeyPrev", 813, "KeyPrev", ""}},
        [this](rt::TAction* sender) { ExecuteShortCutAction(sender); });
    return m_keyActions;
}

// The tag names the item value to copy: 1 is the bid and 2 the offer. With onlyIntoEmpty a price
// already typed stays: at 12.5 a queue key leaves 12.5 and just moves on to the quantity.
void TKx2OrderEntryFrm::copyQuote(int tag, bool onlyIntoEmpty) {
    const QString symbol = eSymbol->currentText().trimmed();
    // Without a symbol or an item, or with an item in state 0, nothing happens at all; the focus
    // does not move either.
    if (symbol.isEmpty() || !m_item || m_item->state == 0)
        return;
    // A disabled price, as under AO, is left alone, yet the symbol and focus steps below still
    // run. Anything closer to zero than 1e-6 counts as empty.
    if (ePrice->isVisible() && ePrice->isEnabled() &&
        (!onlyIntoEmpty || std::fabs(ePrice->GetValueWithoutWarn()) < 1e-6)) {
        double price = 0;
        rt::TryStrToFloat(m_item->getValue(tag), price);
        ePrice->ClearView();
        ePrice->SetValue(price);
    }
    // The typed text is replaced by the key of the loaded item, so the symbol on screen is the one
    // whose quote was copied.
    if (eSymbol->isVisible() && eSymbol->isEnabled())
        eSymbol->setEditText(m_item->key);
    if (eQty->isVisible() && eQty->isEnabled())
        eQty->setFocus();
}

void TKx2OrderEntryFrm::ExecuteShortCutAction(rt::TAction* action) {
    if (!action)
        return;
    switch (action->Tag) {
        case 1:
            bBuyClick();
            break;
        case 2:
            bSellClick();
            break;
        case 3:
            bClearClick();
            break;
        case 4:
            if (canFocus(eAccount))
                eAccount->setFocus();
            break;
        // The Tran and Best keys overwrite the price: 5 and 10 take the offer, 6 and 9 the bid.
        // The two queue keys that follow pass true and so respect a price already entered.
        case 5:
        case 10:
            copyQuote(2, false);
            break;
        case 6:
        case 9:
            copyQuote(1, false);
            break;
        case 7:
            copyQuote(1, true);
            break;
        case 8:
            copyQuote(2, true);
            break;
        case 11: {
            if (!eQty->isVisible() || !eQty->isEnabled())
                break;
            const QString account = eAccount->text().trimmed();
            const QString symbol = eSymbol->currentText().trimmed();
            // This stays 0 while the account or the symbol is empty, and that 0 is then written to
            // the quantity field, replacing what was there.
            double quantity = 0;
            if (!account.isEmpty() && !symbol.isEmpty()) {
                TAccountModel* accounts = TAccountModel::GetInstance();
                // An unknown account, or no account model, leaves the buying power at 0.
                TAccount* known = accounts ? accounts->GetAccountInfo(account) : nullptr;
                int lot = 0;
                if (m_item)
                    rt::TryStrToInt(m_item->getValue(24).trimmed(), lot);
                double power = 0;
                if (known)
                    power = EntrySettings::preferenceOn(QStringLiteral("ShowWebTLForIMode"))
                                ? known->WebTradeLimit
                                : known->TradeLimit;
                // The price used for the calculation comes from MaxBuyPrice, which is given the
                // typed price, the loaded item and the ticket's side.
                quantity = OrderEntryShared::MaxBuyQuantity(
                    power, OrderEntryShared::MaxBuyPrice(ePrice->GetValueWithoutWarn(), m_item, Side),
                    lot);
            }
            // The fraction is cut off, not rounded: 1999.7 becomes 1999, since rounding up would
            // ask for more than the calculated maximum.
            eQty->SetValue(int(std::trunc(quantity)));
            break;
        }
        case 12:
            if (canFocus(eSymbol))
                eSymbol->setFocus();
            break;
        default:
            break;
    }
}

// These ids come from the main window and not from GetActionList, whose tags go to
// ExecuteShortCutAction instead. The base class handles the id first.
void TKx2OrderEntryFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    switch (actionId) {
        case 814:
            if (cFAK->isVisible() && cFAK->isEnabled()) {
                // setChecked sends no clicked, so cFAKClick is called by hand; without it ALO, FOK
                // and Odd could stay ticked beside FAK and the trading session would not be
                // closed.
                cFAK->setChecked(!cFAK->isChecked());
                cFAKClick();
            }
            break;
        case 816:
            if (canFocus(ePrice))
                ePrice->setFocus();
            break;
        case 817:
            if (canFocus(eQty))
                eQty->setFocus();
            break;
        default:
            break;
    }
}

void TKx2OrderEntryFrm::ProcessActivateEvent(QObject* sender) {
    TFrameKx2Base::ProcessActivateEvent(sender);
    SetActiveLook(true);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The account is published as it stands, so an empty field publishes an empty account.
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, eAccount->text().trimmed());
    // The most recently activated ticket replaces any earlier one under this tag. The selection
    // gets a plain pointer to the ticket, and m_namedActive records that this ticket put itself
    // there.
    selection.SetPointerValue(kTagActiveEntry, this);
    m_namedActive = true;
}

// The ticket is saved as key=value entries in one comma text, and SetLayoutData reads the same
// keys back, so a key renamed here must be renamed there. Of the entry fields only those marked as
// fixed are kept; an account typed but not fixed is not saved.
QByteArray TKx2OrderEntryFrm::GetLayoutData() {
    // Before the widgets exist there is nothing to read, so the base class's data is returned
    // instead.
    if (!eSymbol)
        return TFrameKx2Base::GetLayoutData();
    rt::TStringList list;
    auto put = [&list](const char* key, const QString& value) {
        list.Add(QString::fromLatin1(key) + u'=' + value);
    };
    const QString one = QStringLiteral("1");
    if (cFixedAcct->isChecked()) {
        put("FixedAcct", one);
        put("Acct", eAccount->text().trimmed());
    }
    if (cFixedSymbol->isChecked()) {
        put("Symbol", eSymbol->currentText().trimmed());
        put("FixedSymbol", one);
    }
    if (cFixedPrice->isChecked()) {
        // The shortest text that reads back as the same price: 12.3456 stays 12.3456.
        put("Price", QString::number(ePrice->GetValueWithoutWarn(), 'f',
                                     QLocale::FloatingPointShortest));
        put("FixedPrice", one);
    }
    if (cFixedQty->isChecked()) {
        // Grouping commas are removed because the value is read back as a plain number: "1,000" is
        // saved as 1000.
        put("Qty", eQty->text().remove(u','));
        put("FixedQty", one);
    }
    if (cFixedRefID->isChecked()) {
        put("FixedRefID", one);
        put("RefID", eRefID->text().trimmed());
    }
    if (cFixedPrincipalSelect->isChecked()) {
        // The principal is stored by its position in the list, so a change in the order of its
        // items changes what a saved desktop selects.
        put("PrincipalSelect", QString::number(ePrincipalSelect->currentIndex()));
        put("FixedPrincipalSelect", one);
    }
    if (cOption->isChecked())
        put("OptionChecked", one);
    // Ticks are saved here even for a hidden box; whether the user may have the option is decided
    // on loading, where hidden boxes are skipped.
    const struct {
        const char* key;
        QCheckBox* box;
    } boxes[] = {{"InActiveChecked", cInActive}, {"AOChecked", cAO},
                 {"ALOChecked", cALO},           {"BestPriceChecked", cBestPrice},
                 {"FakChecked", cFAK},           {"FokChecked", cFOK},
                 {"OddLotChecked", cODDLOT},     {"StoreChecked", cStoreOrder},
                 {"ShortSellChecked", cShortSell}, {"AHFTChecked", cAHFT},
                 {"FLChecked", cbFL}};
    for (const auto& b : boxes)
        if (b.box->isChecked())
            put(b.key, one);
    if (cFixedStopPrice->isChecked()) {
        put("FixedStopPrice", one);
        if (eStopPrice->isEnabled())
            put("StopPrice", QString::number(eStopPrice->GetValueWithoutWarn(), 'f',
                                             QLocale::FloatingPointShortest));
        if (cbStopOption->isEnabled())
            put("StopOption", QString::number(cbStopOption->currentIndex()));
    }
    // isHidden asks about the box itself and not its parents, so a ticket on a covered page still
    // saves its session. isVisible would be false there.
    if (cbTradingSession->isChecked() && !cbTradingSession->isHidden() &&
        cmbTradingSession->currentIndex() >= 0 &&
        cmbTradingSession->currentIndex() < SessionKeys.size()) {
        put("CbTradingSession", one);
        // The key is saved and not the list index, because the index shifts with the user's
        // pre-market and post-market rights.
        put("TradingSessionID", SelectedTradingSession());
    }
    put("Colors", GetColorsText());
    LayoutData = GetBytes(list.CommaText());
    return LayoutData;
}

// The steps depend on their order: account and symbol first, then the price and options, the lock
// after the fields it would disable, and the session last. Entitlements must be applied before
// this runs, since a hidden option box is not restored.
void TKx2OrderEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!eSymbol)
        return;
    rt::TStringList list;
    list.SetCommaText(GetString(data));
    const auto value = [&list](const char* key) { return list.Values(QString::fromLatin1(key)); };
    // Text that is not a number reads as 0, so a damaged entry cannot pass on a half-converted
    // value.
    const auto number = [&](const char* key) {
        double v = 0;
        return rt::TryStrToFloat(value(key).trimmed(), v) ? v : 0.0;
    };
    const QString account = value("Acct").trimmed();
    // FixedAcct is honoured only if the saved account was accepted; otherwise a ticket would be
    // fixed on an account that was refused.
    bool accountTaken = false;
    // A desktop file is outside input: the account must still be one this user may trade.
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!account.isEmpty() && eAccount->isEnabled() && accounts &&
        !OrderEntryShared::HoldsFieldSeparator(account) && accounts->CanAccessAccount(account) &&
        mayTrade(accounts, account)) {
        eAccount->setText(account);
        // setText does not count as leaving the field, so the work done on exit is started here as
        // if the account had been typed.
        eAccountExit();
        accountTaken = true;
    }
    if (value("FixedAcct") == QLatin1String("1") && accountTaken && cFixedAcct->isEnabled())
        cFixedAcct->setChecked(true);
    const QString symbol = value("Symbol").trimmed();
    if (!symbol.isEmpty() && !OrderEntryShared::HoldsFieldSeparator(symbol))
        eSymbol->setSymbol(symbol);
    if (value("FixedSymbol") == QLatin1String("1"))
        cFixedSymbol->setChecked(true);
    // This runs even if no symbol was saved, and before the price, so that the saved price is
    // written after the symbol has been dealt with.
    symbolAccepted();
    if (!value("Price").isEmpty()) {
        ePrice->SetValue(number("Price"));
        LastPrice = number("Price");
    }
    if (value("FixedPrice") == QLatin1String("1"))
        cFixedPrice->setChecked(true);
    // The number is clamped while still a double, because casting one outside the range of int is
    // undefined.
    if (!value("Qty").isEmpty())
        eQty->SetValue(int(OrderEntryShared::ClampEditQuantity(number("Qty"))));
    if (value("FixedQty") == QLatin1String("1"))
        cFixedQty->setChecked(true);
    const bool fixedRef = value("FixedRefID") == QLatin1String("1");
    // Unlike the other fixed boxes, which this method can only tick, this one is also unticked
    // when the desktop does not have it.
    cFixedRefID->setChecked(fixedRef);
    if (fixedRef && !value("RefID").isEmpty() &&
        !OrderEntryShared::HoldsFreeTextSeparator(value("RefID")))
        eRefID->setText(value("RefID"));
    if (!value("PrincipalSelect").isEmpty())
        ePrincipalSelect->setCurrentIndex(int(number("PrincipalSelect")));
    if (value("FixedPrincipalSelect") == QLatin1String("1"))
        cFixedPrincipalSelect->setChecked(true);
    // Ticking a box runs its click handling, as the user's click would.
    const struct {
        const char* key;
        QCheckBox* box;
        // A null handler means the box is only ticked. The effect of AO and ALO on the price
        // follows after the loop, and Store is mirrored into StoreChecked there.
        void (TKx2OrderEntryFrm::*handler)();
    } boxes[] = {{"InActiveChecked", cInActive, nullptr},
                 {"AOChecked", cAO, nullptr},
                 {"ALOChecked", cALO, nullptr},
                 {"BestPriceChecked", cBestPrice, &TKx2OrderEntryFrm::cBestPriceClick},
                 {"FakChecked", cFAK, &TKx2OrderEntryFrm::cFAKClick},
                 {"FokChecked", cFOK, &TKx2OrderEntryFrm::cFOKClick},
                 {"OddLotChecked", cODDLOT, &TKx2OrderEntryFrm::cOddLotClick},
                 {"StoreChecked", cStoreOrder, nullptr},
                 {"ShortSellChecked", cShortSell, &TKx2OrderEntryFrm::cShortSellClick}};
    // The table order settles conflicts in the saved data. If both FAK and FOK are "1", FAK is
    // ticked first, then cFOKClick unticks it, and FOK remains.
    for (const auto& b : boxes) {
        if (value(b.key) != QLatin1String("1") || b.box->isHidden())
            continue;
        b.box->setChecked(true);
        if (b.handler)
            (this->*b.handler)();
    }
    // The price state is set directly because cAOClick and cALOClick skip it while the ticket is
    // not visible, which can be the case when a desktop loads.
    if (cAO->isChecked()) {
        cFixedPrice->setEnabled(false);
        ePrice->setEnabled(false);
    } else if (cALO->isChecked()) {
        cFixedPrice->setEnabled(true);
        ePrice->setEnabled(true);
    }
    StoreChecked = cStoreOrder->isChecked();
    if (value("FixedStopPrice") == QLatin1String("1") && !cFixedStopPrice->isHidden()) {
        cFixedStopPrice->setChecked(true);
        // The handler must run before the saved values are set: it enables the fields, and on a
        // visible ticket it also copies the price into the stop and picks Auto Trigger when none
        // is chosen.
        cFixedStopPriceClick();
        if (!value("StopPrice").isEmpty() && eStopPrice->isEnabled())
            eStopPrice->SetValue(number("StopPrice"));
        if (!value("StopOption").isEmpty() && cbStopOption->isEnabled())
            cbStopOption->setCurrentIndex(int(number("StopOption")));
    }
    if (value("AHFTChecked") == QLatin1String("1") && !cAHFT->isHidden())
        cAHFT->setChecked(true);
    // The lock disables the stop fields, and the steps above restore a stop only into enabled
    // ones, so locking any earlier would lose it.
    if (value("OptionChecked") == QLatin1String("1")) {
        cOption->setChecked(true);
        cOptionClick();
    }
    if (value("FLChecked") == QLatin1String("1") && !cbFL->isHidden())
        cbFL->setChecked(true);
    // A session belongs to the symbol it was chosen for.
    if (cFixedSymbol->isChecked()) {
        if (value("CbTradingSession").trimmed().compare(QLatin1String("1"), Qt::CaseInsensitive) == 0) {
            cbTradingSession->setChecked(true);
            cbTradingSessionClick();
        }
        const QString session = value("TradingSessionID");
        // A session the user no longer has is ignored and the list keeps its current choice.
        if (!session.isEmpty() && SessionKeys.contains(session))
            cmbTradingSession->setCurrentIndex(SessionKeys.indexOf(session));
    }
}
