#pragma once

#include "ChangeNotifier.h"
#include "Kx2BaseMain.h"
#include "rtStringList.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class TDesktopLayout;
class TFrmLoading;
class TKx2ModelSet;
class TKx2ScreenLock;
class TMessageBarPanel;
class TSocketInstance;
class TRiskManRecord;
class TRiskManModel;
class TSoundAlert;
class TInstanceApprovalControl;
class TZUBReqOrderList;
class TAttrObject;
class TpriceBr;
class TPopupMsgForm;
class TAlert_Form;
class TConvertSymbolMgr;
class TsubItem;
class TsubList;
class TsubListData;
class TsubMgr;
class orderITS;
class zubServiceClient;
struct TConstructMeta;

// The main window's CLIENT APP settings, read once when the window is made.
struct TMainFormSettings {
    bool optionsPLPrice = false;
    bool middlePLPrice = false;
    bool popUpException = true;
    QString ordBookSoundAlert, ordBookSalesSoundAlert, errOrdWarnSoundFile, allocateOrdSoundFile,
        combineOrdSoundFile;
    bool ordBookFlash = false, errOrdWarnFlash = false, allocateOrdFlash = false,
         combineOrdFlash = false, manualTradeFlash = false;
    bool loadAcctStatus = false;
    QString symbolmapDLL;
    int plUpdateInterval = 5000;
    bool pnlMon = false;
    QString ikxOverrideOP = QStringLiteral("I");
    QString kxOverrideOP = QStringLiteral("D");
    bool comFeeCalculate = false;
    QString dataPoweredBy;
    int dataPoweredByWidth = 200;
    bool showIndexInfoMenu = true;
    bool pnlVsCost = false;
    bool aioEntry = false;
    // "HSI" for a stock trader, "IDXHSI" for a futures trader, else empty.
    QString indexSymbol;
};

// The main window of the program: started after login in its connection mode, it opens the
// server connections of that mode, builds the mode's model set, shows the status and
// message bars and the menus of every registered view, restores and saves the desktop,
// reacts to the servers' beginning-of-day and session-end items, locks, unlocks and closes.
class TFormMain : public TKx2BaseMain {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // False when the session has no id: the start-up then runs no message loop.
    bool StartUpOK() const { return m_startUpOk; }
    int ConnectionMode() const { return m_mode; }

    // --- start-up ---
    void FormCreate();
    void FormShow();
    void DDSSubscriptionInit();
    void PriceDDSSubscriptionInit();
    void subscrbeMarketList();
    void subscrbeMarketCategory();
    void processSpreadUpdate(const QString& tableId);
    void HandleMarketListUpdate(TsubItem* item);
    void SetMenuCategoryStyle();
    void SetLockScreenMenu();
    void ToggleMainMenu(bool enabled);
    void OnTimerHandlerFormShown();
    void initializeMainFormSetting();
    // Vendor price feeds: fallback takes the broker's own price server section.
    void ConnectStockPriceDDS(bool fallback);
    void ConnectFuturePriceDDS(bool fallback);
    void processPriceDDSMessage(QObject* sender, const QByteArray& line);
    const TMainFormSettings& Settings() const { return m_settings; }
    // The market-data notice of the status bar (powered-by panel).
    void ToggleHSIInfoBar(bool show);
    QString GetHSIInfoBarCaption() const;
    void TurnOnDayStyleColor();
    void TurnOnNightStyleColor();
    void updateColor() override;
    void SetAlertForm(const QString& schemeName);
    void updateDataPrecision();
    void updateFlashConfig();
    // The derivative lookup the price frames ask (prodType 3: options).
    static bool OnGetDerivativeProductInfo(const QString& exchange, const QString& symbol,
                                           QString& suffix, double& strike, int& month, int& year,
                                           bool& isCall);
    QString MapLayoutCaption(const QString& name);
    // Shows a start-up page modally; false when the user refused it.
    bool showAnnouncement(bool stayOnTop, int kind);
    void HandleLoadConsentResult(const TAttrObject* reply);
    void InitialOthers();
    void ResetAppCaption();

