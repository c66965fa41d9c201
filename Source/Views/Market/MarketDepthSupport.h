#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "ChangeNotifier.h"

#include <functional>
#include <vector>

class QComboBox;
class QWidget;
class TElHashList;
class TPriceSource;
class TsubList;

// What the depth and China quote views share: the order-depth source the main window binds,
// the user's exchange order numbers that mark own orders in the order books, the decimals
// of a tick ladder, and the symbol box of the views.
namespace MarketDepthSupport {

// Makes the source both order-depth frame classes subscribe through (the order-depth server's
// manager); nullptr lets them use the program's price source.
void bindOrderDepthSource(TPriceSource* source);

// The exchange order numbers of the session's orders, kept as the order list changes; keys
// only. Lives for the rest of the run.
TElHashList* ownOrderNumbers();

// The most decimals of a tick ladder; -1 when it is not known.
int ladderDecimals(const QString& spreadID);

// An editable symbol box: Enter hands its trimmed text over. A text holding "|", CR or LF
// never reaches a subscription.
QComboBox* symbolBox(QWidget* parent, std::function<void(const QString&)> onEnter);

// A number of a layout or an attribute; text that is not a number counts as 0.
int layoutNumber(const QString& text);
// Starts the one load of the start-of-day file the quote frames place their ladders with,
// from the address the login or the settings give (nothing without one); later calls find
// it started. A failed load is logged at Error.
void startBodDataLoad();

// CLIENT APP ExchangeList (comma text, blanks left out), and the exchanges the main window
// gathered from market data, for when the profile lists none.
QStringList exchanges();
QStringList gatheredExchanges();

// Asks for the group list of a name. A complete list goes to onComplete at once and nullptr
// comes back; otherwise onComplete waits on it (under the owner and procedure), waitText is
// logged and the list comes back so that the caller can drop the wait.
TsubList* awaitList(const QString& name, const void* owner, const QByteArray& procedure,
                    std::function<void(TsubList*)> onComplete, const QString& waitText);
// Takes the listener off the list (if any, and while the list exists) and forgets the list.
void dropList(TsubList*& list, const void* owner, const QByteArray& procedure);
// Takes every wait the owner placed off its list: for an owner that goes.
void dropAllLists(const void* owner);
// The list's members, without the empty ones when asked.
QStringList members(const TsubList* list, bool nonEmptyOnly);
// Selects the text in the box when it lists it; tells whether it did.
bool selectText(QComboBox* box, const QString& text);

}  // namespace MarketDepthSupport

class QObject;
class TOrderDepthFrameBase;
class TsubItem;
class TzubOrder;

// The exchange -> underlying -> symbol boxes of both order-depth views, filled from the
// market-data group lists, with the choices that wait for those lists, the following of the
// globally selected symbol and the order server's reload of a depth. The two views differ in
// small points (Enhanced below); each binds its own rows and caption.
class TOrderDepthCascade {
public:
    TOrderDepthCascade(TOrderDepthFrameBase* frame, QComboBox* market, QComboBox* underlyer,
                       QComboBox* symbol, bool enhanced, const QString& logName);
    ~TOrderDepthCascade();
    TOrderDepthCascade(const TOrderDepthCascade&) = delete;
    TOrderDepthCascade& operator=(const TOrderDepthCascade&) = delete;

    void SetExchangeList(const QStringList& list);
    void SetSymbolList(TsubList* list);
    // Without exchanges the symbols are the members of the "HSI" group.
    void requestHsi();
    void UpdateExchList(const QStringList& list);
    void SetExch(const QString& exchange);
    void setUnderlyer(const QString& underlying);
    void setSymbol(const QString& symbol);
    void setPendSymbol(const QString& symbol);
    void UpdateSymbol(const QString& selected);
    void UpdateUIBySymbol();
    // The boxes' handlers.
    void marketChange();
    void underlyerChange();
    void symbolChange();
    // Asks the order server for a fresh depth of the current symbol; nothing without one.
    void Reload();
    // Starts loading what a layout left pending.
    void startLoading(bool marketRowShown);
    // Sets the frame up from the preferences, offers the exchanges (or the "HSI" members),
    // binds the reload to the order server and listens to the global symbol and the hub's
    // preference channels for as long as the cascade lives.
    void setUp(QObject* owner, std::function<void()> updateFont, std::function<void()> updateColor);

    QString CurrentMarket, CurrentUnderlyer, CurrentSymbol;
    QString PendMarket, PendUnderlyer, PendSymbol;
    int LinkState = 0;
    // Whether the exchange row shows and how it is shown or hidden; the view's caption.
    std::function<bool()> marketRowVisible;
    std::function<void(bool)> showMarketRow;
    std::function<void()> resetCaption;
    // Whether a followed symbol goes through its exchange's lists (else it is shown at once).
    std::function<bool()> followsThroughLists;
    // The order server's depth request (the order action control's in the program).
    std::function<bool(void* sender, TzubOrder* order)> ReloadTarget;

private:
    void processGetUnderlyerComplete(TsubList* list);
    void processGetSymbolComplete(TsubList* list);
    void ReceiveSymbol(TsubItem* item);
    void watchItem(TsubItem*& slot, TsubItem* item, const QByteArray& procedure,
                   std::function<void(TsubItem*)> onData);
    void dropItem(TsubItem*& slot, const QByteArray& procedure);
    void showFirstSymbol();

    TOrderDepthFrameBase* m_frame;
    QComboBox* m_market;
    QComboBox* m_underlyer;
    QComboBox* m_symbol;
    bool m_enhanced;
    QString m_logName;
    bool m_underlyersInit = false, m_symbolsInit = false;
    bool m_sortUnderlyers = true;
    TsubList* m_marketList = nullptr;
    TsubList* m_underlyerList = nullptr;
    TsubItem* m_awaited = nullptr;
    TsubItem* m_uiItem = nullptr;
    std::vector<TNotifyHandle> m_handles;
};
