#pragma once

#include "FrameKx2Base.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QRadioButton;
class TColorBtn;
class TKx2DetailSpecialColor;
class TQuantityEdit;
class TSoundAlert;

// "User Preference" (Tools menu): the modal dialog where the user edits the personal settings
// of the configuration store, page by page. Confirm writes what changed and announces each
// changed area; Cancel writes nothing. The dialog never calls the event hub itself: it holds
// one announcement per area, bound to the hub when the instance to show is made, so the
// registered prototype announces nothing.
class TKx2UserPreferenceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2UserPreferenceFrm(QWidget* owner = nullptr);
    ~TKx2UserPreferenceFrm() override;

    QString GetFrameName() const override { return QStringLiteral("User Preference"); }
    int GetFrameCategory() const override { return 9; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 0; }
    QString GetMenuCaption() const override { return QStringLiteral("User Preference"); }
    QString GetTitleCaption() const override { return QStringLiteral("User Preference"); }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    int GetBorderIcons() const override { return 0; }
    QRect GetDefaultSize() const override;
    // Holding "NonUserPreference" takes the dialog away.
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return CreateView(); }
    // "ActivePageIndex=n" selects page n.
    void SetupParam(const QStringList& params) override;

    // A new dialog, loaded, with its announcements bound to the event hub.
    TKx2UserPreferenceFrm* CreateView();
    void BindEventsToHub();

    void LoadAllPages();
    void SaveAllPages();
    void ReloadAllPages();
    void BuildConfirmationList();
    void ArrangeConfirmationBoxes();
    void LoadSoundFiles();
    void ApplyColorScheme(bool useDefaultScheme);

    void btnConfirmClick();
    void btnCancelClick();
    void btnResetToDefalutClick();
    void btnExportAllIniFileClick();
    void btnExportPreferenceClick();
    void btnImportPreferenceClick();
    void cbColorSchemaChange();
    void cbSoundStyleChange();
    void btnTitleFontOnClick();
    void btnLabelFontOnClick();
    void btnDataFontOnClick();
    void ExecutePlaySoundAction(QObject* sender);
    void ExecuteSetSoundPath(QObject* sender);

    void LoadDataFormatPage();
    void SaveDataFormatPage();
    void LoadOrderBookPage();
    void SaveOrderBookPage();
    void LoadMessagePopupPage();
    void SaveMessagePopupPage();
    void LoadAccountPage();
    void SaveAccountPage();
    void LoadNumHotKeyPage();
    void SaveNumHotKeyPage();
    void edtTradeQTYExit(QLineEdit* edit);
    // The section the number hot keys of the logged-in user are kept in.
    static QString NumHotKeySection();
    // The confirmation box of that name ("cbplaceConfbox", ...).
    QCheckBox* ConfirmationBox(const QString& name) const;

    // The remembered wave file of a sound event ("RejOrderSound", ...).
    QString SoundFile(const QString& event) const { return m_soundFiles.value(event); }
    const QList<QCheckBox*>& ConfirmationList() const { return m_confirmationList; }
    TColorBtn* ColorButton(const QString& key) const;
    // The result the dialog closed its host with (0 while open).
    int CloseResult() const { return m_closeResult; }
    // The bond style and denominator choices live for the program run; tests start afresh.
    static void ResetRunValues();

    // The main window's auto-lock hook: re-reads the auto-lock keys and restarts its idle
    // timer. Bound by the main window; called on every Confirm.
    static std::function<void()> ApplyAutoLockSettings;

    void LoadOthersPage();
    void SaveOthersPage();
    void cmbPLChange();
    void LoadLanguage();
    void SaveLanguage();
    // Sends the trade-notification opt-out when the box differs from what was last sent.
    void SendTradeNotificationOptOut();
    void cbOptOutOfTradeNotificationClick();
    // The opt-out state of the program run: read once from the user's rights, then what was
    // last sent. Tests start afresh.
    static bool OptOutState();

    // --- Order Entries ---
    void LoadOrderEntriesPage();
    void SaveOrderEntriesPage();
    void LoadWarnings();
    void SaveWarnings();
    void LoadEntryQtyButtons();
    void LoadSplitPercentages();
    void LoadAOBuySellQty();
    void ShowEntryQtyButtons(bool expand);
    void ShowSplitPercentages(bool expand);
    void cbEditQtyGrpBtnInOEClick();
    void cbEditSplitQtyByPercClick();
    void cbClearOrderClick();
    void cbEnhanceClearOrderClick();
    void btnMoreSettingClick();
    // The stock spread edit keeps fixed colours of its own, whatever the scheme.
    void StyleStockPriceEdit();
    // The lot-size rule editor shown by btnMoreSettingClick, while it is open.
    QWidget* LotSizeRuleEditor() const { return m_lotSizeEditor; }
    // --- Market ---
    void LoadMarketPage();
    void SaveMarketPage();
    void InitMarketPageControls();
    void ShowAMSQtyButtons(bool expand);
    void cbEditQtyGroupBtnClick();
    void cbSpecialBrokerIDClick();
    void ShowSpecialBrokerEdit(bool expand);
    TKx2DetailSpecialColor* SpecialBrokerEditor() const { return m_specialBroker; }

    // --- input rules ---
    // True when the text is a whole number; otherwise says so.
    bool CheckIntegerText(const QString& text);
    bool CheckFloatText(const QString& text);
    void CheckPrecisionEdit(QLineEdit* edit);
    void CheckEntryQtyButton(QLineEdit* edit);
    // Runs the check bound to an edit for when the focus leaves it.
    void EditExit(QLineEdit* edit);
    // The key filter of the quantity-button, split and AO edits: true when the key is taken.
    static bool FilterQtyButtonKey(QLineEdit* edit, QChar key, QChar& accepted);

    // --- announcements (bound by CreateView) ---
    std::function<void()> OnColorUpdate, OnFontUpdate, OnLangUpdate, OnPLCostUpdate,
        OnCopyPriceDoubleClick, OnSoundUpdate, OnFlashUpdate, OnQtySizeUpdate, OnOrderEntryPref,
        OnMessagePopupPref, OnOBCommPref, OnOBChildOrdPref, OnOBAutoFilterPref,
        OnCopyPriceStyleChange, OnSpecialBrokerId, OnMktQtyGrpBtn, OnAcctPreference,
        OnClosePosModel, OnShowCashClientInMCW, OnMMShowAllMCRecord, OnDataPrecision,
        OnAcctInfoStyle, OnMktDataColorStyleChange, OnLMEPosPrfUpdate;

    // --- controls ---
    QTabWidget* pcSetting = nullptr;
    // Order Entries
    QGroupBox *gbFutOptQtySetting = nullptr, *gbStockQtySetting = nullptr,
              *gbOrderPreference = nullptr;
    QLineEdit *editWarning = nullptr, *editMax = nullptr, *editPrice = nullptr,
              *editStockWarning = nullptr, *editStockMax = nullptr,
              *editStockWarnOrdAmt = nullptr;
    TQuantityEdit* editStockPrice = nullptr;
    QLabel* lbStockWarnOrdAmtState = nullptr;
    QPushButton* btnMoreSetting = nullptr;
    QCheckBox *cbShortCutFocus = nullptr, *cbSubmitFocus = nullptr,
              *cbOrdEntryPriceSelAllBox = nullptr, *cbDistanceSpread = nullptr,
              *cbSymbolNamelang = nullptr, *cbGTDDateAmountLimit = nullptr, *cbBBOPLType = nullptr,
              *cbFontSize = nullptr, *cbWorkOrderQtyOut = nullptr;
    QComboBox *cmbShortCutFocusMode = nullptr, *cmbFocusMode = nullptr,
              *cmbSymbolNameLan = nullptr, *cmbBBOPLType = nullptr, *cmbFontSize = nullptr,
              *cmbWorkOrderQtyOut = nullptr;
    QLineEdit *ePriceSelect = nullptr, *editDistanceSpread = nullptr,
              *eGTDDateAmoutLimit = nullptr;
    QCheckBox *cbPriceSmartCalOn = nullptr, *cbThousandup = nullptr, *cbBSnotSubmit = nullptr,
              *cbnosubmit = nullptr, *cbDefaultAccount = nullptr, *cbDefOrdFixPrice = nullptr,
              *cbBulkCancelOnTop = nullptr, *cbPrcEditorContChg = nullptr,
              *cbQtyEditorContChg = nullptr, *cbPerSize = nullptr, *cbEnableMouseWheel = nullptr,
              *cbClearOrder = nullptr, *cbEnhanceClearOrder = nullptr;
    QWidget *pnlEditQtyGrpBtnInOE = nullptr, *pnlSplitQtyByPerc = nullptr,
            *pnlEditBuySellQty = nullptr;
    QCheckBox *cbEditQtyGrpBtnInOE = nullptr, *cbSplitQtyByPerc = nullptr,
              *cbEditBuyQty = nullptr, *cbEditSellQty = nullptr;
    QGroupBox *gbQtyGrpBtnInOE = nullptr, *gbSplitQtyByPerc = nullptr;
    QLineEdit *edtQtyBtnInOE[10] = {}, *edtSplitQtyByPerc[5] = {};
    QLineEdit *edtBuyQty = nullptr, *edtSellQty = nullptr;
    QLabel* lblSplitQtyByPercWarning = nullptr;
    QToolButton *btnShowEditQtyGrpBtnInOE = nullptr, *btnHideEditQtyGrpBtnInOE = nullptr,
                *btnShowSplitQtyByPerc = nullptr, *btnHideSplitQtyByPerc = nullptr;
    // Market
    QGroupBox *gbAMSPrice = nullptr, *gbSpecialBroker = nullptr, *gbMktGeneral = nullptr,
              *gbGrpQtyBtn = nullptr;
    QCheckBox *cbCopyToLastEntry = nullptr, *cbCopyPricestyle = nullptr,
              *cbSpecialBrokerID = nullptr, *cbEditQtyGroupBtn = nullptr;
    QComboBox *cmbCopyPriceStyle = nullptr, *cmbMktColor = nullptr;
    QLabel* lblMktColor = nullptr;
    QLineEdit* edtQtyBtn[10] = {};
    QToolButton *btnShowSpecialBrokerEdit = nullptr, *btnHideSpecialBrokerEdit = nullptr,
                *btnShowEditGrpQtyBtn = nullptr, *btnHideEditGrpQtyBtn = nullptr;
    // Others (the rest)
    QGroupBox *gbOperateSetting = nullptr, *rgLanguage = nullptr;
    QRadioButton* rbLanguage[3] = {};
    QComboBox *cbChangeMode = nullptr, *cmbDefaultDeCoding = nullptr;
    QCheckBox *cbCopyPricedbClickBox = nullptr, *cbAutoCheckUpdate = nullptr,
              *cbShowUpdateAlert = nullptr, *cbAutoSaveLayout = nullptr,
              *cbRumTimeLayout = nullptr, *chkAcctIndependent = nullptr, *cbQuitConf = nullptr,
              *cbDefaultDeCoding = nullptr, *cbOptOutOfTradeNotification = nullptr,
              *cbAlwaysTop = nullptr;
    QPushButton *btnConfirm = nullptr, *btnCancel = nullptr, *btnResetToDefalut = nullptr;
    // Color&Sound
    QGroupBox *gbColor = nullptr, *gbSound = nullptr, *gbFlash = nullptr, *gbFont = nullptr;
    QComboBox *cbColorSchema = nullptr, *cbSoundStyle = nullptr;
    QLabel *lblTitleFontShow = nullptr, *lblLabelFontShow = nullptr, *lblDataFontShow = nullptr;
    QPushButton *btnTitleFont = nullptr, *btnLabelFont = nullptr, *btnDataFont = nullptr;
    QCheckBox *cbManualTradeFlash = nullptr, *cbNeedFlashCell = nullptr;
    // Data Format
    QGroupBox* gbPrecision = nullptr;
    QCheckBox *cbAmountPrecision = nullptr, *cbQtyprecision = nullptr,
              *cbDefaultPrecision = nullptr, *cbDefQuotedPrcPrecision = nullptr,
              *cbDefCurrencyPrecision = nullptr, *cbAvgPriceMode = nullptr,
              *cbShowZeroDecimal = nullptr, *cbFullMarketPriceStyle = nullptr,
              *cbPriceDenominator = nullptr, *cbBondPriceStyle = nullptr;
    QLineEdit *eAmountPrecision = nullptr, *eQtyPrecision = nullptr, *eDefaultprecision = nullptr,
              *edtDefQuotedPrcPrecision = nullptr, *edtDefCurrencyPrecision = nullptr;
    QComboBox *cmbAvgPriceMode = nullptr, *cmbPriceDenominator = nullptr,
              *cmbBondPriceStyle = nullptr;
    // Others
    QGroupBox *gbOthers = nullptr, *gbExportImport = nullptr;
    QCheckBox *cbPopopAnnounce = nullptr, *cbLockDocking = nullptr, *cbAutoLock = nullptr;
    QLineEdit* eAutoLockInterval = nullptr;
    // P&L Cost
    QGroupBox* gbPLCost = nullptr;
    QComboBox* cmbPL = nullptr;
    QCheckBox *cbTVShowName = nullptr, *cbTVBSBreakdown = nullptr, *cbTVDayTradeOnly = nullptr,
              *cbCVShowName = nullptr, *cbCVBSBreakdown = nullptr;
    QPushButton *btnExportAllIniFile = nullptr, *btnExportPreference = nullptr,
                *btnImportPreference = nullptr;
    // Message Popup
    QGroupBox* gbConfirmSetting = nullptr;
    // Account
    QGroupBox *gbAccount = nullptr, *gbAcctInfo = nullptr, *grpLMEPosition = nullptr;
    QCheckBox *cbShowZeroQty = nullptr, *cbAcctInfoMarginCall = nullptr,
              *cbAcctExplorerFilterMode = nullptr, *cbNegativePosWarn = nullptr,
              *cbMarginCallCashClient = nullptr, *cbShowAllMarginCallRecord = nullptr,
              *cbInsufficientMarginRecord = nullptr, *cbZebraColorMode = nullptr,
              *cbDefEqualToCurrency = nullptr, *cbClosePosMode = nullptr,
              *cbAcctInfoStyle = nullptr, *chkLMEPosDblClickStyle = nullptr;
    QComboBox *cmbInsuffMarginType = nullptr, *cmbZebraColorMode = nullptr,
              *cmbDefEqualToCur = nullptr, *cbClosePositionMode = nullptr,
              *cmbAcctInfoStyle = nullptr, *cbbLMEPosDblClickStyle = nullptr;
    QLineEdit* edtInsufficientMargin = nullptr;
    // NumHotKey
    QLineEdit *edtBuyTrade[4] = {}, *edtSellTrade[4] = {};
    QComboBox* cmbOrderType = nullptr;
    // Order Book
    QGroupBox* gbOrderBookFunction = nullptr;
    QCheckBox *cbRealTimeSort = nullptr, *cbUnSortByClick = nullptr, *cbMultiSort = nullptr,
              *cbAddChildMode = nullptr, *cbShowOthersOrder = nullptr, *cbAutoFocus = nullptr,
              *cbCopyAcctToPV = nullptr, *cbShowChildByParent = nullptr,
              *cbChildMoreInfo = nullptr, *cbChildOrderColor = nullptr,
              *cbAutoFilterByAcctID = nullptr, *cbAutoFilterBySymbol = nullptr,
              *cbTessalineMode = nullptr, *cbSelectMode = nullptr, *cbAutoSelect = nullptr,
              *cbSecondarySort = nullptr;
    QComboBox *cmbTessalineMode = nullptr, *cmbSelectMode = nullptr, *cmbAutoSelect = nullptr,
              *cmbSecondarySort = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildOrderEntriesPage();
    QWidget* buildMarketPage();
    void buildOthersRest(QWidget* page, QVBoxLayout* column);
    void onExit(QLineEdit* edit, std::function<void()> check);
    void refocus(QLineEdit* edit, bool selectAll = true);
    void updateOrderEntriesEnabling();
    void updateSplitArrows();
    void updateEntryQtyArrows();
    void checkInsufficientMargin();
    void checkAutoLockInterval();
    void checkGTDLimit();
    void checkDeviationPrice();
    void checkAOQty(QLineEdit* edit, const char* key);
    void buildForm();
    QWidget* buildColorSoundPage();
    QWidget* buildDataFormatPage();
    QWidget* buildMessagePopupPage();
    QWidget* buildOthersPage();
    QWidget* buildOrderBookPage();
    QWidget* buildAccountPage();
    QWidget* buildNumHotKeyPage();
    void updateAccountEnabling();
    void updateOrderBookEnabling();
    void applyForcedConfirmations();
    void showExternalColors(bool on);
    void layoutColorRows(bool external);
    void loadColorSoundPage();
    void saveFonts();
    void saveColors();
    void saveSounds();
    void saveFlash();
    void loadPLCost();
    void savePLCost();
    void applyViewOnlyGroups();
    void updateDataFormatEnabling();
    void pickFont(QLabel* preview, const QString& kind);
    void exportSettings(bool allSettings);
    void closeHost(int result);
    bool externalColorsShown() const;

    std::map<QString, TColorBtn*> m_colorButtons;     // by scheme key
    QList<QCheckBox*> m_soundSwitches;                // in the order of the switch keys
    QList<QToolButton*> m_playButtons, m_setButtons;  // in the order of the sound events
    QList<QCheckBox*> m_confirmationList;
    QMap<QString, QString> m_soundFiles;
    QStringList m_hotKeyOrderTypes;  // the codes cmbOrderType offers, in its order
    QString m_shownScheme;
    bool m_customFonts = false;
    bool m_workButtonDisabled = true;
    bool m_newRequestSound = false;
    bool m_forcedConfirmations = false;  // the trading password keeps the order confirmations on
    TSoundAlert* m_soundPlayer = nullptr;
    int m_closeResult = 0;
    // Order Entries and Market
    int m_gtdLimit = 0;
    bool m_entriesViewOnly = false;
    QWidget* m_lotSizeEditor = nullptr;
    TKx2DetailSpecialColor* m_specialBroker = nullptr;
    QString m_specialBrokers, m_specialBrokerColors;  // as loaded, to tell a change
    bool m_splitShown = false, m_aoShown = false;
    // Others
    bool m_optOutGuard = false;  // on while the dialog itself unticks the opt-out box
    bool m_optOutAllowed = false;
    QHash<QObject*, std::function<void()>> m_exitChecks;
    QList<QObject*> m_qtyKeyEdits;
};
