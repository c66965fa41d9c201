#pragma once

#include "FrameKx2Base.h"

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
class TColorBtn;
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
    QString ShownColorScheme() const { return m_shownScheme; }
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

    // --- announcements (bound by CreateView) ---
    std::function<void()> OnColorUpdate, OnFontUpdate, OnLangUpdate, OnPLCostUpdate,
        OnCopyPriceDoubleClick, OnSoundUpdate, OnFlashUpdate, OnQtySizeUpdate, OnOrderEntryPref,
        OnMessagePopupPref, OnOBCommPref, OnOBChildOrdPref, OnOBAutoFilterPref,
        OnCopyPriceStyleChange, OnSpecialBrokerId, OnMktQtyGrpBtn, OnAcctPreference,
        OnClosePosModel, OnShowCashClientInMCW, OnMMShowAllMCRecord, OnDataPrecision,
        OnAcctInfoStyle, OnMktDataColorStyleChange, OnLMEPosPrfUpdate;

    // --- controls ---
    QTabWidget* pcSetting = nullptr;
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

private:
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
};
