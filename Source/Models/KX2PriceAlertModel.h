#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TsubItem;
class TsubMgr;

// One price alert: a symbol's bid, ask or last price watched against an upper and a lower
// threshold, and what to do when one is reached. Its text form is one comma text of
// name=value items, one line of the alert file each.
class TPriceAlertObj {
public:
    enum TAction { PopUpMsg = 0, ActiveOrd = 1, PopMsgNActOrd = 2, Nothing = 3 };

    QString Id;
    QString Symbol;
    double PrcDspRatio = 1.0;
    double AbovePrice = 0;
    double BelowPrice = 0;
    int Side = -1;  // 1 bid, 2 ask, 3 last
    double LastPrice = 0;
    int Action = Nothing;
    QString OrderNumber;
    bool IsMonitor = false;
    double TriggerPrice = 0;
    double AlertedTime = 0;  // runtime date-time
    bool IsAlerted = false;
    bool IsCheckAbvPrc = false;
    bool IsCheckBlwPrc = false;
    bool IsBondFormat = false;
    int Denominator = 0;
    QString Remark;

    // Every field but Id.
    void Assign(const TPriceAlertObj& source);
    QString Encode() const;
    // Reads a comma text that names the symbol and at least one threshold; any other text
    // leaves the record as it is. A text without "Action" keeps the record's action, so an
    // alert that does nothing reads back as one.
    void Decode(const QString& text);

    static QString ActionCode(int action);  // "PopUpMsg", ... ; empty for 3
};

// The store of the workstation's price alerts: the ones not fired (running or stopped) and
// the fired ones, each list in its own order. It watches the symbols of running alerts, fires
// an alert once its price crosses a threshold, announces every change on its two channels and
// keeps everything in the alert file. What a fired alert does is the control's business
// (OnAlerted), run after the market-data update that fired it has been handled.
class TKX2PriceAlertModel {
public:
    TKX2PriceAlertModel();
    ~TKX2PriceAlertModel();
    TKX2PriceAlertModel(const TKX2PriceAlertModel&) = delete;
    TKX2PriceAlertModel& operator=(const TKX2PriceAlertModel&) = delete;

    static TKX2PriceAlertModel* GetInstance();
    // Drops the process's model (tests).
    static void ResetInstance();

    static inline const QString AddChannel = QStringLiteral("CID_PRCALERTADDALERTOBJ");
    static inline const QString UpdateChannel = QStringLiteral("CID_PRCALERTOBJUPDATE");

    TPriceAlertObj* FindAlert(const QString& id) const;
    bool IsActive(const QString& id) const { return m_activeById.contains(id); }
    // Adds a copy as a new alert and answers the model's record.
    TPriceAlertObj* AddAlert(const TPriceAlertObj* record);
    void UpdateAlert(const TPriceAlertObj* record);
    void DeleteAlerts(const QStringList& ids);
    void DeleteAlerts(const TPriceAlertObj* record);
    void RunAlert(TPriceAlertObj* record);
    void StopAlert(TPriceAlertObj* record);
    void RunAll();
    void StopAll();
    void WatchSymbol(TPriceAlertObj* record);
    void OnSymbolData(void* item);
    void LoadFromFile();
    bool SaveToFile();

    QList<TPriceAlertObj*> ActiveAlerts() const;
    QList<TPriceAlertObj*> AlertedAlerts() const;
    // The watched symbols as symbol=count entries.
    QStringList WatchedSymbols() const;

    [[nodiscard]] TNotifyHandle AddAlertListener(TObjectRef key, TChangeNotifyEvent handler);
    [[nodiscard]] TNotifyHandle AddUpdateListener(TObjectRef key, TChangeNotifyEvent handler);

    // Called, after the update that fired it, with a copy of the fired record.
    std::function<void(const TPriceAlertObj& record)> OnAlerted;
    // The alert file; the working folder's "KX2Alert.alt" unless set (tests).
    QString FileName = QStringLiteral("KX2Alert.alt");
    // Where the live items come from; TsubMgr::last unless set.
    std::function<TsubMgr*()> Subscriptions;
    // Saving after every change is on unless a bulk loader turns it off.
    bool AutoSave = true;

private:
    struct Watch {
        TsubItem* item = nullptr;
        int count = 0;
        // The item goes with its manager (a reconnect or a new session makes another).
        std::weak_ptr<TsubMgr*> lifetime;
        bool managed = false;
        bool itemAlive() const;
    };
    // Whether the symbol's listener sits on this live item; a stale entry is dropped.
    bool watching(const QString& symbol, TsubItem* item);
    struct Prices {
        bool live = false;
        bool have[4] = {false, false, false, false};
        double value[4] = {0, 0, 0, 0};  // by attribute: 1 bid, 2 ask, 3 last
    };
    TsubItem* liveItem(const QString& symbol) const;
    void listen(const QString& symbol, TsubItem* item);
    void unlisten(const QString& symbol);
    void MarkAlerted(TPriceAlertObj* record);
    bool owns(const TPriceAlertObj* record) const;
    bool CheckTrigger(TPriceAlertObj* record, const Prices& prices) const;
    QString nextId();
    void insertActive(std::unique_ptr<TPriceAlertObj> record);
    std::unique_ptr<TPriceAlertObj> takeActive(const QString& id);
    void changed();

    // Both lists own their records; the active records are also listed per symbol, in list
    // order, so an update reads only its own symbol's alerts.
    std::vector<std::unique_ptr<TPriceAlertObj>> m_active, m_alerted;
    QHash<QString, TPriceAlertObj*> m_activeById, m_alertedById;
    QHash<QString, std::vector<TPriceAlertObj*>> m_bySymbol;
    QStringList m_watchOrder;
    QHash<QString, Watch> m_watched;
    int m_counter = 0;
    quint64 m_deletions = 0;
    bool m_fileLoaded = false;
    TChangeNotifier m_notifier;
    // The queued actions of fired alerts run on it, and die with the model.
    std::unique_ptr<QObject> m_context;
};
