#pragma once

#include "OrderActionSet.h"
#include "rtColor.h"

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QIODevice;

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;
class TOrderBookBaseView;
class TApprovalOrderHistory;
class TOrderHistory;
class TTradeHistory;
class TOrderBookFlyTreeView;
class TOrderBookInfo;
class TzubOrder;
class TzubTrade;

// Asks for a new name of the current view. The caller decides whether a name is taken.
class TChgNameFrm : public QDialog {
    Q_OBJECT
public:
    explicit TChgNameFrm(QWidget* parent = nullptr);
    void SetOldName(const QString& name);
    QString GetNewName() const;
    // Refuses an empty name and one over 40 characters with a message; closes with OK
    // otherwise.
    void OKClick();
    // The scheme's colours, taken each time the dialog is shown.
    void LoadColors();

    QLabel* OldNameLbl = nullptr;
    QLineEdit* NewNameEDT = nullptr;
    QPushButton* OKbut = nullptr;
    QPushButton* CancelBut = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Asks which kind of view to add: "Tree View" (0) or "Grid View" (1).
class TNewViewSelFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNewViewSelFrm(QWidget* parent = nullptr);
    int GetViewType() const;
    // The scheme's colours, taken each time the dialog is shown.
    void LoadColors();

    QListWidget* ViewTypeLB = nullptr;
    QPushButton* OK_But = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The body of an order book: any number of named views (grid or tree), one shown at a time
// on a page of its own, chosen in the view list, with New View, rename (Enter in the list),
// Delete and Full Screen. It owns its views and forwards every view's events to its owner.
class TOrderBookContainer : public QWidget {
    Q_OBJECT
public:
    explicit TOrderBookContainer(QWidget* owner = nullptr);
    ~TOrderBookContainer() override;

