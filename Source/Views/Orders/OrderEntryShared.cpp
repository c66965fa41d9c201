/*
 * Gathers the rules and the look that several order tickets share: limits on price and quantity,
 * stop direction, good-till dates, algo texts, account visibility, session flags, sellable
 * positions and colours. Nearly all of it is free functions that take what they need as arguments
 * and read the rest from preferences, the account model and other single instances. The tickets
 * meet through numbered slots of TGlobalSelection, which hold the current symbol, the account and
 * the action that submits a change. The texts written here are read back by partners in the same
 * code, so each pair must change together. Painting runs from a scheme name to a TControlColours
 * set and then to the Paint functions, which use a widget's own colour setters where it has them
 * and its palette otherwise.
 */
#include "OrderEntryShared.h"

#include "EntryRefusal.h"
#include "OrderFlagBits.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FrameKx2Base.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "CurrencyProcessor.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "eButton.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "RiskManModel.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtAction.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace OrderEntryShared {

// A bar or a line break inside a value would be taken for the end of a field or record, so account
// lookups below refuse such a text outright.
bool HoldsFieldSeparator(const QString& text) {
    return text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n');
}

// Free text may also land in a list of name=value pairs, where a comma or an equals sign would
// split it, so these two are refused on top of the field separators.
bool HoldsFreeTextSeparator(const QString& text) {
    return HoldsFieldSeparator(text) || text.contains(u',') || text.contains(u'=');
}

// Holds both signs within the same bound, so a large negative quantity is limited just as a
// positive one is.
double ClampEditQuantity(double quantity) {
    return std::clamp(quantity, -MaxEditQuantity, MaxEditQuantity);
}

namespace {

// A null item, a missing attribute and an unreadable one all give 0, so a caller cannot tell them
// from a real zero and has to treat 0 as "no value".
double attribute(TsubItem* item, int tag) {
    double value = 0;
    return item && rt::TryStrToFloat(item->getValue(tag), value) ? value : 0;
}

}  // namespace

// An entered price wins when its size reaches epsilon; the absolute value lets a negative price
// count as entered. Otherwise side 0 takes attribute 2, side 1 takes attribute 1, and any other
// value of sideDown keeps attribute 3. The result is 0 when the chosen attribute holds no number,
// which MaxBuyQuantity answers with 0.
double MaxBuyPrice(double entered, TsubItem* item, int sideDown, double epsilon) {
    if (std::fabs(entered) >= epsilon)
        return entered;
    double price = attribute(item, 3);
    if (sideDown == 0)
        price = attribute(item, 2);
    else if (sideDown == 1)
        price = attribute(item, 1);
    return price;
}

// Rounds down to whole lots. With a power of 10000, a price of 61.5 and a lot of 100 the quotient
// is about 1.63, so one lot, 100, is the answer. The opening test also keeps a zero price or lot
// out of the division.
double MaxBuyQuantity(double buyingPower, double price, int lot, double epsilon) {
    if (buyingPower < epsilon || std::fabs(price) < epsilon || lot == 0)
        return 0;
    // Epsilon is added before the cut, so that a quotient such as 2.9999999999, which is 3 but for
    // rounding, does not lose a whole lot.
    const double result = std::trunc(buyingPower / price / lot + epsilon) * lot;
    // A negative price makes the result negative; it ends as 0 here, not as a negative quantity.
    return result < epsilon ? 0 : ClampEditQuantity(result);
}

// Without multi-currency mode the account's single limit is returned, and currency and rate play
// no part. With it, the currency's own record is tried first and "GROUP" second; with neither the
// power is 0.
double BuyingPower(const TAccount& account, const QString& currency, double rate) {
    const bool web = EntrySettings::preferenceOn(QStringLiteral("ShowWebTLForIMode"));
    if (!TAccountModel::IsMultiCurrencyMode())
        return web ? account.WebTradeLimit : account.TradeLimit;
    const TMultiCurrencyData* record = account.CurrencyList.Get(currency);
    // Remembered before the fallback overwrites the pointer, because only the currency's own limit
    // is multiplied by the rate. A limit of 1000 at rate 7.8 gives 7800 from the currency's own
    // record, but stays 1000 when it comes from "GROUP".
    const bool perCurrency = record != nullptr;
    if (!record)
        record = account.CurrencyList.Get(QStringLiteral("GROUP"));
    const double power = record ? (web ? record->WebTradeLimit : record->TradeLimit) : 0;
    return perCurrency ? power * rate : power;
}

// Gives the text a stop price is compared with: attribute 3, unless both it and attribute 17 are
// zero or unreadable, when attribute 31 stands in. The answer can be empty, which
// StopDirectionFlags takes as no reference.
QString StopReferenceText(TsubItem* item) {
    if (!item)
        return {};
    const QString last = item->getValue(3).trimmed();
    if (attribute(item, 3) == 0 && attribute(item, 17) == 0)
        return item->getValue(31).trimmed();
    return last;
}

// Answers 0 when there is no readable reference, so no direction is claimed. With a reference of
// "61.55" a stop of 61.6 is up, 61.5 is down and 61.55 is equal; equality is tested first, or a
// rounding remainder would pick a side.
int StopDirectionFlags(double stopPrice, const QString& referenceText) {
    double reference = 0;
    if (referenceText.trimmed().isEmpty() || !rt::TryStrToFloat(referenceText.trimmed(), reference))
        return 0;
    // Prices arrive as decimal texts: a difference below a millionth of a cent is rounding.
    if (std::fabs(stopPrice - reference) < 1e-8)
        return StopEqualFlag;
    return stopPrice > reference ? StopUpFlag : StopDownFlag;
}

// A Friday gives itself. Adding 7 keeps the remainder from going negative at the weekend: Saturday
// is day 6, so (5 - 6 + 7) % 7 is 6 days on, and Sunday, day 7, gives 5.
QDate ComingFriday(const QDate& today) {
    return today.addDays((Qt::Friday - today.dayOfWeek() + 7) % 7);
}

// The result lies between today and today plus limitDays, both included; an invalid or past choice
// becomes today. The validity test has to come before the date is used in a comparison that would
// let it through.
QDate ClampGoodTillDate(const QDate& chosen, const QDate& today, int limitDays) {
    if (!chosen.isValid() || chosen < today)
        return today;
    return std::min(chosen, today.addDays(limitDays));
}

