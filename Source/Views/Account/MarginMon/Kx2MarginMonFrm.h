#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "KeyedList.h"
#include "LinkState.h"
#include "MarginMonAlert.h"
#include "MarginMonColumns.h"
#include "MarginMonOrder.h"
#include "MarginFigures.h"
#include "MarginMonPositionText.h"

#include "SysAdminWS.h"

#include "rtTreeGrid.h"

#include <QBitArray>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QAction;
class QMenu;
class QToolButton;
class TAccount;
class TMultiCurrencyData;
class TAccountEdit;
class TPortfolioClass;
namespace rt {
class ClockTimer;
}

// One row of the margin monitor: its key, its data (an account or one of its currency
// records, or a record the view owns for a group or the total), the kind its cells are
// computed for and its cell texts by grid column.
class TMMNode : public rt::TTreeGridNode {
public:
    TMMNode* Parent = nullptr;
    std::vector<std::unique_ptr<TMMNode>> Children;
    QString Key, Caption;
    QStringList Cells;
    TAccount* Account = nullptr;
    TMultiCurrencyData* Record = nullptr;
    std::unique_ptr<TMultiCurrencyData> Owned;
    int Kind = 0;
    int Height = 0;
    // The account and record this row had when the view last indexed the rows by account.
    TAccount* IndexedAccount = nullptr;
    TMultiCurrencyData* IndexedRecord = nullptr;
    bool Expanded = true;
    // Sums a group row or the total keeps beside its record.
    double NegativeMarginCall = 0, LoanSum = 0;
    double MaxMarginSum = 0;  // a group's or the total's sum of its accounts' maximum margins
    // The sum of its accounts' NAVs as their own rows show them (open futures P&L included);
    // unknown while one of them is.
    double NavSum = 0;
    bool NavKnown = true;
    int StructureCol = 0;
    // What the cells were last written from: the figures they read (by refreshRowCells' slots),
    // the records and the view's state beside them. A cell whose figures stayed keeps its text.
    struct TCellInputs {
        static constexpr int kSlots = 34;
        std::array<double, kSlots> Figures{};
        const void *Account = nullptr, *RowAccount = nullptr, *Record = nullptr;
        int Kind = -1, Level = -1;
        quint64 Epoch = 0;
    };
    std::unique_ptr<TCellInputs> Inputs;

    rt::TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return int(Children.size()); }
    rt::TTreeGridNode* NodeChild(int i) const override { return Children[size_t(i)].get(); }
    QString NodeText(int col) const override;
    bool NodeExpanded() const override { return Expanded; }
    void SetNodeExpanded(bool e) override { Expanded = e; }
    void SortNodeChildren(
        const std::function<bool(rt::TTreeGridNode*, rt::TTreeGridNode*)>& less) override;

    int Level() const;
    TMMNode* Add(std::unique_ptr<TMMNode> child, bool first);
    std::unique_ptr<TMMNode> Take(TMMNode* child);
};

// What one account adds to a group's or the total's row: the summed tags' figures, its cash
// and market value, its negative margin call and its loan, and (without a currency filter)
// its credit limit and maximum margin.
struct TMMSumPart {
    static constexpr int kTags = 19;
    enum {
        kCash = kTags, kMarketValue, kNegativeCall, kLoan, kCreditLimit, kMaxMargin, kNav,
        kNavUnknown,  // 1 for an account whose NAV is not known yet
        kCount
    };
    std::array<double, kCount> Values{};
    bool operator==(const TMMSumPart&) const = default;
};

// A group's or the total's sums, kept as its accounts move: each account's part as last
// counted, and the parts' sum in whole billionths, so that taking a part out and putting its
// new one in leaves the sum a walk over the accounts would make, whatever order they moved in.
class TMMSums {
public:
    void Clear();
    // The account's part as it stands (null: it counts no more).
    void Put(const QString& accountId, const TMMSumPart* part);
    double Value(int i) const;
    // What the parts were counted for: a currency filter or the multi-currency view changed
    // makes every part another.
    QString Filter;
    bool MultiCurrency = false;
    bool Valid = false;

private:
    QHash<QString, TMMSumPart> m_parts;
    std::array<__int128, TMMSumPart::kCount> m_units{};
};