    // --- connections ---
    void ConnectDB();
    void ConnectNetWork();
    void KXServerOnConnect(TSocketInstance* socket);
    void ServerOnConnect(bool connected, TSocketInstance* socket, const QString& statusText,
                         const QString& label, int panel);
    void PriceDDSOnConnect(QObject* client, bool connected);
    void DepthDDSOnConnect(QObject* client, bool connected);
    void ITSOnConnect(orderITS* sender);
    void UpdateStatusPanel(int panel, const QString& label, const QString& statusText);
    void modifyStatusBarColor();
    bool checkSocketsStatus() const;
    void resetIsNewConnectStatus();
    void processMsgBoxClickEven(const QString& label);
    // The reconnect values of the i-Mode and AE-Mode price and depth clients: silent retry
    // count, silent retry interval, normal retry interval (ms).
    struct TReconnectValues {
        int silentCount = 1, silentInterval = 1000, normalInterval = 60000;
    } ReconnectValues;

    // --- price server routing ---
    static void getHostNPort(const QString& text, QString& name, int& port, QString& host);
    void ProcessMultiDDSInfo(TsubList* list);
    void ProcessPrcDDSRule(TsubItem* item);
    void ProcessPrcDDSSocket(const QString& name, const QString& host, const QString& portText);
    // The user's "PriceDDS" risk attribute moves the main price socket and opens the
    // secondary servers it routes by exchange.
    void UpdatePriceDDS(const TRiskManRecord* record);
    bool GetPriceDDSInfo(QString& host, int& port) const;
    void defaultDDSUpdate(TSocketInstance* socket, const QString& host, int port);
    void RemovePrcDDSSocket(const QString& name);
    bool IsChgPriceDDSSocketIns(const TSocketInstance* socket) const;
    void bindPriceDDS(TRiskManModel* risk);
    void HandleLoadAccountInfo4CBTL(TObjectRef event);
    QStringList SecondaryPriceServers() const { return m_secondaryPriceServers; }
    // Whether a price host named by a server item may be connected to: only the hosts of
    // the configuration (zub.ini's sections and CLIENT APP AllowedPriceHosts).
    bool IsAllowedPriceHost(const QString& host, int port) const;

    // --- BOD refresh and session end ---
    void QueryIntraDayUpdate();
    void HandleRefreshBOD(TsubItem* item);
    void RefreshBODTimer();
    void RefreshBOD();
    // The BOD refresh and the BOD-update broadcast report the portfolios again.
    void RefreshPortfolios();
    void HandleIntraDayRefresh(TsubItem* item);
    void QuerySummaryMessage();
    void HandleSummaryUpdate(TsubItem* item);
    void ReceiveHeartBeatUpdate(TObjectRef item);
    void queryBarMessage();
    void ProcessSessionDisconnect(int code);
    void HandleITSVerifyFailed();
    void ShowPwdExpireWarning();
    // The password-expiry notice while it is up.
    QWidget* PwdExpireBox() const { return m_pwdExpireBox; }
    // What the order server sent that the order book could not take as it stood, told on
    // the desk in one window that collects the lines and never takes the focus.
    void ShowReconcileNotice(const QStringList& lines);
    TPopupMsgForm* ReconcileNotice() const;
    bool RefreshPending() const { return m_refreshPending; }
    QStringList PendingRefreshExchanges() const;
    int RefreshBODDelay() const { return m_refreshBODDelay; }
    void SetRefreshBODDelay(int seconds) { m_refreshBODDelay = seconds; }
    QTimer* BODTimer() const { return m_bodTimer; }
    // What RefreshBOD reloads, in order (logged, and kept for the tests).
    QStringList RefreshLog;
    // Draws the delay of a BOD refresh (tests fix it).
    std::function<int(int delaySeconds)> DrawRefreshDelay;

    // --- model set ---
    void InitialModelofDBMode();
    void InitialModeOfNetWorkMode();
    // A master user's own account is known: the status bar names the master.
    void HandleMasterReady();
    void InitialModelOfAEMode();
    // The DB-Mode rows of the account, risk attribute and product master models.
    void bindDBModels();
    // The request list and instant approval of the dealing desk, after the model set.
    void makeRequestServices();
    TKx2ModelSet* ModelSet() const { return m_modelSet.get(); }

    // --- menus ---
    void RefreshMainMenu();
    void clearMainMenu();
    QMenu* MenuOfCategory(int category) const;
    QMenu* TopMenu(const QString& name) const;
    void HandleFormChildCreated(TFormChild* form);
    void MenuWindowClick(QAction* item);
    void ModeSwitchTo(bool dock);