// ReadGoodTillDate and TGoodTillInfo rely on this form; an invalid date gives an empty text.
QString GoodTillDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

// A text in any other form gives an invalid QDate, which ClampGoodTillDate then turns into today.
QDate ReadGoodTillDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
}

// Writes the five fields in the order TGoodTillInfo::Read takes them: date, price, total, done,
// last. A new order has nothing done, so a price of 61.55 and a quantity of 3 give "61.55", "3",
// "0", "0" after the date.
QString GoodTillList(const QDate& today, double price, double quantity) {
    return rt::joinCommaText({GoodTillDateText(today),
                              QString::number(price, 'f', QLocale::FloatingPointShortest),
                              rt::FormatFloat(QStringLiteral("0.#######"), quantity),
                              QStringLiteral("0"), QStringLiteral("0")});
}

QString AuctionLevelAlgo(int level) {
    return QStringLiteral("MO:Level=%1").arg(level);
}

// Undoes AuctionLevelAlgo, and also finds the level among other entries. Level 1 is the answer
// whenever there is no "MO:", no Level entry, no number or a number outside 1 to 9.
int ReadAuctionLevel(const QString& algoText) {
    if (!algoText.contains(QLatin1String("MO:")))
        return 1;
    QString list = algoText;
    // Turning every separator into a comma lets one splitter do the work: "MO:Level=3" becomes
    // "MO" and "Level=3".
    list.replace(u';', u',').replace(u':', u',');
    for (const QString& pair : rt::splitCommaText(list)) {
        if (!pair.section(u'=', 0, 0).trimmed().compare(QLatin1String("Level"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int level = pair.section(u'=', 1).trimmed().toInt(&ok);
            // The first Level entry decides, even if it is unusable; a later one is not looked at.
            return ok && level >= 1 && level <= 9 ? level : 1;
        }
    }
    return 1;
}

// Product types 2 and 3 take their limit from the user configuration, which looks at the item
// itself. Every other type, and a null item, takes the StockMaxLotSize preference.
int MaxOrderQuantity(TsubItem* item) {
    int type = 1;
    // The type is set back to 1 on failure because the reader may have written to it before giving
    // up.
    if (item && !rt::TryStrToInt(item->getValue(22).trimmed(), type))
        type = 1;
    if (item && (type == 2 || type == 3))
        return TUserConfigMgr::GetInstance().GetMaxOrderQuantity(QStringLiteral("Preference"),
                                                                 *item);
    return PreferenceInt("StockMaxLotSize", 50000000);
}

// Gives the price edits the spread table at once if it is loaded, or asks for it and finishes in a
// callback. The callback holds wait by reference and the edits as bare pointers, so all three must
// outlive the registration. An optional others function receives the table too, or null while
// there is none.
void TakeSpreadTable(const QString& tableId, TPriceEntryEdit* price, TPriceEntryEdit* stop,
                     QObject* owner, TNotifyHandle& wait,
                     std::function<void(TSpreadTable*)> others) {
    // The registration for the previous symbol goes first, so that its table, arriving late, is
    // not set over the new choice.
    wait.reset();
    TSpreadCollection& spreads = TSpreadCollection::GetInstance();
    TSpreadTable* table = tableId.isEmpty() ? nullptr : spreads.GetSpreadTable(tableId);
    // A table without bands counts as not loaded and is requested again.
    if (table && table->BandCount > 0) {
        price->SetSpread(table);
        stop->SetSpread(table);
        if (others)
            others(table);
        return;
    }
    price->SetSpread(nullptr);
    if (others)
        others(nullptr);
    if (tableId.isEmpty())
        return;
    spreads.RequestSpreadTable(tableId);
    wait = spreads.RegisterTableCallback(
        owner, [price, stop, tableId, &wait, others](TSpreadTable* loaded) {
            // The callback may be told of other tables as well; only the one asked for ends the
            // wait.
            if (!loaded || loaded->TableId != tableId)
                return;
            price->SetSpread(loaded);
            stop->SetSpread(loaded);
            if (others)
                others(loaded);
            wait.reset();
        });
}

// An item whose attribute 1500 is not a whole number is not priced as a bond and gives 0, whatever
// the preference. For a bond, -1 as preferred means no preference, so the item's own denominator
// is used.
int BondDenominator(TsubItem* item, int preferred) {
    int own = 0;
    if (!item || !rt::TryStrToInt(item->getValue(1500).trimmed(), own))
        return 0;
    return preferred != -1 ? preferred : own;
}

// A denominator of 0 turns the bond form off and leaves the stored Denominator untouched, so zero
// never gets in as a divisor. The edits must not be null.
void SetBondPricing(std::initializer_list<TPriceEntryEdit*> edits, int denominator) {
    for (TPriceEntryEdit* edit : edits) {
        edit->Rules().isBondFormatPrice = denominator != 0;
        if (denominator != 0)
            edit->Rules().Denominator = denominator;
    }
}

// The language asked for counts if it is E, T or S; otherwise the Language preference picks one by
// 1, 2 or 3. A language that cannot be settled, or a name that is empty in it, falls back to
// attribute 21.
QString SymbolName(TsubItem* item, const QString& language) {
    if (!item)
        return {};
    QString code = language;
    if (code != QLatin1String("E") && code != QLatin1String("T") && code != QLatin1String("S")) {
        const int chosen = EntrySettings::preference(QStringLiteral("Language")).trimmed().toInt();
        code = chosen == 1 ? QStringLiteral("E") : chosen == 2 ? QStringLiteral("T")
               : chosen == 3                  ? QStringLiteral("S")
                                              : QString();
    }
    QString name;
    if (code == QLatin1String("E"))
        name = item->getValue(10);
    else if (code == QLatin1String("T"))
        name = DeCodeChinese(item->raw36, 950);
    else if (code == QLatin1String("S"))
        name = DeCodeChinese(item->raw505, 936);
    return name.isEmpty() ? item->getValue(21) : name;
}

// "700" becomes "00700", while "AAPL" and symbols of five or more characters stay as they are.
QString PadSymbol(const QString& symbol) {
    bool whole = false;
    symbol.toLongLong(&whole);
    // The number reader accepts a leading sign, so signs are ruled out separately; otherwise "-5"
    // would become "000-5".
    if (!whole || symbol.size() >= 5 || symbol.startsWith(u'-') || symbol.startsWith(u'+'))
        return symbol;
    return symbol.rightJustified(5, u'0');
}

// Completes typed last digits to the whole price nearest the last one. With a last price of 19985
// and "12" typed, the search runs from 19936 to 20035 and stops at 20012. On failure price is left
// unchanged.
bool CompleteSmartPrice(const QString& lastPriceText, const QString& digits, double& price) {
    double last = 0;
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || digits.isEmpty() || !rt::TryStrToFloat(lastPriceText.trimmed(), last))
        return false;
    const qint64 r = qint64(std::nearbyint(last));
    // The window is 100 consecutive numbers, so among positive prices each ending from 0 to 99
    // occurs exactly once. Typed numbers above 99 match nothing. Below zero the remainder is
    // negative: with a last price of 20, "90" finds no match between -29 and 70.
    for (qint64 c = r - 49; c <= r + 50; ++c)
        if (c % 100 == n) {
            price = double(c);
            return true;
        }
    return false;
}

// Only the second "%s" is filled; the first stays in the result. A template with fewer than two
// comes back unchanged. The account is percent-encoded, so a space becomes "%20" and an "&" cannot
// start a new parameter.
QString WebStatementUrl(const QString& urlTemplate, const QString& account) {
    if (urlTemplate.isEmpty())
        return {};
    // Fill the second "%s" by position, so that a "%" in the account is never read as one.
    const int first = urlTemplate.indexOf(QLatin1String("%s"));
    const int second = first < 0 ? -1 : urlTemplate.indexOf(QLatin1String("%s"), first + 2);
    if (second < 0)
        return urlTemplate;
    return urlTemplate.left(second) +
           QString::fromLatin1(QUrl::toPercentEncoding(account.trimmed())) +
           urlTemplate.mid(second + 2);
}

// The choice between the two placements is fixed when the binding is made, but the service is
// looked up at each call, so a ticket may bind before the service exists. Without a service the
// answer is false.
TPlaceOrderEvent PlaceOrderBinding(bool calculateFirst) {
    // Whatever the ticket checked before, a field it holds refused sends nothing.
    if (calculateFirst)
        return [](QObject* sender, TzubOrder* order) {
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            // The order of the tests matters: the held-field check comes before the placement, so
            // a refusal ends the expression before anything is sent.
            return service && !EntryRefusal::StopIfHeld(sender) &&
                   service->CalculateAndPlaceOrder(sender, order);
        };
    return [](QObject* sender, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && !EntryRefusal::StopIfHeld(sender) && service->DoPlaceOrder(sender, order);
    };
}

// Numbers start at "1" and are unique only within one run of the program. The counter is a plain
// static without locking, so calls belong on one thread.
QString NextIdentifyID() {
    static quint64 counter = 0;
    return QString::number(++counter);
}

namespace {

// The single gate for showing account data: the account must be known to the model and its user
// open to the current profile. Null stands for every kind of refusal; AccountLabel is the one that
// tells the kinds apart.
TAccount* visibleAccount(const QString& account) {
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!accounts || !profile || HoldsFieldSeparator(account))
        return nullptr;
    TAccount* known = accounts->GetAccountInfo(account);
    return known && profile->isAccessableUser(known->UserID) ? known : nullptr;
}

}  // namespace

