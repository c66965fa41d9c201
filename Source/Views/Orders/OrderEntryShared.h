#pragma once

#include <QDate>
#include <QTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include "ChangeNotifier.h"
#include "rtColor.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDate;
class QWidget;
class QLineEdit;
class QObject;
class TAccount;
class TAccountEdit;
class TFrameKx2Base;
class TNotifyHandle;
class TPriceEntryEdit;
class TSpreadTable;
namespace rt {
class TAction;
}
class TsubItem;
class TzubOrder;

// What the order tickets share whatever their base: the refusal of texts that would break
// the order command's fields, and the binding of the place event to the order action service.
namespace OrderEntryShared {

using TPlaceOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

// "|", CR or LF end a field or the whole command line.
bool HoldsFieldSeparator(const QString& text);
// Free texts (references and the like) also travel inside comma lists of name=value pairs.
bool HoldsFreeTextSeparator(const QString& text);
// The largest quantity an edit of 32 bits holds with room to spare: maximum and copied
// quantities are clamped to it.
constexpr double MaxEditQuantity = 2100000000.0;
double ClampEditQuantity(double quantity);

// The price the maximum-buy quantity is worked out at: the entered price, or, when that is
// nought (within Epsilon), the item's last price (3), replaced by the ask (2) while the buy
// side is chosen or the bid (1) while the sell side is. SideDown: 0 buy, 1 sell, else none.
double MaxBuyPrice(double entered, TsubItem* item, int sideDown, double epsilon = 1e-8);
// Whole lots the buying power pays at Price: Trunc(BuyingPower / Price / Lot + Epsilon) x Lot,
// 0 when any of them is nought, clamped for the quantity edit.
double MaxBuyQuantity(double buyingPower, double price, int lot, double epsilon = 1e-8);
// What the account may spend on a symbol of Currency: its trade limit (the web trade limit
// when ShowWebTLForIMode is on); with multi-currency trading the limit of the currency's own
// record, converted at Rate, else of its "GROUP" record.
double BuyingPower(const TAccount& account, const QString& currency, double rate);

// The tag-40 bits of a stop's trigger direction against the symbol's reference price: its
// last price (3), or its previous close (31) when neither the last (3) nor attribute 17 is set.
enum : int { StopEqualFlag = 0x800, StopUpFlag = 0x800000, StopDownFlag = 0x1000000 };
// The position an account may sell in a symbol: T+1 markets and customers of type G count
// from the opening quantity, others from the position; the symbol's linked row of an
// account that converts symbols is added. Never below 0.
double SellablePositionQty(const QString& account, const QString& symbol, bool gCustomer,
                           const QStringList& t1Markets, bool includeStockSI);
QString StopReferenceText(TsubItem* item);
// Up above the reference, equal at it, down below it; 0 when the reference is empty or not
// a number.
int StopDirectionFlags(double stopPrice, const QString& referenceText);

// Good-till orders: the week's expiry is the coming Friday (today on a Friday, six days on
// from a Saturday); a chosen date lies between today and today + LimitDays.
QDate ComingFriday(const QDate& today);
QDate ClampGoodTillDate(const QDate& chosen, const QDate& today, int limitDays);
// The good-till list (tag 1304): today, the price in its shortest exact form, the quantity,
// and two noughts.
QString GoodTillList(const QDate& today, double price, double quantity);
// The expiry's text in the order (tag 495), and its reading, always "yyyy/MM/dd".
QString GoodTillDateText(const QDate& date);
QDate ReadGoodTillDate(const QString& text);

// The at-close auction order with a level ("MO:Level=3") and its reader: the level of an
// algo text holding "MO:", 1 when it does not read or is outside 1..9.
QString AuctionLevelAlgo(int level);
int ReadAuctionLevel(const QString& algoText);

// The symbol's name in the ticket's language ("E", "T" or "S"; any other follows the
// Preference Language), its full name (21) when that one is empty.
QString SymbolName(TsubItem* item, const QString& language);
// The largest order quantity of the symbol: the configured maximum of its product for
// products of type 2 and 3, else the Preference StockMaxLotSize; that preference alone
// without a symbol.
int MaxOrderQuantity(TsubItem* item);
// The bond price denominator of a symbol carrying one (attribute 1500): the preference's
// when it is not -1, else the symbol's own; 0 for a symbol that is no bond.
int BondDenominator(TsubItem* item, int preferred);
// The edits price in fractions of the denominator, or plainly for 0.
void SetBondPricing(std::initializer_list<TPriceEntryEdit*> edits, int denominator);
// The price and stop edits take the symbol's tick table; one not loaded yet is asked for, the
// price edit goes without meanwhile and both take it on arrival while wait is held. A ticket
// with further price edits hears of the table (nullptr while it is missing) through others.
void TakeSpreadTable(const QString& tableId, TPriceEntryEdit* price, TPriceEntryEdit* stop,
                     QObject* owner, TNotifyHandle& wait,
                     std::function<void(TSpreadTable*)> others = {});
// A symbol that reads as a whole number, left-padded with "0" to five characters.
QString PadSymbol(const QString& symbol);
// Two typed digits complete a price near the last one: of the whole numbers from the last
// price (rounded, halves to even) - 49 to + 50, the first whose last two digits they are.
// False when there are no digits or no last price.
bool CompleteSmartPrice(const QString& lastPriceText, const QString& digits, double& price);

// The web statement's address: the template's first "%s" stays for the user id, the second
// takes the account, URL-encoded, so that nothing typed can add a placeholder.
QString WebStatementUrl(const QString& urlTemplate, const QString& account);

// The place event of a ticket: calculate first (the charges answer places the order) or
// place at once, both through the program's order action service.
TPlaceOrderEvent PlaceOrderBinding(bool calculateFirst);
// A ticket's own mark for the calculate-first answer. A counter, not an address: a closed
// ticket's mark is never handed to a later one.
QString NextIdentifyID();
// Whether the account model knows the account and the logged-in user may see its user.
bool AccountVisible(const QString& account);
// The display name of an account the logged-in user may see; empty otherwise.
QString AccountDisplayName(const QString& account);
// What an account's name label shows: "[user] name", or "name [user]" when the account
// comes first. Nothing for an empty account; an unknown one leaves the label as it is; the
// account of a user the logged-in user may not act for is to be emptied with its label.
enum class AccountLabelState { Empty, Unknown, Foreign, Shown };
AccountLabelState AccountLabel(const QString& account, bool accountFirst, QString& text);
// The views that follow a ticket's symbol take it: global selection 0 and the entry symbol
// change with an order that carries only the symbol.
void AnnounceEntrySymbol(const QString& symbol);

// After an order or a price was copied into a ticket, its field takes the keys. The ticket
// the user works in (the last one made active, or any while none was) also brings its window
// forward when that is not the active one, as a floating ticket is beside the quote the price
// was picked in: the typed quantity would otherwise land in the quote's code box.
void TakeKeysAfterCopy(QWidget* ticket, QWidget* field);
// The rate that converts a currency's amounts into the base currency: 1 for the base
// currency, one without a rate and a rate of nought.
double CurrencyRate(const QString& currency);
// The account of an order or a trade that an order list announces; empty for anything else.
// A ticket that shows maximum quantities replays that account's portfolio when it is its own.
QString AccountOfOrderOrTrade(TObjectRef object);

// A typed symbol holds digits, Latin letters, "." and "/" (suffixes and classes).
bool IsSymbolChar(QChar c);
// Thousands separators as the user types a quantity, the caret keeping its distance from
// the end.
void FormatQuantityText(QLineEdit* edit, const QString& text);
// A control the ticket has not hidden (it may sit in a window not yet shown).
bool Shown(const QWidget* w);
// Unticks a ticked box, so that its toggled handlers run only on a change.
void Untick(QCheckBox* box);
// A flag or number preference with the value it has when the user never set it.
bool PreferenceFlag(const char* key, bool fallback);
int PreferenceInt(const char* key, int fallback);

// One keyboard action of a ticket: its name, action id, caption and hint (resource texts).
struct TKeyAction {
    const char* name;
    int tag;
    const char* caption;
    const char* hint;
};
// The ticket's keyboard actions in the category: tags 812 to 999 are the main window's
// view-switching ids, hidden and without a handler; the others run Execute.
QList<rt::TAction*> MakeKeyActions(QObject* owner, const QString& category,
                                   std::initializer_list<TKeyAction> keys,
                                   const std::function<void(rt::TAction*)>& execute);

}  // namespace OrderEntryShared