    virtual TOrderBookFlyTreeView* AddTreeView();
    virtual TOrderBookFlyTreeView* AddGridView();
    void CreateDefaultViews();
    QString NextDefaultViewName(int start, bool tree) const;
    void NewViewBtnClick();
    void ChangeViewName();
    void DeleteView();
    void ViewListChange();
    void ResizeViewBtnClick();
    void MulSortBtnClick();
    // Adds the view under the name, or renames it when it is already listed.
    void AddView(TOrderBookFlyTreeView* view, const QString& name);
    // Writes every view as its saved description, the current one last (it is built first
    // on reading, and shown).
    void WriteViews(QIODevice& stream) const;
    // Replaces all views by those read from the stream's position to its end; throws on a
    // text that is no view description, views unchanged. Only the view that was current is
    // built at once; the others when first selected.
    void ReadViews(QIODevice& stream);
    // The same through a text.
    QString GetViewsText() const;
    void SetViewsText(const QString& text);
    // The same through a file, created or replaced whole; false when it cannot be written.
    bool WriteViewsFile(const QString& path) const;
    // Nothing happens when the file cannot be opened.
    void ReadViewsFile(const QString& path);
    // A view's columns were chosen anew: every view is written and read back (in memory),
    // the saved columns taken as they are and the widths left to the new columns. Done
    // once the chooser has returned, as the view that asked is replaced.
    void CustomColumnsChanged(TOrderBookFlyTreeView* view);
    // Builds a view from its saved description under the name listed for it.
    virtual TOrderBookFlyTreeView* CreateViewFromInfo(TOrderBookInfo& info);
    // Saved views read but not built yet.
    int SavedViewCount() const { return FSavedViews.size(); }
    void CancelLastNewOrder(QObject* sender = nullptr);
    void RememberLastNewOrder(TzubOrder* order);
    bool SelectOrderInCurrentView(TzubOrder* order);
    void FocusOrderBook();
    void FocusViewList();
    // Commands of the keys, on the current view; nothing without one.
    void CancelNReplaceOrder();
    void CancelNReverseOrder();
    void PrintScreens();
    void QuickSearch();
    void FocusFilterField();
    void FilterAll();
    // The buttons each kind of book shows; empty here.
    virtual void ShowOrderActions(const TOrderActionSet& actions, const QString& orderNo);
    virtual void SetManualBookMode(bool on) { FManualBookMode = on; }
    // Shows or hides the orders waiting for approval, loading them when shown.
    void SetApprovalHistoryVisible(bool on);
    void SetShowOthersOrder(bool on);
    // The user's preferences changed: each re-reads its keys into every view.
    void CommonPrefChanged();
    void ChildOrderPrefChanged();
    void PrecisionPrefChanged();
    // The account or symbol picked elsewhere (kind 1 account, 2 symbol) filters the current
    // view, as far as the preferences AutoFilterByAcct and AutoFilterBySymbol ask.
    void SetAutoFilterValue(const QString& value, int kind);
    void AutoFilterPrefChanged();
    // The current view filters by the picked values: mode 1 the account, 2 the symbol, 3
    // both, 0 whichever is there.
    void ApplyAutoFilter(const QStringList& values, int mode);
    // Both preferences off: the view's own filter from before the picks comes back.
    void ReapplyCurrentOriginFilter();
    // A book embedded in an account's workspace shows that account alone: the current view
    // at once, every other view when it is switched in.
    void SetFixedAccount(const QString& account);
    QString FFixedAccount;
    bool FFixedAccountOn = false;
    // Every view, and every view made later, takes these.
    void SetInactiveOnly(bool on);
    void SetSortByClick(bool on);
    void SetOnCalculateWork(std::function<void(QObject* sender, TzubOrder* order)> handler);
    bool FInactiveOnly = false;
    // Hints and other work that follows the pointer happen only in the active book.
    void SetActive(bool on);
    bool IsActive() const { return FActive; }
    // An order picked elsewhere (global selection 4003) is selected in the current view.
    void OrderHistorySelected(const QString& orderNo);
    // A view drew the prices of an order or a trade anew: its line in the latest orders or
    // trades shows them too, where it is listed.
    void ShowHistoriesOf(TzubOrder* order, TzubTrade* trade);
    // The approval panel takes the room the top bar leaves, never shrinking below its
    // form width by more than a step.
    void FrameResize();
    QStringList AutoFilterValues() const { return FAutoFilterValues; }
    // Fills every view's filter with the text and applies it.
    void ApplyFilterToAll(const QString& filterText);
    // The views' filter bars go with the book's action panel.
    void SetActionPanelVisible(bool on);
    static void SetFilterPanelVisible(TOrderBookFlyTreeView* view, bool on);
    void ClearAllFilters();
    // A plain click on a view's grid goes on to OnGridClick when someone bound it.
    void ForwardGridClick(QObject* sender);
    // The eleven colours of the scheme named by Preference Color.
    virtual void LoadColors();
    // The four fonts of the font style named by Preference FontStyle, each in the colour
    // that goes with it.
    virtual void LoadFonts();
    // The scheme on the bar, its panels, the view list and the history lists, then on the
    // view (the current one when none is named).
    void ApplyColors(int value = 0, TOrderBookFlyTreeView* view = nullptr);
    // DataColor alone changed: the lists and the view's rows take it.
    void ApplyDataColor(int value = 0);
    // The data font on the bar, its panels and the view list; the history lists take theirs,
    // then the view (the current one when none is named).
    void ApplyFonts(int value = 0, TOrderBookFlyTreeView* view = nullptr);

    int GetViewCount() const { return FViewNames.size(); }
    TOrderBookFlyTreeView* GetView(int index) const;
    TOrderBookFlyTreeView* CurrentView() const { return FCurrentView; }
    QStringList ViewNames() const { return FViewNames; }
    // The order selected in the current view (nullptr when none).
    TzubOrder* SelectedOrder() const;
    bool IsFullScreen() const { return FFullScreen; }
    void SetFullScreen(bool on) { FFullScreen = on; }