bool AccountVisible(const QString& account) {
    return visibleAccount(account) != nullptr;
}

QString AccountOfOrderOrTrade(TObjectRef object) {
    if (const TzubOrder* o = object.as<TzubOrder>())
        return o->account;
    if (const TzubTrade* t = object.as<TzubTrade>())
        return t->account;
    return {};
}

// An empty text means the account is unknown or not open to this user, or simply has no display
// name.
QString AccountDisplayName(const QString& account) {
    const TAccount* known = visibleAccount(account);
    return known ? known->DisplayAcctName : QString();
}

// Only the state Shown leaves anything in text. For the name "Main" and the user "U1" it is "Main
// [U1]" with the account first and "[U1] Main" otherwise.
AccountLabelState AccountLabel(const QString& account, bool accountFirst, QString& text) {
    // Cleared before any return, so that the label of the previous account cannot stay behind
    // under a new state.
    text.clear();
    if (account.isEmpty())
        return AccountLabelState::Empty;
    TAccountModel* accounts = TAccountModel::GetInstance();
    // The model is asked directly because visibleAccount gives null both for an unknown account
    // and for one of another user, and these two get different states here.
    const TAccount* known =
        accounts && !HoldsFieldSeparator(account) ? accounts->GetAccountInfo(account) : nullptr;
    if (!known)
        return AccountLabelState::Unknown;
    if (!visibleAccount(account))
        return AccountLabelState::Foreign;
    // Both values go into a single arg call: chained calls would replace a "%2" that happened to
    // stand inside the first name.
    text = accountFirst ? QStringLiteral("%1 [%2]").arg(known->DisplayAcctName, known->UserID)
                        : QStringLiteral("[%1] %2").arg(known->UserID, known->DisplayAcctName);
    return AccountLabelState::Shown;
}

// The selection is set before the event goes out, so a listener that reads slot 0 finds the new
// symbol. The order passed along lives only until this function returns and has nothing but its
// symbol filled in; listeners must not keep its address.
void AnnounceEntrySymbol(const QString& symbol) {
    TGlobalSelection::GetInstance().setValue(0, symbol);
    TzubOrder entry;
    entry.symbol = symbol;
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispathEntrySymbolChange(&entry);
}

void TakeKeysAfterCopy(QWidget* ticket, QWidget* field) {
    if (!ticket || !field || !field->isVisible() || !field->isEnabled())
        return;
    const TObjectRef last = TGlobalSelection::GetInstance().GetPointerValue(10000);
    QWidget* window = ticket->window();
    // The window is brought forward only if slot 10000 is empty or holds this very ticket. When it
    // holds another object the field still gets the focus within its own window, but that window
    // does not jump in front.
    if ((last.isNull() || last == TObjectRef(ticket)) && window != QApplication::activeWindow()) {
        window->raise();
        window->activateWindow();
    }
    field->setFocus();
}