// --- shared with the futures ticket ---
namespace OrderEntryShared {

// The change dialogs' submit action: held under the main window's selection tag 11000 while
// its dialog is active (the main window's keySubmitChangeOrder runs it), released when the
// dialog leaves unless another dialog took the tag since.
void HoldSubmitChangeAction(rt::TAction* action, bool active);
// A change dialog's submit action ("keySubmitChangeOrder", action tag 1400), running submit;
// added to the dialog, so that a modal dialog answers its key itself.
rt::TAction* MakeSubmitChangeAction(QWidget* dialog, std::function<void()> submit);

// The place event of a ticket's linked orders (a bull and bear parent and its legs): the
// service's strategy placement takes the list with one confirmation.
using TPlaceOrderListEvent = std::function<bool(std::vector<std::unique_ptr<TzubOrder>>& orders)>;
TPlaceOrderListEvent PlaceOrderListBinding();

}  // namespace OrderEntryShared

// --- trading sessions and investor identity, shared by the stock and dealer tickets ---
namespace OrderEntryShared {

// The session keys a user may choose, in list order: PreMarket and PostMarket by their
// entitlements, FullSession when both are held.
QStringList TradingSessionKeys(bool preMarket, bool postMarket);
// The list's text of a key ("Pre-Market", "Post-Market", "Full Session"), translated.
QString TradingSessionCaption(const QString& key);
// The tag-491 bit of a session key (0 for none) and the key of an order's bits, the later
// session winning; empty when the order asks for none.
int TradingSessionFlag(const QString& key);
QString TradingSessionOfFlags(int flags3);
// Aggregated orders carry this tag-491 bit.
constexpr int AggregatedFlag = 0x1000000;
// The markets whose orders carry a principal and an open/close choice: the CLIENT APP
// exchangelist with the default principal market, the markets choosing with the China-futures
// list (APrincipalMarketList and always CFFE), and whether the account's customer type gives
// that choice (CustomerType beginning with G).
struct TPrincipalMarkets {
    QStringList exchanges;
    QString defaultExchange;
    QStringList cffeExchanges;
    bool byAccountType = false;
    static TPrincipalMarkets Load();
};
// The China-futures code an account's customer type gives on a China-futures market: "S" 1,
// "A" 2, "G" 3; 0 for any other, an unknown account or another market.
int AccountPrincipalCode(const TPrincipalMarkets& markets, const QString& account,
                         const QString& exchange);
// "BCAN: " and at most the first three of the account's Hong Kong BCANs; empty when the
// account has none.
QString HKBCANCaption(const QString& account);

}  // namespace OrderEntryShared