    // --- status and message bars ---
    void InitPopupSummaryIDs();
    void HandleMainFormCaptionChanged();
    void updateBarMessage();
    void updateMessage(const QString& text);
    // Makes the bar's scroll timer (object name "TimerBar"); it runs while a step can be
    // seen. The start-up does this when the bar is configured.
    void startMessageBar();
    void TimerBarTimer();
    QStatusBar* statusAppMain = nullptr;
    QString PanelText(int panel) const;
    bool PanelAlarm(int panel) const;
    int PanelCount() const;
    QWidget* PanelBar = nullptr;
    QLabel* lbBarMsg = nullptr;

    // --- layouts ---
    void SaveLayout(const QString& fileName) override;
    void LoadLayout(const QString& fileName, bool realTime, bool isDefaultLayout) override;
    void AutoSaveLayout(const QString& userId) override;
    void AutoLoadLayout(const QString& userId) override;
    void ConstructRunTimeItem(const TConstructMeta& item, bool isDefaultLayout);
    void TimerLoadDefaultDesktop();
    void SaveAsClientDefaultLayout();
    void LoadClientDefaultLayout();
    void LoadDefaultLayout();
    void LoadMultiDefaultLayout(const QString& fileName);
    void RealTimeLoadLayout();
    void RealTimeSaveLayout();
    void CloseAllScreenForm();
    void ProcessMaskUI(bool unmask);
    void updateLanguage();
    // The texts of the menu bar and the status bar in the language just switched to.
    void retranslateDesk();
    bool DesktopLoaded() const { return m_desktopLoaded; }
    // The loading page over the window while the first desktop loads; null once it closed.
    TFrmLoading* LoadingPage() const;
    void InitialLoadingPage();
    void OnTimerLoadingComplete();
    QList<TFormChild*> HostWindows() const;

    // --- lock and close ---
    void ProcessAutoLockNotifyEvent();
    void HandleManualLockUI() override;
    void MenuLockScreenClick();
    bool ProcessLogout();
    void ActionExitExecute();
    void HandleITSDDSDisconnect();
    TKx2ScreenLock* ScreenLock() const { return m_lock.get(); }
    bool LoggedOut() const { return m_loggedOut; }

    // The program folder (layouts shipped with the program), the folder the program runs in.
    static QString ProgramFolder();

    // The connections the window opened.
    TsubMgr* PriceManager() const { return m_priceMgr; }
    TsubMgr* DepthManager() const { return m_depthMgr; }
    TsubMgr* OrderDataManager() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool FormClose();
    void FormDestroy();
    QString userId() const;
    QString clientApp(const QString& key) const;
    bool preferenceOn(const QString& key) const;
    TsubMgr* controlItemManager() const;
    TsubItem* subscribeControlItem(const QString& name);
    void buildStatusBar();
    void setPanel(int panel, const QString& text, bool alarm);
    void setPanelWidth(int panel, int width);
    void buildMenus();
    void addMenuItem(QMenu* menu, const QString& caption, std::function<void()> handler);
    void connectInstanceSockets();
    // One of DB-Mode's two main data links (prices, depth) from its zub.ini section.
    TSocketInstance* mainDataSocket(const QString& section, const QString& service,
                                    std::unique_ptr<zubServiceClient>& client);
    void makePriceManager(zubServiceClient* client);
    void notifyServerState(TSocketInstance* socket, bool connected);
    QString labelOf(TSocketInstance* socket, int& panel) const;
    void scheduleRefreshBOD();
    void loadWithMenuOff(const std::function<void()>& load);
    void closeForms(const QString& what);
    void setPoweredBy();
    QString menuText(const char* key) const;
    void switchColorStyle(bool day);
    void connectVendorFeeds();
    void connectVendorFeed(bool stock, bool fallback);
    void LoadIcon();
    void makeIndexBar();
    void LoadBrokerMap();
    void statusAppMainClick(const QPoint& at);
    void makeAlertForm();
    void InitialLayoutLang();
    void LastLogonInfoClick();
    void HandleSupportUpload();

    int m_mode = 0;
    bool m_startUpOk = false;
    bool m_newCategoryStyle = false;
    bool m_lockScreen = false;
    bool m_startLayout = false;
    bool m_brokerMapAsked = false;
    QStringList m_secondaryPriceServers, m_repointing;
    bool m_repointingOn = false;
    QPointer<TFrmLoading> m_loadingPage;
    QTimer* m_loadingTimer = nullptr;
    bool m_destroying = false;
    bool m_closing = false;
    bool m_loggedOut = false;
    QString m_baseCaption;