// Falls back to 1 for the base currency, an empty one, data whose Status is not 1 and a rate of
// practically zero, so the result can be used as a factor or divisor without a further test.
double CurrencyRate(const QString& currency) {
    if (currency.isEmpty() || currency == TCurrencyProcessor::BaseCurrency())
        return 1;
    const TCurrencyData& data = TCurrencyProcessor::GetInstance().GetCurrencyData(currency);
    return data.Status == 1 && std::fabs(data.Rate) >= 1e-10 ? data.Rate : 1;
}

// Compared by range rather than with QChar's letter tests, which would also let in accented,
// Chinese and full-width characters.
bool IsSymbolChar(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'.' || c == u'/';
}

// Puts in thousands separators while the user types. The text passed must be the edit's present
// text, since the cursor is measured against it. Empty, unreadable and zero texts stay as typed.
void FormatQuantityText(QLineEdit* edit, const QString& text) {
    int value = 0;
    if (text.isEmpty() || !rt::TryStrToInt(QString(text).remove(u','), value) || value == 0)
        return;
    const QString formatted = QLocale(QLocale::English).toString(value);
    // Stops here when nothing would change. A handler of the edit's own text signal can therefore
    // call this without going round in circles.
    if (formatted == text)
        return;
    // The cursor keeps its distance from the end, as separators are added to its left. In "12345"
    // with the cursor after the 2 that distance is 3, so in "12,345" it lands after the comma.
    const int fromEnd = int(text.size()) - edit->cursorPosition();
    edit->setText(formatted);
    edit->setCursorPosition(std::max(0, int(formatted.size()) - fromEnd));
}

// The fallback applies only to a blank preference. Any text that does not start with Y, such as
// "1" or "true", counts as off even where the fallback is true.
bool PreferenceFlag(const char* key, bool fallback) {
    const QString v = EntrySettings::preference(QString::fromLatin1(key)).trimmed();
    if (v.isEmpty())
        return fallback;
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

int PreferenceInt(const char* key, int fallback) {
    int v = 0;
    return rt::TryStrToInt(EntrySettings::preference(QString::fromLatin1(key)).trimmed(), v)
               ? v
               : fallback;
}

// Builds one action per key, all sharing the same execute function, which receives the action and
// can tell the keys apart by Tag. Actions in the main window's range still appear in the returned
// list, but hidden and without a handler.
QList<rt::TAction*> MakeKeyActions(QObject* owner, const QString& category,
                                   std::initializer_list<TKeyAction> keys,
                                   const std::function<void(rt::TAction*)>& execute) {
    QList<rt::TAction*> actions;
    for (const TKeyAction& k : keys) {
        auto* action = new rt::TAction(owner, QString::fromLatin1(k.name));
        action->Tag = k.tag;
        action->Category = category;
        action->SetCaption(MarketViewSupport::caption(k.caption));
        action->setToolTip(MarketViewSupport::caption(k.hint));
        // 812 to 999 are the main window's own ids; the tickets' actions of their own lie
        // below and, for the newer tickets, from 1000 on.
        if (k.tag < 812 || k.tag >= 1000)
            action->OnExecute = execute;
        else
            action->Visible = false;
        actions << action;
    }
    return actions;
}

}  // namespace OrderEntryShared

// --- shared with the futures ticket ---
namespace OrderEntryShared {

// Slot 11000 holds the submit action of the ticket in use. A ticket going inactive clears the slot
// only if its own action is still there: if another ticket became active first, clearing without
// that test would remove the newcomer's action.
void HoldSubmitChangeAction(rt::TAction* action, bool active) {
    constexpr int kSubmitChangeTag = 11000;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (active)
        selection.SetPointerValue(kSubmitChangeTag, action);
    else if (selection.GetPointerValue(kSubmitChangeTag) == TObjectRef(action))
        selection.RemovePointerValue(kSubmitChangeTag);
}

// The submit function is kept inside the action, so whatever it captures has to live as long as
// the action does. Adding the action to the dialog is what lets its shortcut work there.
rt::TAction* MakeSubmitChangeAction(QWidget* dialog, std::function<void()> submit) {
    auto* action = new rt::TAction(dialog, QStringLiteral("keySubmitChangeAction"));
    action->Tag = 1400;
    action->SetCaption(QStringLiteral("keySubmitChangeOrder"));
    action->setToolTip(QStringLiteral("Submit When Change Order"));
    action->OnExecute = [submit = std::move(submit)](rt::TAction*) { submit(); };
    dialog->addAction(action);
    return action;
}

TPlaceOrderListEvent PlaceOrderListBinding() {
    // Linked orders go out together through the service's strategy placement: one question
    // for the bracket, and one refusal stops all of it.
    return [](std::vector<std::unique_ptr<TzubOrder>>& orders) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        if (!service || orders.empty())
            return false;
        QList<TzubOrder*> list;
        // The list only borrows the orders; the vector goes on owning them, and they are gone once
        // the caller drops it.
        for (auto& order : orders)
            list << order.get();
        return service->PlaceStrategyOrders(list, nullptr, 1);
    };
}

}  // namespace OrderEntryShared

