#pragma once

#include "OrderActionSet.h"

#include "ChangeNotifier.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;
class QWidget;
class TAttrObject;
class TMsgForm;
class TSoundAlert;
class TZUBDlgbox;
class TZUBOrderBaseList;
class TexchOrder;
class TzubOrder;
class TzubTrade;
struct TDispatchItem;

// The session's one reaction to what happens to orders and trades after they left a ticket:
// status and trade sounds, task-bar flashes, completion and reject pop-ups, order and
// exchange-order error texts and the dialog that resubmits an order the order server's
// checks refused. Sounds, dialogs and most messages start only once the order action
// service has sent a command from this terminal (activateErrorHandle).
class TAlerter {
public:
    // Notification kinds, as the main window registers the alerter.
    enum Kind { OrderListKind = 0, ServerAlertKind = 1, OrvoErrorKind = 2, ManualTradeKind = 3 };
    // Bits of the kinds enabled.
    enum KindBit {
        StatusAlerts = 1,
        WarningDialog = 2,
        ExchErrorBox = 4,
        ExchErrorMessage = 8,
        TradeSounds = 16,
        OrvoErrorBox = 32
    };

    TAlerter();
    virtual ~TAlerter();
    TAlerter(const TAlerter&) = delete;
    TAlerter& operator=(const TAlerter&) = delete;

    // Slots in the order subclasses rely on.
    virtual void HandleCrossErrorOrder(TzubOrder* order, bool cancelled);
    virtual void dispatcherrorOrder(TzubOrder* order);
    virtual void dispatchOrder(TzubOrder* order);
    virtual void dispatchTrade(TzubTrade* trade);
    virtual void processGeneralErr(const TAttrObject* message);
    virtual void receiveMessage(TObjectRef object, int kind);
    virtual void ProcessSettlement(const QString& text);

    void activateErrorHandle(bool on) { m_errorHandleActive = on; }
    void updateSound();
    void UpdateMsgPopUp();
    void onDataPrecisionUpdate();

    // --- set by the main window ---
    TSoundAlert* SoundPlayer = nullptr;
    QString LoginUser;
    TZUBOrderBaseList* OrderList = nullptr;
    QStringList* ActedOnOrders = nullptr;
    quint8 KindsEnabled = 0x3F;

    std::function<void(TzubOrder* order, int choice)> OnOrderErrorReply;
    std::function<void(TAlerter* alerter, TzubOrder* order)> OnInstanceApproval;
    std::function<void(TAlerter* alerter, TzubOrder* order, TOrderActionSet& actions)>
        OnGetOrderActions;
    std::function<void(TzubOrder* order, int kind)> OnRequestError;
    std::function<void(TzubOrder* order)> OnNeedApproveOrder;
    std::function<void(TAlerter* alerter, TzubOrder* order)> OnOrderChangeErrorReply;
    // Runs the warning dialog modally; the form's own exec unless replaced.
    std::function<int(TMsgForm& form)> RunMsgForm;

    // --- helpers of the warning dialog ---
    QString GetOrderErrorMessage(const TzubOrder& order) const;
    void setOddLotExchange(TzubOrder& order) const;
    static bool IsSelfTradeError(const TzubOrder& order);
    // Seconds of the day from the last eight characters ("hh:nn:ss").
    static int getSecond(const QString& text);
    // The fill lines of a completed order: one per price, "price @ qty".
    QString getTradeMsg(const TzubOrder& order) const;
    // The first item runs to the first ":", the rest from two characters on, cut at CR LF.
    static QStringList GetSplitList(const QString& text);

    // The pop-ups shown and not yet closed (completion and reject boxes).
    QList<QPointer<TZUBDlgbox>> Popups;