// --- the colour scheme on a ticket's controls ---
namespace OrderEntryShared {

// The colour scheme the user chose: Preference Color, else CLIENT APP color, else
// "DefaultColor".
QString SchemeName();
// What a scheme gives the controls of a ticket, by their role.
struct TControlColours {
    rt::TColor labelFont = 0, dataFont = 0, entryBack = 0, normalBack = 0, border = 0, arrow = 0,
               checkBack = 0, checkTick = 0, buttonFont = 0, buttonBack = 0;
};
// The roles' colours as a view read them from the scheme (TFrameKx2Base::InitializeColor).
TControlColours ControlColoursOf(const TFrameKx2Base& view);
// A key of the scheme, or the fallback where the scheme leaves it out.
rt::TColor SchemeColour(const QString& scheme, const char* key, rt::TColor fallback);
// A scheme that names no entry background, data colour or input background would leave black
// text on black fields: those of the view keep the system's window colours.
void KeepEntriesReadable(TFrameKx2Base& view, const QString& scheme);
// The same for the buttons, the check boxes, the lists' arrows and the borders as well.
void KeepControlsReadable(TFrameKx2Base& view, const QString& scheme);
// The name=value pairs of a ticket's layout (comma text in UTF-16 bytes); the first of a
// repeated name counts.
QMap<QString, QString> LayoutValues(const QByteArray& data);
// A saved value that a layout may put into a ticket's field: not empty and free of control
// characters (and of "|" unless the field travels encoded), so a layout file can never reach
// an order command with them.
bool LayoutFieldUsable(const QString& text, bool barAllowed = false);
// Leaving a ticket hands a usable account that is not locked on to the views that follow the
// current account (global selection 10).
void HandOnAccount(TAccountEdit* edit, bool locked);
// Labels and group captions take the label font colour (groups also the frame colour).
void PaintLabels(std::initializer_list<QWidget*> widgets, const TControlColours& c);
// Edits and lists: data font, the given background, the frame and, for lists, the arrow.
void PaintEntries(std::initializer_list<QWidget*> widgets, const TControlColours& c,
                  rt::TColor back);
// Check boxes: box background, frame and tick (a plain box's caption in the label colour).
void PaintCheckBoxes(std::initializer_list<QWidget*> widgets, const TControlColours& c);
// Buttons: font and face.
void PaintButtons(std::initializer_list<QWidget*> widgets, rt::TColor font, rt::TColor back);
// The black scheme's grey date and time pickers: their text in the data colour where it reads
// on the grey, else in black or white.
void PaintGreyPickers(std::initializer_list<QWidget*> widgets, TControlColours c);
// The side buttons: the side colours in their fonts on the button face, or, in the schemes
// "BlackStyleColor" and "DayStyleColor", on their faces in the button font; the black scheme
// also greys the expiry date.
void PaintSideButtons(QWidget* buy, QWidget* sell, const QString& scheme, rt::TColor buyColour,
                      rt::TColor sellColour, const TControlColours& c, QWidget* datePicker);

}  // namespace OrderEntryShared