// --- trading sessions and investor identity ---
namespace OrderEntryShared {

namespace {

// The order carries meaning: TradingSessionOfFlags keeps the last match, so FullSession has to
// stay at the end.
const std::pair<int, const char*> kSessionFlags[] = {
    {0x100000, "PreMarket"}, {0x200000, "PostMarket"}, {0x800000, "FullSession"}};

}  // namespace

// The full session is offered only where both the early and the late session are, since it spans
// the two.
QStringList TradingSessionKeys(bool preMarket, bool postMarket) {
    QStringList keys;
    if (preMarket)
        keys << QStringLiteral("PreMarket");
    if (postMarket)
        keys << QStringLiteral("PostMarket");
    if (preMarket && postMarket)
        keys << QStringLiteral("FullSession");
    return keys;
}

// Every key other than the first two, an empty one included, reads as the full session, so callers
// should have a real key in hand.
QString TradingSessionCaption(const QString& key) {
    if (key == QLatin1String("PreMarket"))
        return MarketViewSupport::caption("Pre-Market");
    if (key == QLatin1String("PostMarket"))
        return MarketViewSupport::caption("Post-Market");
    return MarketViewSupport::caption("Full Session");
}

// An unknown or empty key gives 0, which adds no bit to an order's flags.
int TradingSessionFlag(const QString& key) {
    for (const auto& [bit, name] : kSessionFlags)
        if (key == QLatin1String(name))
            return bit;
    return 0;
}

// With several bits set the later table entry wins: 0x100000 together with 0x800000 gives
// "FullSession". No bit gives an empty key.
QString TradingSessionOfFlags(int flags3) {
    QString key;
    for (const auto& [bit, name] : kSessionFlags)
        if (flags3 & bit)
            key = QString::fromLatin1(name);
    return key;
}

// Blank entries are dropped before the first three are taken, so "1, 2,,3,4" shows as "BCAN:
// 1,2,3". With no id at all the whole caption is empty rather than a bare "BCAN: ".
QString HKBCANCaption(const QString& account) {
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!accounts || account.isEmpty())
        return {};
    QString text;
    accounts->GetHKBCAN(account, text);
    QStringList ids;
    for (const QString& id : text.split(u','))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids.isEmpty() ? QString() : QStringLiteral("BCAN: ") + ids.mid(0, 3).join(u',');
}

}  // namespace OrderEntryShared

namespace OrderEntryShared {

// Asks whether the widget itself was hidden, not whether it can be seen now. The answer is
// therefore already right while the ticket around it is not yet on screen, when isVisible would
// say false.
bool Shown(const QWidget* w) {
    return w && !w->isHidden();
}

// Takes a null box quietly. A change made here emits toggled but not clicked, so only handlers of
// the former hear of it.
void Untick(QCheckBox* box) {
    if (box && box->isChecked())
        box->setChecked(false);
}

}  // namespace OrderEntryShared

namespace OrderEntryShared {

namespace {

QStringList upperList(const QString& commaText) {
    QStringList list;
    for (const QString& e : commaText.split(u','))
        if (!e.trimmed().isEmpty())
            list << e.trimmed().toUpper();
    return list;
}

}  // namespace

// Makes sure that defaultExchange is never empty and is always a member of exchanges, so a list
// filled from them can select it. Names are kept in upper case.
TPrincipalMarkets TPrincipalMarkets::Load() {
    TPrincipalMarkets m;
    m.exchanges = upperList(EntrySettings::clientApp(QStringLiteral("exchangelist")));
    m.defaultExchange =
        EntrySettings::clientApp(QStringLiteral("defaultPrincipalMarket")).trimmed().toUpper();
    // The configured default comes first, then the first listed exchange, then "HKFE". With
    // "cme,hkfe" listed and no default set, the default becomes "CME".
    if (m.defaultExchange.isEmpty())
        m.defaultExchange = m.exchanges.isEmpty() ? QStringLiteral("HKFE") : m.exchanges.first();
    if (!m.exchanges.contains(m.defaultExchange))
        m.exchanges << m.defaultExchange;
    m.cffeExchanges = upperList(EntrySettings::clientApp(QStringLiteral("APrincipalMarketList")));
    if (!m.cffeExchanges.contains(QLatin1String("CFFE")))
        m.cffeExchanges << QStringLiteral("CFFE");
    m.byAccountType = EntrySettings::clientApp(QStringLiteral("CustomerType"))
                          .trimmed()
                          .startsWith(u'G', Qt::CaseInsensitive);
    return m;
}

// Gives 1, 2 or 3 for customer types S, A and G, but only on an exchange in cffeExchanges. 0
// covers everything else: another exchange, an unknown account or a different type.
int AccountPrincipalCode(const TPrincipalMarkets& markets, const QString& account,
                         const QString& exchange) {
    if (account.isEmpty() || exchange.isEmpty() ||
        !markets.cffeExchanges.contains(exchange, Qt::CaseInsensitive))
        return 0;
    TAccountModel* model = TAccountModel::GetInstance();
    const TAccount* info = model ? model->GetAccountInfo(account) : nullptr;
    if (!info)
        return 0;
    const QString type = info->CustomerType.trimmed().toUpper();
    return type == QLatin1String("S") ? 1 : type == QLatin1String("A") ? 2
                                          : type == QLatin1String("G") ? 3
                                                                        : 0;
}

}  // namespace OrderEntryShared

namespace OrderEntryShared {

namespace {

// The roles' colours in one palette change, and none when the widget has them already: each
// change travels through the widget's children and restyles them.
struct TRoleColour {
    std::initializer_list<QPalette::ColorRole> roles;
    rt::TColor colour;
};
// greyDisabled: the scheme's colours are those of a live entry; a disabled one keeps the
// system's greyed text and face, so that a locked field does not look as if it could be typed
// into.
void setPaletteColours(QWidget* w, std::initializer_list<TRoleColour> colours,
                       bool greyDisabled = false) {
    QPalette palette = w->palette();
    for (const TRoleColour& rc : colours)
        for (QPalette::ColorRole role : rc.roles)
            palette.setColor(role, rt::toQColor(rc.colour));
    // Has to follow the loop above, because setting a colour without a group writes it into the
    // disabled group as well.
    if (greyDisabled) {
        const QPalette system = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText,
                                         QPalette::ButtonText, QPalette::Base, QPalette::Button})
            palette.setColor(QPalette::Disabled, role, system.color(QPalette::Disabled, role));
    }
    // The masks are compared too: two palettes can show equal colours while one merely inherits
    // them. Without that test a colour that happens to match the parent's would not be fixed on
    // the widget and would follow the parent later.
    if (palette != w->palette() || palette.resolveMask() != w->palette().resolveMask())
        w->setPalette(palette);
}
void setPaletteColour(QWidget* w, std::initializer_list<QPalette::ColorRole> roles, rt::TColor colour) {
    setPaletteColours(w, {{roles, colour}});
}

}  // namespace

// The user's own preference goes before the client's setting, and "DefaultColor" closes the chain,
// so the name is never empty.
QString SchemeName() {
    QString scheme = EntrySettings::preference(QStringLiteral("Color")).trimmed();
    if (scheme.isEmpty())
        scheme = EntrySettings::clientApp(QStringLiteral("color")).trimmed();
    return scheme.isEmpty() ? QStringLiteral("DefaultColor") : scheme;
}