    QStringList FPageMap;
    int FCurrentIndex = -1;
    bool FHasGridView = false;
    bool FActionPanelVisible = true;
    bool FIgnoreSIForLastOrder = false;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;  // the view list and its buttons, at the right of Panel1
    QWidget* Panel3 = nullptr;  // inside Panel2: print, new view, the list, delete, sort
    int FApprovalWidth = 301;
    QComboBox* ViewList = nullptr;
    QPushButton* NewViewBtn = nullptr;
    QPushButton* DelViewBtn = nullptr;
    QPushButton* ResizeViewBtn = nullptr;
    QPushButton* PrintViewBtn = nullptr;
    // The current view's Sort dialog, offered with Preference OrdBookMultiSort.
    QPushButton* MulSortBtn = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    TOrderHistory* OrderHistory = nullptr;
    TTradeHistory* TradeHistory = nullptr;
    TApprovalOrderHistory* ApprovalHistory = nullptr;
    bool FManualBookMode = false;
    // Settings the frame reads (CLIENT APP), given to each view as it is bound.
    bool FCompletedWhenFilled = false;  // OpenEndShowComp
    bool FParentOrderButton = false;    // NewWorkOrderMode
    bool FApprovalBox = true;           // ApprFilter not N
    bool FViewOnly = false;             // the book's own bar carries the action buttons
    bool FHeaderFontChange = false;     // ChangeHeaderFont
    bool FShowOthersOrder = false;
    bool FSortByClick = true;
    bool FReverseColumns = false;       // entitlement QuickPadREV
    // A quick pad's views offer the tick columns (XCXL, XINAC, XACT, X+1S, X-1S, XREVS).
    bool FQuickPadMode = false;
    // Colours of the scheme named by Preference Color (LoadColors).
    rt::TColor FBackColor = 0, FTitleFontColor = 0, FTitleBackColor = 0, FDataColor = 0, FIDataColor = 0,
               FButtonBackColor = 0, FButtonFontColor = 0, FLabelFontColor = 0, FNormalInputBackColor = 0,
               FBorderColor = 0, FArrowColor = 0;
    // Fonts of the style named by Preference FontStyle (LoadFonts); a QFont carries no
    // colour, so each is drawn in the colour field of the same name.
    QFont FTitleFont, FDataFont, FLabelFont, FButtonFont;

    std::function<void(TOrderBookFlyTreeView* view)> OnViewAdded;
    std::function<void(TOrderBookFlyTreeView* view)> OnViewShown;
    std::function<void(TOrderBookContainer* container)> OnFullScreenChanged;
    std::function<void(QObject* sender, const QString& orderNo, int code)> OnOrderAction;
    std::function<void(QObject* sender, const QStringList& orderNos, int code)> OnBulkOrderAction;
    std::function<bool(TOrderBookFlyTreeView* view, TzubOrder* order)> OnOrderSelected;
    std::function<void(QObject* sender, const QStringList& orderNos, const QString& key, int code)>
        OnListOrderAction;
    std::function<bool(TzubOrder* order, int code)> OnCheckOrderAction;
    std::function<void(const QByteArray& line)> OnSendCommand;
    std::function<void(TOrderBookFlyTreeView* view, const QString& address)> OnOrderEventHistory;
    std::function<void(const QString& source, const QString& target)> OnTradeMove;
    std::function<void(TOrderBookFlyTreeView* view, const QString& caption)> OnBookCaption;
    std::function<void(QObject* sender)> OnReloadOrders;
    std::function<void(QObject* sender, TzubOrder* order)> OnCopyOrder;
    std::function<void(TOrderBookFlyTreeView* view)> OnReloadView;
    std::function<void(QObject* sender, const QString& account)> OnPositionView;
    std::function<void(QObject* sender, const QString& account)> OnShowNonFinalOrders;
    std::function<void(QObject* sender, const QString& orderNo)> OnApprovalHistory;
    std::function<void(QObject* sender)> OnGridClick;
    std::function<void(QObject* sender, TzubOrder* order)> OnCalculateWork;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Makes a view of the book's kind on its page; the books of one account make theirs.
    virtual TOrderBookFlyTreeView* NewView(QWidget* page, const QStringList& groupBy);
    // The point size of the bold "Courier" a new default view starts in.
    virtual int DefaultViewFontSize() const { return 11; }
    void BindView(TOrderBookFlyTreeView* view);
    // The numbers of the current view's orders shown under its filter.
    QStringList CollectOrders() const;
    virtual void SelectionChanged(TOrderBookFlyTreeView* view);