    // connections
    std::unique_ptr<zubServiceClient> m_priceClient, m_depthClient;
    TsubMgr* m_priceMgr = nullptr;
    TsubMgr* m_depthMgr = nullptr;
    std::vector<std::unique_ptr<TsubMgr>> m_managers;
    std::vector<std::unique_ptr<TSocketInstance>> m_ownedSockets;
    orderITS* m_its = nullptr;
    std::unique_ptr<zubServiceClient> m_itsClient;
    int m_priceConnectCount = 0;
    int m_orderDataCount = 0;
    bool m_allConnected = true;
    QSet<QString> m_pendingMessages;
    bool m_readyMessage = false;
    bool m_exitQuestion = false;
    QHash<QString, int> m_connectedStates;
    QStringList m_pendingSpread;
    TsubListData* m_marketList = nullptr;
    QStringList m_marketCodes;
    QStringList m_categoryRules;
    // The same two lists as the configuration store keeps them for the views.
    rt::TStringList m_exchangeList, m_exchangeRuleList;
    QStringList m_secondaryPrice;

    // BOD
    int m_refreshBODDelay = 60;
    bool m_refreshPending = false;
    bool m_refreshRunning = false;
    bool m_refreshAgain = false;
    QSet<QString> m_refreshExchanges;
    QTimer* m_bodTimer = nullptr;
    QDateTime m_lastRefresh;
    QList<TsubItem*> m_controlItems;
    TsubItem* m_tickerItem = nullptr;

    // status bar
    QList<QLabel*> m_panels;
    QHash<QString, int> m_heartbeatPanels;
    // The desk's request list and instant approval, when the session has them; their order
    // listeners go first.
    std::unique_ptr<TZUBReqOrderList> m_requests;
    std::unique_ptr<TInstanceApprovalControl> m_instanceApproval;
    TNotifyHandle m_requestOrderHandle, m_approvalOrderHandle;
    TNotifyHandle m_heartbeatHandle, m_colorHandle, m_fontHandle, m_langHandle, m_riskHandle;
    TNotifyHandle m_priceDDSHandle, m_accountInfoOrderHandle, m_accountInfoSelectionHandle;
    int m_accountInfoMode = 0;
    TNotifyHandle m_masterReadyHandle;
    QTimer* m_barTimer = nullptr;
    TMessageBarPanel* m_barPanel = nullptr;
    void refreshBarTimer();

    // menus
    QList<QMenu*> m_topMenus;
    int m_windowMenuCount = 0;

    // layouts
    QTimer* m_layoutTimer = nullptr;
    QTimer* m_formShownTimer = nullptr;
    QString m_layoutFile;
    bool m_desktopLoaded = false;
    QPointer<QWidget> m_pwdExpireBox;
    QPointer<TPopupMsgForm> m_reconcileNotice;
    QStringList m_reconcileWaiting;  // told while the screen was locked
    bool m_reconcileRetry = false;
    // The place, among the view windows, of the one active when the desktop was locked:
    // the same window comes to the front again after Unlock (-1: none).
    int m_lockedActiveIndex = -1;
    // The places of the views in front of their tab groups at the lock: each group shows
    // the same tab again after Unlock, not the one the layout docked last.
    QList<int> m_lockedFrontTabs;
    // Closes the views and loads the user's layout, else the default one; no questions.
    void loadClientDefault();
    QList<QPointer<TFormChild>> m_placeholders;

    std::unique_ptr<TKx2ModelSet> m_modelSet;
    std::unique_ptr<TSoundAlert> m_sound;
    std::unique_ptr<TKx2ScreenLock> m_lock;

    TMainFormSettings m_settings;
    QString m_poweredBy;
    std::unique_ptr<TConvertSymbolMgr> m_symbolMap;
    QWidget* HSIInfoBar = nullptr;
    TpriceBr* m_indexBar = nullptr;
    QAction* m_hsiItem = nullptr;
    bool m_hsiShown = false;
    bool m_dayStyle = true;
    QAction* m_dayNightItem = nullptr;
    TAlert_Form* m_alertForm = nullptr;
    TNotifyHandle m_broadcastHandle, m_precisionHandle, m_flashHandle, m_otherHandle,
        m_filterHandle, m_historyHandle;
    // key (upper case) -> English, Simplified, Traditional captions of layout files
    QHash<QString, QStringList> m_layoutLang;
    bool m_layoutLangLoaded = false;
};