// Takes a snapshot: after the view's colours change, the set has to be made again and the widgets
// painted anew.
TControlColours ControlColoursOf(const TFrameKx2Base& view) {
    TControlColours c;
    c.labelFont = view.LabelFontColor;
    c.dataFont = view.DataColor;
    c.entryBack = view.coEntryInactiveBground;
    c.normalBack = view.NormalInputBackColor;
    c.border = view.coBorderColor;
    c.arrow = view.coArrowColor;
    c.checkBack = view.coCheckBackColor;
    c.checkTick = view.coCheckTickColor;
    c.buttonFont = view.ButtonFontColor;
    c.buttonBack = view.ButtonBackColor;
    return c;
}

// clNone serves as the mark for a missing key, so a scheme that names clNone itself also gets the
// fallback.
rt::TColor SchemeColour(const QString& scheme, const char* key, rt::TColor fallback) {
    const rt::TColor v = TUserConfigMgr::GetInstance().GetColorValueDef(
        scheme, QString::fromLatin1(key), rt::clNone);
    return v == rt::clNone ? fallback : v;
}

namespace {
struct TPlainColour {
    rt::TColor TFrameKx2Base::*member;
    const char* key;
    rt::TColor plain;
};

// Each colour the scheme leaves out takes its plain system colour.
void keepPlain(TFrameKx2Base& view, const QString& scheme,
               std::initializer_list<TPlainColour> colours) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // Asks the store for the key's text instead of judging the view's present colour, so a colour
    // the scheme does name stays even if it looks like a default.
    for (const TPlainColour& c : colours)
        if (store.GetStrValue(scheme, QString::fromLatin1(c.key)).isEmpty())
            view.*c.member = c.plain;
}
}  // namespace

void KeepEntriesReadable(TFrameKx2Base& view, const QString& scheme) {
    keepPlain(view, scheme,
              {{&TFrameKx2Base::coEntryInactiveBground, "coEntryInactiveBground", rt::clWindow},
               {&TFrameKx2Base::DataColor, "DataColor", rt::clWindowText},
               {&TFrameKx2Base::NormalInputBackColor, "NormalInputBackColor", rt::clWindow}});
}

// Includes KeepEntriesReadable, so a view with buttons and check boxes needs only this call. It
// must come before ControlColoursOf if the replaced colours are to reach the widgets.
void KeepControlsReadable(TFrameKx2Base& view, const QString& scheme) {
    KeepEntriesReadable(view, scheme);
    keepPlain(view, scheme,
              {{&TFrameKx2Base::ButtonBackColor, "ButtonBackColor", rt::clBtnFace},
               {&TFrameKx2Base::ButtonFontColor, "ButtonFontColor", rt::clBtnText},
               {&TFrameKx2Base::coCheckBackColor, "coCheckBackColor", rt::clWindow},
               {&TFrameKx2Base::coCheckTickColor, "coCheckTickColor", rt::clWindowText},
               {&TFrameKx2Base::coArrowColor, "coArrowColor", rt::clWindowText},
               {&TFrameKx2Base::coBorderColor, "coBorderColor", rt::clBtnShadow}});
}

// Reads name=value items. An item without a name is dropped, the first of two equal names wins and
// only the first equals sign divides: "a=1,b=x=y,a=2" gives a as "1" and b as "x=y".
QMap<QString, QString> LayoutValues(const QByteArray& data) {
    QMap<QString, QString> values;
    for (const QString& item : rt::splitCommaText(GetString(data))) {
        const int eq = item.indexOf(u'=');
        if (eq > 0 && !values.contains(item.left(eq)))
            values.insert(item.left(eq), item.mid(eq + 1));
    }
    return values;
}

// Refuses empty texts and control characters, line breaks and tabs among them. A bar is refused as
// well unless the caller's field may hold one.
bool LayoutFieldUsable(const QString& text, bool barAllowed) {
    if (text.isEmpty() || (!barAllowed && text.contains(u'|')))
        return false;
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

void HandOnAccount(TAccountEdit* edit, bool locked) {
    const QString account = edit->text().trimmed();
    // Validation stands last, so it does not run for an empty or locked field. Only an account
    // that passes reaches slot 10, where other views can pick it up.
    if (!account.isEmpty() && !locked && edit->ValidateAccountId())
        TGlobalSelection::GetInstance().setValue(10, account);
}

void PaintLabels(std::initializer_list<QWidget*> widgets, const TControlColours& c) {
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        if (auto* group = qobject_cast<Fennick::TColorGroupBox*>(w)) {
            group->SetFontColor(c.labelFont);
            group->SetBorderColor(c.border);
        } else {
            setPaletteColour(w, {QPalette::WindowText, QPalette::Text}, c.labelFont);
        }
    }
}

// The widgets with colour setters of their own are handled first and leave the loop, so their
// palette is not touched. Price and quantity edits take just the border that way and go on to the
// palette for the rest. Null widgets are passed over.
void PaintEntries(std::initializer_list<QWidget*> widgets, const TControlColours& c,
                  rt::TColor back) {
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        if (auto* list = qobject_cast<Fennick::TColorCombobox*>(w)) {
            list->SetFontColor(c.dataFont);
            list->SetColor(back);
            list->SetBorderColor(c.border);
            list->SetArrowColor(c.arrow);
            continue;
        }
        if (auto* edit = qobject_cast<Fennick::TColorEdit*>(w)) {
            edit->SetFontColor(c.dataFont);
            edit->SetColor(back);
            edit->SetBorderColor(c.border);
            continue;
        }
        if (auto* price = qobject_cast<TPriceEntryEdit*>(w))
            price->SetBorderColor(c.border);
        else if (auto* qty = qobject_cast<TQuantityEdit*>(w))
            qty->SetBorderColor(c.border);
        // A plain drop-down list draws its face in the button colour.
        if (qobject_cast<QComboBox*>(w))
            setPaletteColours(w,
                              {{{QPalette::Text, QPalette::WindowText, QPalette::ButtonText},
                                c.dataFont},
                               {{QPalette::Base, QPalette::Button}, back}},
                              true);
        else
            setPaletteColours(w,
                              {{{QPalette::Text, QPalette::WindowText, QPalette::ButtonText},
                                c.dataFont},
                               {{QPalette::Base}, back}},
                              true);
    }
}