    struct Settings {
        QString compOrderSound, inacOrderSound, rejOrderSound, tradeArriveSound,
            manTradeArriveSound, partOrderSoundFile;
        bool compOrdSound = false, inacOrdSound = false, rejOrdSound = false,
             compTradeSound = false, compManTradeSound = false, partOrderSound = false;
        bool compPopup = false, fakFokWarning = false;
        int defaultPrecision = 0;
        bool orderErrorAlert = true, exchErrorAlert = true;
        bool rejectWarning = false;
        int rejectWarningTimeDiff = 30;
        int tradeSoundMode = 0;
        bool shortSellSkip = false, submitAnywayOn = false, oddLotEntitled = false;
        bool needShowApproveDialog = true, needShowConfirmDialog = true;
        bool skipSubErrBySessionID = false, needShowINACAlertBox = true;
        int popupTime = 0;
        bool submitAsOddlotDefaultCancel = false, tradeFlash = false, minorAlerterPopOut = false;
    };
    Settings& settings() { return m_settings; }

    // This session's order source and session key, as its own orders carry them.
    static QString SessionOrderSource();
    static QString SessionKey();

protected:
    // A colour of the scheme named by CLIENT APP "color" ($00BBGGRR), kNoColour when the
    // scheme or the key is missing.
    static constexpr int kNoColour = -1;
    static int SchemeColour(const char* key);
    static void ColourForm(TMsgForm& form);
    void dispatchOrvoError(TzubOrder* order);
    void dispatchExch(TexchOrder* exch);
    void dispatchErrorExch(TexchOrder* exch);
    bool validateErrorExch(TexchOrder* exch) const;
    bool isMyErrorExchBySessionKey(TexchOrder* exch) const;
    bool isMyErrorExchByExchErrList(TexchOrder* exch) const;
    void decideCompletionPopup(TzubOrder* order);
    void PopUpOrderCompletedInfoBox(TzubOrder* order);
    void PopUpOrderRejectWarningBox(TzubOrder* order);
    void refusedChangeDialog(TzubOrder* order);
    // The text with ". " made line breaks and, outside English, the library's prefix.
    QString errorMessage(const QString& text, int code, int subCode) const;
    // True when the text differs from the one shown last under that key (and stores it).
    bool newErrorText(const QString& key, const QString& text);
    QString currencyLine(const TzubOrder& order) const;
    void play(const QString& file) const;
    bool ownSource(const TzubOrder& order) const;
    QString loginUser() const;
    int runForm(TMsgForm& form);
    TZUBDlgbox* newPopup(const QString& text, int colour);

    Settings m_settings;
    bool m_errorHandleActive = false;
    QHash<QString, QString> m_shownTexts;
    QSet<QString> m_completionShown, m_rejectShown;
    QHash<QString, double> m_filledQty;
    std::vector<TNotifyHandle> m_handles;
};

// The internet client's alerter: pop-ups of the client's own account and its sounds.
class TiAlerter : public TAlerter {
public:
    void receiveMessage(TObjectRef object, int kind) override;
    void dispatchOrder(TzubOrder* order) override;
    void dispatchTrade(TzubTrade* trade) override;
};

// The AE client's alerter: error replies first, then the dealing desk's dispatch.
class TAEAlerter : public TAlerter {
public:
    void receiveMessage(TObjectRef object, int kind) override;
};

// The flasher of pending alerts: every 2000 ms while alerts are pending it flashes the
// registered views' windows and plays the alert sound.
class TAlertControlMgr {
public:
    TAlertControlMgr();
    ~TAlertControlMgr();
    TAlertControlMgr(const TAlertControlMgr&) = delete;
    TAlertControlMgr& operator=(const TAlertControlMgr&) = delete;

    void ReceiveAlertOrder(const TDispatchItem& item, bool remove);
    void ReceiveAddAlertForm(QWidget* view);
    void ReceiveRemoveAlertForm(QWidget* view);
    void tick();
    bool Active() const;
    int PendingCount() const { return int(m_pending.size()); }
    void Start();
    // Ends the cycle and stops the views flashing.
    void Stop();
    // Flags 1 flash the caption once, 0 stop.
    void FlashViews(int flags);

    // The player of the sound file; none means no sound. PlaySound, when set, plays in
    // its place.
    TSoundAlert* SoundPlayer = nullptr;
    std::function<void(const QString& file)> PlaySound;
    // Flashes a view's own window (the platform's alert unless set).
    std::function<void(QWidget* window, int flags)> FlashWindow;
    QString SoundFile;
    bool FlashOn = false;

private:
    QSet<QString> m_pending;
    QList<QPointer<QWidget>> m_views;
    std::unique_ptr<QTimer> m_timer;
};