// "Margin Call/Margin Mon": every account of the session with its margin figures, by
// currency, by AE or custom group and in total, as a tree or a flat list, with three alert
// levels that colour and sound the rows. Each open makes a new view.
class TKx2MarginMonFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MarginMonFrm(QWidget* owner = nullptr, bool prototype = true);
    ~TKx2MarginMonFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Margin Call/Margin Mon"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    QString GetRequireEntitlement() const override { return QStringLiteral("PLMon"); }
    bool GetIsVisible() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1000, 420); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    QList<TZubButton*> GetZubButton() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TKx2MarginMonFrm* CreateView();

    // Rows.
    void Reload(bool refilter);
    // The account filter changed and nothing else: accounts that leave it lose their rows,
    // those that come get theirs, and the rows of the others stay as they were last written
    // (each account's rows are written whenever it is told of, so they show its figures).
    // The flat list only; the tree builds its rows again.
    void RefilterRows();
    void Refill(bool force);
    // onlyCells: the caller changes no more than rows' cells (an account's figures), so the
    // grid repaints only the rows whose texts moved when the update closes.
    bool BeginGridUpdate(bool onlyCells = false);
    bool EndGridUpdate();
    void OnAccountUpdate(TAccount* account);
    // The account model's and the portfolios' tells: an order server's fill brings an account's
    // item two or three times in one turn of the event loop, each moving a figure, and nothing
    // is drawn between them; the account's rows are written once, at the turn's end.
    void tellAtTurnEnd(TAccount* account);
    void OnBatchProcessEnd();
    void AddAccount(TAccount* account, bool fill);
    void ExpandAll(bool expand);
    bool AcceptsAccount(TAccount* account) const;
    TMMNode* Node(const QString& key) const { return FNodes.value(key); }
    const QHash<QString, TMMNode*>& FNodesForTest() const { return FNodes; }
    // The text of a row's cell of a column id; a null string when the grid has no such column.
    QString CellText(const TMMNode* row, int columnId) const;
    QString CellText(const QString& key, int columnId) const;
    int GridIndexOf(int columnId) const;
    QList<int> GridColumnIds() const;
    rt::TColor RowColor(TMMNode* row) const;
    // The ink itself where it reads on the ground, else black or white, whichever reads.
    static rt::TColor ReadableOn(rt::TColor ink, rt::TColor ground);

    // Alerts.
    int EvaluateAlertLevel(const TMMNode* row) const;
    void ApplyAlertLevel(TMMNode* row, bool withSound);
    void ApplyAllAlertLevels();
    void ApplyAlertSettings(const TMMAlertInfo& info);
    void PlayAlertSound(int level);
    void LoadAlertSounds();
    void tbtnAlertSettingClick();
    int AlertLevelOf(const QString& key) const;

    // Columns.
    void InitColumnCatalogue(const QStringList& names);
    void ApplyCustomColumns(const QStringList& captions);
    void BuildGridColumns();
    QString GetColumnCaption(int id) const { return MarginMonColumns::Caption(id, FChangeUIA); }
    bool HasColumn(int id) const;
    bool IsColumnShown(int id) const;
    void CalcMarketValue(TAccount* account);

    // Custom groups.
    void ApplyCustomGroups();
    bool LoadAccountGroupFile();
    QString AccountGroupFilePath() const;
    QStringList CustomGroupsOf(const QString& accountId) const {
        return FAccountCustomGroups.value(accountId);
    }
    void FillAccountGroupCombo();
    // The margin class filter: the account model's classes, sorted, after "<Show All>"; a
    // class an account update brings joins them, the selected class staying selected.
    void FillMarginClassCombo(bool keepSelection);
    void setMarginClassItems(const QStringList& classes, const QString& selected);
    void readSchemeColors();
    // The colour handler: the scheme's colours on every part of the view (and the two
    // colours above).
    void ApplySchemeColours();
    void colourGridColumns();
    static int currencyPrecisionSetting();
    rt::TColor FCutLossColor = 255, FMarkReadMsgColor = 0x000000FF;
    void noteMarginClass(TAccount* account);

    // Order and export.
    void SortByColumn(int index, bool flag);
    void SortRows();
    void SyncOrderLists();
    int CompareAccountCells(TAccount* account1, TAccount* account2, const QString& group) const;
    // The account now following the placed one (null: it went last; itself: nothing moved).
    TAccount* InsertSorted(TAccount* account);
    TAccount* InsertSortedInGroup(TAccount* account, QStringList* members, const QString& group);
    TAccount* PlaceInGroup(TAccount* account, const QString& group);
    // Writes the grid as comma text (or, for a ".htm" name, an HTML table); false, with the
    // error shown, when the file cannot be written.
    bool ExportToFile(const QString& fileName);
    void tbtnExportToHTMLClick();
    QStringList AccountOrder() const;
    QStringList TopLevelKeys() const;
    QStringList FOrderColumns = MarginMonOrder::DefaultColumns();
    bool FOrderAscending = true;
    QToolButton* tbtnExportToHTML = nullptr;

    // Account actions.
    TAccount* GetRowAccount(const TMMNode* row) const { return accountOfRow(row); }
    TAccount* GetSelectedAccount() const;
    void UpdateAccountMenu(TMMNode* row);
    void OfferAccountItems();
    QString GetCloseOnlyCaption(TAccount* account) const;
    QString GetSuspendCaption(TAccount* account) const;
    bool SetAcctCloseOnly(TAccount* account);
    bool UnsetAcctCloseOnly(TAccount* account);
    bool SetAcctMarginFreeze(TAccount* account);
    bool UnsetAcctMarginFreeze(TAccount* account);
    bool SetAcctSuspend(TAccount* account);
    bool UnsetAcctSuspend(TAccount* account);
    bool SetAcctCreditLimit(TAccount* account, double amount);
    bool SetAcctCutLossAmount(TAccount* account, double amount);
    bool UnsetAcctCutLossTrigger(TAccount* account);
    void mCloseOnlyClick();
    void mMarginFreezeClick();
    void mSuspendClick();
    void mResumeCutLossClick();
    void mSetCreditLimitClick();
    void mSetCutLossAmountClick();
    void mSellAllPositionClick();
    void mCreditToolClick();
    void mSendMsgClick() { tbtnSendMsgClick(nullptr); }
    // Where "Sell All Position" hands the account (the order controller unless a test sets it).
    std::function<void(const QString& account)> OnClosePositions;
    QString FWebServiceAddress;
    sysadminws::THTTPRIO htprSetAttrByWebSvr;
    QAction *mAcctDetails = nullptr, *mSellAllPosition = nullptr, *mSendMsg = nullptr,
            *mCreditTool = nullptr, *mSetCutLossAmount = nullptr, *mSetCreditLimit = nullptr,
            *mMarginFreeze = nullptr, *mCloseOnly = nullptr, *mSuspend = nullptr,
            *mResumeCutLoss = nullptr;

    // Risk notices.
    void tbtnSendMsgClick(QObject* sender);
    void DownloadRiskNotifyTemplate();
    void refreshMessageRows(TAccount* account, bool masterFirst);
    void ShowMessageHistory(TAccount* account);
    void UpdateAcctSendMsgTime(const QList<class TBroadcastMsgObj*>& messages);
    void UpdateAcctReplyMsgTime(TAccount* account);
    void PurgeMessageFiles();
    QString FRiskNotifyUrl, FTemplateFile;
    bool FTemplateRequested = false, FReplySubscribed = false, FTemplateReady = false;
    QToolButton* tbtnSendMsg = nullptr;
    // The parameters the last send opened the broadcast view with.
    QString FLastSendParams;
    // Told the history text each time the history window opens.
    std::function<void(const QString& text)> OnHistoryShown;

    // Aggregated masters: a master whose class is "F" shown as the aggregate of its
    // sub-accounts, with its own and its sub-accounts' rows beneath (tree view only).
    void mAggregatedClick();
    bool IsAggregatableMaster(TAccount* account) const;
    bool IsMasterShownAggregated(TAccount* account) const {
        return FAggregated && IsAggregatableMaster(account);
    }
    bool IsAggregatableSubAccount(TAccount* account) const;
    QAction* mAggregated = nullptr;
    bool FAllowAggregated = false, FAggregated = false;

    // Menu.
    void mAcctDetailsClick();
    QString StatusText() const;
    int AccountCount() const { return FAccounts.Count(); }
    QStringList AlertLines() const;

    // Settings (read when a view is made; public for the tests that set them).
    int FBatchSize = 1000, FBatchInterval = 1000, FRefreshInterval = 1000;
    bool FBatchMode = true;
    bool FTreeView = false, FUseCustomGroups = false, FMultiCurrency = false;
    bool FChangeUIA = false, FNewMarginCallMode = false, FMarginCallFilter = false;
    bool FHideCashClients = false, FMarketValueByDDS = false, FMarketValueBySymbolStatus = true;
    bool FNetEquityMargin = false;
    bool FPositionSummary = true, FPositionViewVariant = false, FAutoRowHeight = false;
    bool FSettingsLoaded = false, FDataLoading = false, FFillComplete = false;
    int FShowMarginCallMode = 0, FCurrencyPrecision = 0;
    MarginMonPositionText::TWidths FPosWidths;
    int FBatchCount = 0;
    int FRepaintCount = 0;  // repaints the refresh cycle made (the grid's update closed)
    QVector<MarginMonColumns::TColumnDef> FAllColumns, FGridColumns, FShownColumns;
    QStringList FAlertColumns;
    std::unique_ptr<TMMAlertInfo> FAlertInfo;
    QString FSoundFiles[3];

    // Controls.
    rt::TTreeGrid* MarginCallGrid = nullptr;
    QWidget* pInput = nullptr;
    QWidget* pAlertInfo = nullptr;
    QListWidget* AlertListBox = nullptr;
    QComboBox *cbCurrency = nullptr, *cbEqualto = nullptr, *cbbMarginClass = nullptr,
              *cbbAcctGroup = nullptr, *cbbViewSwitch = nullptr;
    QCheckBox *chkMarginCallAcct = nullptr, *chkDefinedAcctGrp = nullptr,
              *chkShowZeroPNBAcct = nullptr, *chkShowPositionDetail = nullptr,
              *chkAllAcct = nullptr;
    QToolButton *tbtnAlertSetting = nullptr, *tbtnExpandAll = nullptr, *tbtnCollapseAll = nullptr,
                *tbtnEditAcctGrp = nullptr;
    TAccountEdit* FAccountEdit = nullptr;
    // The older alert inputs: kept on the form, hidden and disabled; no filter reads them.
    QWidget* pOldAlertInput = nullptr;
    QCheckBox *cMarginAmt = nullptr, *cMarginRatio = nullptr, *cNegativelimit = nullptr,
              *cMarginAlert = nullptr, *cSoundAlert = nullptr;
    QLineEdit *eMarginCallAmt = nullptr, *eMarginRatio = nullptr, *eMarginAlert = nullptr;
    QString FMarginCallAmountText, FMarginRatioText, FMarginAlertText;
    QLabel* statusMarginMon = nullptr;
    QMenu* mRightClick = nullptr;
    rt::ClockTimer* FBatchTimer = nullptr;
    rt::ClockTimer* FRefreshTimer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintToolRow();
    QWidget* pnlMultiCurNTool = nullptr;
    QWidget* tlbToolBar = nullptr;
    QLabel* lblMarginClass = nullptr;