void PaintCheckBoxes(std::initializer_list<QWidget*> widgets, const TControlColours& c) {
    // A null or unsuitable widget fails both casts and is left alone, so callers may list widgets
    // that were not made.
    for (QWidget* w : widgets)
        if (auto* box = qobject_cast<Fennick::TColorCheckBox*>(w)) {
            box->SetBoxBackColor(c.checkBack);
            box->SetBorderColor(c.border);
            box->SetTickColor(c.checkTick);
        } else if (qobject_cast<QCheckBox*>(w)) {
            // A plain box draws its box in the base colour, its tick in the text colour and
            // its caption, a label, in the label colour.
            setPaletteColours(w, {{{QPalette::Base}, c.checkBack},
                                  {{QPalette::Text}, c.checkTick},
                                  {{QPalette::WindowText}, c.labelFont}});
        }
}

void PaintButtons(std::initializer_list<QWidget*> widgets, rt::TColor font, rt::TColor back) {
    for (QWidget* w : widgets) {
        if (auto* button = qobject_cast<Fennick::TeButton*>(w)) {
            button->SetFontColor(font);
            button->SetColor(back);
        } else if (auto* toggle = qobject_cast<Fennick::TColorButton*>(w)) {
            toggle->SetFontColor(font);
            toggle->SetBGColor(back);
        } else if (qobject_cast<QAbstractButton*>(w)) {
            setPaletteColours(w, {{{QPalette::ButtonText}, font}, {{QPalette::Button}, back}});
        }
    }
}

namespace {

// The scheme's button text where it reads on the face, else black or white, whichever does:
// a side colour made for text on a dark ground is a light face under light button text.
rt::TColor captionOn(rt::TColor face, rt::TColor text) {
    const auto luminance = [](rt::TColor colour) {
        const QColor c = rt::toQColor(colour);
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double f = luminance(face), t = luminance(text);
    if ((std::max(f, t) + 0.05) / (std::min(f, t) + 0.05) >= 3)
        return text;
    return (1.05 / (f + 0.05)) > ((f + 0.05) / 0.05) ? rt::clWhite : rt::clBlack;
}

}  // namespace

// The colour set is taken by value because its data font is changed here; the caller's set stays
// as it was for the widgets painted after this.
void PaintGreyPickers(std::initializer_list<QWidget*> widgets, TControlColours c) {
    const rt::TColor grey = 0x00808080;
    c.dataFont = captionOn(grey, c.dataFont);
    PaintEntries(widgets, c, grey);
}

// In the two named schemes the side colours fill the buttons and the caption is fitted to them; in
// the others they colour the text on the ordinary button face. Only the black scheme touches the
// date picker, which may be null.
void PaintSideButtons(QWidget* buy, QWidget* sell, const QString& scheme, rt::TColor buyColour,
                      rt::TColor sellColour, const TControlColours& c, QWidget* datePicker) {
    const bool black = scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0;
    if (black || scheme.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0) {
        PaintButtons({buy}, captionOn(buyColour, c.buttonFont), buyColour);
        PaintButtons({sell}, captionOn(sellColour, c.buttonFont), sellColour);
        if (black)
            PaintGreyPickers({datePicker}, c);
    } else {
        PaintButtons({buy}, buyColour, c.buttonBack);
        PaintButtons({sell}, sellColour, c.buttonBack);
    }
}

}  // namespace OrderEntryShared