// --- the simple futures ticket ---
namespace OrderEntryShared {

// The tag-40 bits of an order-type code of the simple ticket (LO, MO, STOPLIMIT, STOPMKT,
// FOK, FAK): a market order is kind 1, with the manual bit where the market is manual.
quint32 SimpleTypeFlags(const QString& code, bool manualMarket);
// A sorted contract list as the ticket offers it: the rolling "3M" contract first, spreads
// ("/") last, empty rows dropped.
QStringList ArrangeContractRows(const QStringList& sorted);

// The good-till list of an order being changed (tag 1304): the date text, the price, the
// total quantity (field 3, or the order's quantity without it), the quantity done before
// (field 4 truncated, or the total less the order's quantity without it) and the last value;
// unreadable numbers are 0. A change writes the list back with the total as done + new.
struct TGoodTillInfo {
    QString date;
    double price = 0, total = 0, done = 0, last = 0;
    static TGoodTillInfo Read(const QStringList& info, double orderQty);
    QStringList Rewritten(double newQty) const;
};


// The algo command of a group-ticket order (tag 440) as its change dialog reads it: ";" and
// ":" separate entries as "," does, most of them KEY=value; a bare entry ("VWAP" before its
// ":") is a name alone.
struct TGroupAlgoEntries {
    QMap<QString, QString> values;
    QStringList names;
    static TGroupAlgoEntries Read(const QString& algo);
    bool Has(const QString& name) const { return names.contains(name) || values.contains(name); }
    QString Value(const QString& key) const { return values.value(key); }
};
// The activation date and time of such an order: "yyyyMMdd" and "HHmmss" get their
// separators, then the text is read as "yyyy/MM/dd" or "HH:mm:ss"; invalid when it is not.
QDate ReadActivationDate(const QString& text);
QTime ReadActivationTime(const QString& text);

// A list a trader opens with a quick second click (a double click) stays open: the second
// click on the box within a second of the list opening would close it again at once.
void KeepListOpenOnQuickSecondClick(QComboBox* combo);

}  // namespace OrderEntryShared