private:
    void buildForm();
    QWidget* buildOldAlertInputs(QWidget* parent);
    // An older alert input applied (its box clicked, its edit left): the text is stored; the
    // margin usage alert repaints its column, the others reload.
    void applyOldAlertInput(QCheckBox* box, QLineEdit* edit, QString& last, bool onlyWhenChanged);
    QHash<QObject*, QCheckBox*> m_oldAlertLabels;  // label -> the box it toggles
    void readSettings();
    void addListeners();
    void startLoad();
    void batchTick();
    void refreshTick();
    void repaintRule();
    void finishFill();
    // Rows kept by RefilterRows: the ids of the accounts whose rows are written and current,
    // whether the running fill keeps rows, and how many accounts it wrote.
    QSet<QString> m_writtenAccounts;
    bool m_keptFill = false;
    int m_accountsWritten = 0;
    void fillAccount(TAccount* account);
    void reload(bool refilter, bool keepRows);
    void selectRemembered();
    void setStatus(const QString& text);
    void viewSwitchChange();
    void fillCurrencyCombos();

    // Rows.
    void updateAccountRows(TAccount* account);
    // The net asset value of an account's row: while its rows are written, its holdings are
    // valued once for all of them.
    std::optional<double> netAssetValue(TAccount* account, const TMultiCurrencyData* record) const;
    int m_rowsBeingWritten = 0;
    mutable QHash<const TAccount*, std::vector<MarginFigures::TNavHolding>> m_navHoldings;
    void flatBuilder(TAccount* account);
    void treeBuilder(TAccount* account, const QString& group);
    // The rows of an account under a builder's key: its total row (or the account itself)
    // and, in the multi-currency view, its group row and a row per currency.
    void accountRows(TAccount* account, TMMNode* row, const QString& key);
    QString currencyRowKey(const QString& key, const TAccount* account,
                           const QString& currency) const;
    void claimAccountKey(const QString& key, TAccount* account);
    // Under a currency filter: the account's row of that currency and its equal-to row.
    void filteredCurrencyRows(TAccount* account, const QString& key, TMMNode* parent,
                              const QString& caption);
    void customGroupBuilder(TAccount* account);
    // all: every account counted again; else only those told of since the row was written.
    void updateGroupRow(TMMNode* row, bool all = true);
    void updateAllGroupRows();
    void updateTotalRow(bool all = true);
    // The account's part of a sum row, or none when it counts in none.
    std::optional<TMMSumPart> sumPartOf(TAccount* account) const;
    // Counts the accounts told of into a row's kept sums (every member when all is set or the
    // sums were counted for another filter) and writes the sums into the row's record.
    void countSums(TMMNode* row, bool all,
                   const std::function<QStringList()>& members,
                   const std::function<TAccount*(const QString&)>& accountOf);
    QHash<QString, TMMSums> m_sums;  // by sum row key
    // Accounts told of since each sum row was last written, by the row's key: their parts are
    // counted again.
    QHash<QString, QSet<QString>> m_sumsMoved;
    void noteSumsMoved(TAccount* account);
    // The rows that sum over accounts (the named groups' rows and the total row), then the
    // repaint rule: after an account's update, or once after a run of them (see m_sumsDeferred).
    void updateSumRows(const QStringList& groups);
    // While a rate change or a turn's tells run the account handler over the accounts they
    // move, the sums and the repaint wait for the end of the run (`summingOnceAfter`): each
    // would walk every account again per account.
    bool m_sumsDeferred = false;
    bool m_sumsDue = false;
    QStringList m_groupsDue;
    void summingOnceAfter(const std::function<void()>& run);
    // Every write of a row (a cell's text, a height, a row made or taken away, a row's
    // records): an update that leaves the count where it was changed nothing shown.
    quint64 m_rowWrites = 0;
    QStringList m_toldThisTurn;  // accounts told of in this turn, in the order they came
    QSet<QString> m_toldIds;
    // Sums whose accounts were told of figures their cells do not show: added again at the
    // next refresh tick rather than at each such tell.
    bool m_sumsStale = false;
    QStringList m_staleSumGroups;
    void noteStaleSums(TAccount* account);
    void removeAccountRows(TAccount* account);
    void removeFlatRows(TAccount* account);
    void deleteNode(const QString& key);
    TMMNode* makeNode(const QString& key, TMMNode* parent, bool first, const QString& caption);
    // Writes only the cells whose text changed; true when one did.
    bool refreshRowCells(TAccount* account, TMMNode* row, int kind);
    // What every cell reads beside its row's figures: another state starts a new epoch, and
    // each row's cells are written whole once.
    struct TCellContext {
        double EqualRate = 0, FilterRate = 0;
        QString Filter;
        bool Tree = false, Aggregated = false, MultiCurrency = false, NetEquity = false;
        int Precision = 0;
        quint64 Columns = 0;
        bool operator==(const TCellContext&) const = default;
    };
    TCellContext m_cellContext;
    quint64 m_cellsEpoch = 1, m_columnsEpoch = 1;
    // The slots each shown column reads and all of them together, for the columns' epoch.
    QVector<quint64> m_columnSlots;
    quint64 m_slotsRead = 0;
    quint64 m_slotsEpoch = 0;
    void addToTotals(TMMNode* node, TMultiCurrencyData& sum, TAccount* account,
                     TMultiCurrencyData* record, bool conditional);
    TMMSumPart sumPart(TAccount* account, TMultiCurrencyData* record, bool conditional) const;
    QStringList groupsOf(TAccount* account) const;
    void writeAlertLine(TAccount* account);
    bool passesCashAndMarginCall(TAccount* account) const;
    bool passesDormant(TAccount* account) const;
    QString positionText(TAccount* account) const;
    TAccount* accountOfRow(const TMMNode* row) const;
    QString rowKeyText(const TMMNode* row) const;
    QString equalTo() const;
    QString currencyFilter() const;
    double rateOf(const QString& code) const;
    // Whether a move of the currency's rate can change every account's rows (the rate of the
    // shown or the filtered currency), and whether the account holds a stock priced in it.
    bool rateReadByEveryRow(const QString& code) const;
    bool holdsIn(TAccount* account, const QString& code) const;
    QString cellText(TAccount* account, TMMNode* row, int kind, int column, double filterRate,
                     double equalRate) const;
    bool blanked(TMMNode* row, int column) const;
    void fitRowHeights();
    // Rows whose own height changed since the grid last asked (refreshRowCells notes them).
    QList<const rt::TTreeGridNode*> FResizedRows;
    // The rows an account's update re-evaluates the alert level of (account rows of the
    // tree's groups, or the flat list's rows), by account id; made again after the rows'
    // shape or data changed.
    const QList<TMMNode*>& alertRowsOf(const QString& accountId);
    QHash<QString, QList<TMMNode*>> FAlertRows;
    bool FAlertRowsStale = true, FAlertRowsTree = false;
    void placeUpdatedAccount(TAccount* account);
    void exportRows(const TMMNode* parent, const QString& prefix, QList<QStringList>& lines) const;
    QStringList exportCells(const TMMNode* row, const QString& prefix) const;
    QList<int> FColumnIndexMap;
    bool callService(TAccount* account, bool set, const char* attribute, const char* type,
                     const QString* amount, const QString& dialog, const QString& codeLine,
                     const QString& exceptionLine, const char* entitlement);
    bool amountEntry(const QString& title, const QString& prompt, TAccount* account, double& amount);
    bool FActionBusy = false;
    std::function<void()> m_pendingSend;

    TMMNode m_root;
    QHash<QString, TMMNode*> FNodes;
    TRefList<TAccount> FAccounts;
    QHash<QString, QStringList> FGroupMembers;  // group key -> account ids in row order
    QStringList FGroupKeys;
    QStringList FAccountGroupNames;
    QHash<QString, QString> FLastMarginCall;
    QHash<QString, QStringList> FCustomGroups, FAccountCustomGroups;
    QStringList FCustomGroupOrder;
    struct AlertRecord {
        int level = 0;
        bool changed = false;
    };
    QHash<QString, AlertRecord> FAlertRecords;
    QString FAccountFilter, FSelectedKey, FDisplayCurrency;
    int FEqualToIndex = 0, FCurrencyIndex = 0, FMarginClassIndex = 0;
    bool FReselectPending = false, FRefreshPending = false, FGroupClicking = false;
    bool m_prototype = true, m_closing = false;
    bool FPortfolioUpdates = false, FSubscribed = false, FColumnsWidened = false;
    QHash<int, int> m_fittedWidths;  // the width the view last gave each column
    // Rows written since the columns were last fitted (their keys), each with the fields whose
    // texts it wrote (none listed: every field): the columns follow those texts before the
    // grid paints them. An update at rest moves a few figures of a row; its other texts were
    // measured when they came.
    QHash<QString, QBitArray> m_rowsToFit;
    // Rows whose drawn texts or alert level changed in the open update (their keys), and
    // whether anything else was opened for, which repaints the whole grid.
    QSet<QString> m_rowsToRepaint;
    bool m_wholeGridDue = true;
    // Widens each column the view sizes (the user's own and the position cell's are kept) to
    // the rows given, or to every row.
    void fitColumns(const QList<const rt::TTreeGridNode*>* rows,
                    const QList<QBitArray>& fields = {});
    QStringList m_statusHistory;
    // What the fill last said, shown again once the links are back.
    QString m_status;
    std::unique_ptr<TLinkWatch> m_linkWatch;
    void followLinks(bool live);

public:
    // Every text the status bar showed, in order (the batch texts among them).
    const QStringList& StatusHistory() const { return m_statusHistory; }

private:
    qint64 FLastRefresh = 0;
    // In-use marks (4004) of the masters shown aggregated; released when the view goes.
    TAcctInUseGuard FAggregatedMarks;
    bool FSubAccountCalcHeld = false, FAggregateHeld = false;
    void holdAggregation(bool on);
    void aggregatedRows(TAccount* master, TMMNode* row, const QString& A);
    std::vector<TNotifyHandle> m_handles;
    QPointer<TZubButton> FInputPanelButton, FAlertPanelButton, FSaveTemplateButton;
};