namespace OrderEntryShared {

// Adds up what can be sold from the symbol's position and, for accounts with automatic conversion,
// from the position linked to it. No portfolio or no position gives 0. Quantities of the two
// positions are added as they are.
double SellablePositionQty(const QString& account, const QString& symbol, bool gCustomer,
                           const QStringList& t1Markets, bool includeStockSI) {
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(account) : nullptr;
    if (!portfolio)
        return 0;
    TPositionListClass& positions = portfolio->Positions;
    TPositionDataClass* main = positions.GetPositionByKey(symbol);
    const bool autoConvert = TAccountRiskManModel::IsAutoConvertSymbol(account);
    TPositionDataClass* linked = nullptr;
    // A position names its partner by StaticKey; one that names itself has none. Without a
    // position under the symbol's key, the search by symbol may still find one held under another
    // key.
    if (main && autoConvert && !main->StaticKey.isEmpty() && main->StaticKey != symbol)
        linked = positions.GetPositionByKey(main->StaticKey);
    else if (!main && autoConvert)
        linked = positions.FindPositionBySymbol(symbol);
    auto t1 = [&t1Markets](const QString& exchange) {
        for (const QString& e : t1Markets)
            if (e.trimmed().compare(exchange, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto sellable = [&](TPositionDataClass* p) {
        const int type = p->GetProductType();
        // Types 2 and 3 count the whole quantity with nothing taken off for pending sells, and
        // nothing at all for a G customer.
        if (type == 2 || type == 3)
            return gCustomer ? 0.0 : p->Qty;
        if (gCustomer || t1(p->GetExchange())) {
            // Here only the opening quantity may be sold, so today's purchases do not count. An
            // opening 1000 with 300 sold and 200 pending leaves 500; a deposit of 100 and a
            // withdrawal of 50 make it 550 when includeStockSI is set.
            double v = p->BODQty - p->GetSellQty() - p->GetPendingSellQty();
            if (includeStockSI)
                v += p->DepositQty - p->WithdrawQty;
            return v;
        }
        // Qty already reflects today's trades, so only the pending sells come off: 1000 with 200
        // pending leaves 800.
        return p->Qty - p->GetPendingSellQty();
    };
    double s = 0;
    if (main) {
        s = sellable(main);
        const int type = main->GetProductType();
        // Sells under a CCOG investor id do not use up the ordinary sellable quantity.
        if (type != 2 && type != 3)
            s += main->CCOGSellQty + main->CCOGPendingSellQty;
    }
    // The search can lead back to the same position, which must not be counted twice.
    if (linked && linked != main)
        s += sellable(linked);
    // Negative sums, as when pending sells exceed the holding, and rounding remainders both end as
    // 0.
    return s < 1e-6 ? 0 : s;
}

}  // namespace OrderEntryShared

// --- the simple futures ticket, shared with the futures ticket ---
namespace OrderEntryShared {

// Codes are matched exactly, in upper case. manualMarket matters for "MO" alone, and an unknown
// code gives 0, meaning no special type.
quint32 SimpleTypeFlags(const QString& code, bool manualMarket) {
    using namespace OrderFlags;
    if (code == QLatin1String("MO"))
        return KindMarket | (manualMarket ? Manual : 0u);
    if (code == QLatin1String("STOPLIMIT"))
        return StopLimit;
    if (code == QLatin1String("STOPMKT"))
        return KindStopMarket;
    if (code == QLatin1String("FOK"))
        return FOK;
    if (code == QLatin1String("FAK"))
        return FAK;
    return 0;
}

// Puts contracts ending in 3M first, the other single contracts next in their given order, and
// spreads last: A1, A1/A2, A2, A3M becomes A3M, A1, A2, A1/A2. The slash is tested first, so a
// spread ending in 3M stays among the spreads.
QStringList ArrangeContractRows(const QStringList& sorted) {
    QStringList plain, spreads;
    for (const QString& row : sorted) {
        if (row.isEmpty())
            continue;
        if (row.contains(u'/'))
            spreads << row;
        else if (row.contains(QLatin1String("3M")) && row.right(2).compare("3M", Qt::CaseInsensitive) == 0)
            plain.prepend(row);
        else
            plain << row;
    }
    return plain + spreads;
}

namespace {

double goodTillNumber(const QString& text) {
    double value = 0;
    return rt::TryStrToFloat(text.trimmed(), value) ? value : 0;
}

}  // namespace

// Accepts shorter lists, working out what is absent from the order's quantity. An empty list gives
// a default object.
TGoodTillInfo TGoodTillInfo::Read(const QStringList& info, double orderQty) {
    TGoodTillInfo g;
    if (info.isEmpty())
        return g;
    g.date = info.at(0).trimmed();
    if (info.size() >= 2)
        g.price = goodTillNumber(info.at(1));
    g.total = info.size() >= 3 ? rt::StrToIntDef(info.at(2).trimmed(), 0) : orderQty;
    // The order's quantity is what is still open, so the difference is what has been done: a total
    // of 10 with 4 open gives 6. Without a total field, total equals orderQty and done is 0. This
    // line needs total to be set first.
    g.done = info.size() >= 4 ? std::trunc(goodTillNumber(info.at(3))) : g.total - orderQty;
    if (info.size() >= 5)
        g.last = goodTillNumber(info.at(4));
    return g;
}

// The new quantity counts only the open part, so the total is written as done plus newQty: with 6
// done and 5 wanted it is 11. Reading the list again with 5 gives the same done.
QStringList TGoodTillInfo::Rewritten(double newQty) const {
    return {date, rt::FloatToStr(price),
            rt::FormatFloat(QStringLiteral("0.#######"), done + newQty),
            rt::FormatFloat(QStringLiteral("0.#######"), done), rt::FloatToStr(last)};
}

// Splits an algo text into bare names and name=value pairs: "MO:Level=3;X" gives the names "MO"
// and "X" and the value "3" under "Level". Colons and semicolons both become commas, so a value
// cannot contain either.
TGroupAlgoEntries TGroupAlgoEntries::Read(const QString& algo) {
    TGroupAlgoEntries entries;
    QString text = algo;
    text.replace(u';', u',').replace(u':', u',');
    for (const QString& entry : rt::splitCommaText(text)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0) {
            if (!entry.trimmed().isEmpty())
                entries.names << entry.trimmed();
        } else {
            entries.values.insert(entry.left(eq).trimmed(), entry.mid(eq + 1).trimmed());
        }
    }
    return entries;
}

// Takes eight digits run together as well as the form with slashes, which is ten characters long
// and so is not cut up. Anything else gives an invalid date.
QDate ReadActivationDate(const QString& text) {
    QString t = text.trimmed();
    if (t.size() == 8)
        t = t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6);
    return QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
}

// Six characters are read as hours, minutes and seconds, so "093000" becomes "09:30:00"; a text
// with colons has eight and is read as it is. Unreadable text gives an invalid time.
QTime ReadActivationTime(const QString& text) {
    QString t = text.trimmed();
    if (t.size() == 6)
        t = t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4);
    return QTime::fromString(t, QStringLiteral("HH:mm:ss"));
}

namespace {

// Keeps a drop-down list open when the user double-clicks the box: the first click opens it, and
// the second would close it again. It watches the pop-up window, because that is where the mouse
// events go while the list is open. Being a child of the combo, it goes when the combo goes, so
// m_combo does not outlive its target.
class TQuickSecondClick : public QObject {
public:
    TQuickSecondClick(QComboBox* combo, QWidget* list) : QObject(combo), m_combo(combo) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                // Each opening starts the time afresh, so the grace period belongs to the present
                // opening and not to an earlier one.
                m_opened.start();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease: {
                // The list grabs the mouse while open: a click on the box itself closes it.
                const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                // Compared in screen coordinates, as the event's own position is relative to the
                // pop-up and not to the box.
                const bool onBox =
                    QRect(m_combo->mapToGlobal(QPoint(0, 0)), m_combo->size()).contains(at);
                // Returning true swallows the event before the list sees it. Only the first second
                // after opening counts; a click on the box after that closes the list as usual.
                // Clicks on the list's rows lie outside the box and pass at any time.
                if (onBox && m_opened.isValid() && m_opened.elapsed() < 1000)
                    return true;
                break;
            }
            default:
                break;
        }
        return false;
    }

private:
    QComboBox* m_combo;
    QElapsedTimer m_opened;
};

}  // namespace

// Call it once for each combo, since every call installs a further filter. The combo owns the new
// object, so nothing has to be kept or deleted by the caller.
void KeepListOpenOnQuickSecondClick(QComboBox* combo) {
    // The view's parent is the list's pop-up window, made with the view.
    if (combo && combo->view() && combo->view()->parentWidget())
        new TQuickSecondClick(combo, combo->view()->parentWidget());
}

}  // namespace OrderEntryShared