    QWidget* TopBar = nullptr;

private:
    TOrderBookFlyTreeView* makeView(bool tree);
    TOrderBookFlyTreeView* addView(bool tree);
    // The views built so far, in view-list order.
    QList<TOrderBookFlyTreeView*> builtViews() const;
    TOrderBookInfo* savedView(const QString& name) const;
    void clearViews();
    int pageOf(int position) const;

    QStringList FViewNames;  // in view-list order
    QHash<QString, TOrderBookFlyTreeView*> FViews;
    QList<TOrderBookInfo*> FSavedViews;  // owned; read from a layout, not built yet
    TOrderBookFlyTreeView* FCurrentView = nullptr;
    TzubOrder* FLastNewOrder = nullptr;
    QStringList FAutoFilterValues;
    bool FHasAutoFilterValues = false;
    bool FCreatingDefaults = false;
    bool FRestoringView = false;
    bool FLoadingCustomColumns = false;
    bool FFullScreen = false;
    bool FActive = false;
};

// The order book's container with its bar of order action buttons: the buttons the user is
// entitled to, acting on the current view's selected order, or on all its shown orders.
class TOrderBookContainerPro : public TOrderBookContainer {
    Q_OBJECT
public:
    explicit TOrderBookContainerPro(QWidget* owner = nullptr);

    // Shows (never hides) the buttons the user's entitlements allow.
    void ShowEntitledButtons(bool on);
    // Enables the buttons whose codes the selected order allows and disables the others;
    // a button the user is entitled to stays in its place whatever the selection.
    void ShowOrderActions(const TOrderActionSet& actions, const QString& orderNo) override;
    virtual void SetBookUnBookMode(bool on);
    // In DB-Mode with DBReload a manual-booking book offers RELOAD in place of CHANGE.
    void SetManualBookMode(bool on) override;
    void LoadColors() override;
    // With CLIENT APP ChangeUIA every button takes the button font.
    void LoadFonts() override;

    // The single-order buttons and keys go through the current view's commands, which
    // check the selection and pick the code for the kind of row.
    void actCancelExecute(QObject* sender = nullptr);
    void actInactiveExecute(QObject* sender = nullptr);
    void actActivateExecute(QObject* sender = nullptr);
    void actChangeExecute(QObject* sender = nullptr);
    void actConfirmExecute(QObject* sender = nullptr);
    void actRejectExecute(QObject* sender = nullptr);
    void actApproveExecute(QObject* sender = nullptr);
    void actResetExecute(QObject* sender = nullptr);
    void actWorkExecute(QObject* sender = nullptr);
    void actVoidExecute(QObject* sender = nullptr);
    void actBookUnBookExecute(QObject* sender = nullptr);
    void actAllocateExecute(QObject* sender = nullptr);
    void bAllocateClick(QObject* sender = nullptr) { actAllocateExecute(sender); }
    void actChangeQtyExecute(QObject* sender = nullptr);
    void actPlus1SExecute(QObject* sender = nullptr);
    void actMinus1SExecute(QObject* sender = nullptr);
    void actreloadExecute(QObject* sender = nullptr);
    // The book button's caption for the selection ("BOOK", "UNBOOK"; empty hides it).
    void SetBookCaption(const QString& caption);
    void actActivateAllExecute(QObject* sender = nullptr);
    void actInactivateAllExecute(QObject* sender = nullptr);
    void actCancelAllExecute(QObject* sender = nullptr);
    void actCancelBuyExecute(QObject* sender = nullptr);
    void actCancelSellExecute(QObject* sender = nullptr);

    QPushButton* Button(const QString& caption) const;

    bool FActionBtnByStatus = false;
    bool FBookUnBookMode = false;
    bool FCustomerGroupMode = false;
    QWidget* buttonPanel = nullptr;
    QWidget* gbCancelAll = nullptr;
    QLabel* lblCancel = nullptr;

protected:
    void SelectionChanged(TOrderBookFlyTreeView* view) override;

private:
    bool bulk(QObject* sender, const QString& entitlement, int code, const QString& refusal);
    // The user's right to a single-order button's action.
    bool entitledTo(const char* caption) const;
    bool reloadInPlaceOfChange() const;

    QHash<QString, QPushButton*> m_buttons;
    bool m_entitled = false;
    // The action buttons the user's rights keep in the bar for every selection.
    QSet<QString> m_keptButtons;
};
