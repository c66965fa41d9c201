#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace rt {
class ClockTimer;
}
class QDialog;
class QObject;
class QWidget;
class TOrderActionControl;
class TexchOrder;
class TzubOrder;
class TPortfolioClass;
class TPositionDataClass;

// The one object that opens the order dialogs for the order action service: the change
// dialog of the ticket an order came from (one non-modal dialog per order, or modal ones),
// work, reject, pass, allocation, void-and-transfer, change-exchange and the Orvo amend
// dialogs; it builds close-position orders from the portfolio and opens the account
// status window and the statement pages. It has no window of its own.
class TKx2OrderEntryControl {
public:
    static TKx2OrderEntryControl& GetInstance();

    // The service's constructor hands itself over: every dialog event of the service is
    // bound to an operation here. Settings are read on the first call.
    void BindService(TOrderActionControl& service);
    // Reads the CLIENT APP switches again (tests change them between cases).
    void ReadSettings();

    // --- settings ---
    bool ModalChange = true;
    QString WorkMode = QStringLiteral("BOTH");
    bool WorkEntryLock = false, MOStopLimit = false, AutoFillCustomInfo = false;
    bool OrdChgSymChg = false;
    QString TransferExch = QStringLiteral("ORVO");
    QString OrderEntryChangeType = QStringLiteral("Normal");

    // The work dialog's locks, kept for the life of the process.
    bool FixedPrice = false, FixedQty = false, FixedPercentage = false;
    double FixedPriceValue = 0, FixedPercentageValue = 0;
    int FixedQtyValue = 0;
    void OnWorkFixedValueChange(bool locked, int kind, double value);
    void OnWorkFixedQtyChange(bool locked, int qty);

    // --- change dialogs ---
    enum TChangeKind { ckFuture, ckGroup, ckGlobal, ckSimple, ckStock };
    QString GetOrderOrigin(const TzubOrder& order) const;
    static bool IsAlgoChangeOrder(const TzubOrder& order);
    TChangeKind ChooseChangeDialog(const TzubOrder& order) const;
    bool ChangeOrderAtPrice(void* sender, TzubOrder* order);
    bool ChangeOrderAtQty(void* sender, TzubOrder* order);
    bool ShowChangeDialog(void* sender, TzubOrder* order, int focus);
    bool ShowChangeDialogModal(void* sender, TzubOrder* order, int focus);
    // Non-modal change dialogs by order number; a dialog leaves on close.
    QHash<QString, QPointer<QDialog>> OpenChangeDialogs;
    void CloseAllChangeDialogs();

    // The change dialogs of the futures and the stock tickets live with their tickets, above
    // this floor; their units bind these makers (a dialog loaded with the order and focus,
    // in modal or non-modal mode, whose change goes to the service). The controller owns
    // what a maker returns: a modal dialog is freed after it ran, a non-modal one frees
    // itself on close. Unbound, the simple change form stands in.
    using TChangeFormMaker =
        std::function<QDialog*(TzubOrder* order, int focus, bool modal, QWidget* parent)>;
    TChangeFormMaker OnOpenFutureChangeForm, OnOpenStockChangeForm;
    // The global and the group tickets' change dialogs, bound the same way.
    TChangeFormMaker OnOpenGlobalChangeForm, OnOpenGroupChangeForm, OnOpenSimpleChangeForm;
    // The futures ticket's Close Position dialog: its unit binds it (it answers true when
    // the dialog was shown). Unbound, there is no futures ticket and the answer is false.
    std::function<bool(TzubOrder* order)> OnOpenClosePositionForm;

    // --- other dialogs; each is shown modal through RunModal ---
    bool ShowWorkDialog(void* sender, TzubOrder* order, bool oddLot);
    bool ShowRejectDialog(void* sender, TzubOrder* order);
    bool ShowPassDialog(void* sender, const QStringList& orderNumbers);
    bool ShowAllocationDialog(void* sender, TzubOrder* order);
    bool ShowAdjustAccountDialog(void* sender, TzubOrder* order);
    bool ShowVoidAllocationDialog(void* sender, TzubOrder* order);
    bool ShowChangeExchOrderDialog(void* sender, TexchOrder* exchOrder);
    bool ShowOrvoOrderAmendDialog(void* sender, TexchOrder* exchOrder);
    bool ShowOrvoTradeAmendDialog(void* sender, const QString& tradeNo);
    bool ShowClosePositionDialog(void* sender, TzubOrder* order);
    bool OpenTradeAllocation(void* sender, TzubOrder* order);
    bool OpenCombineOrder(void* sender, TzubOrder* order);
    bool OpenManualTradeRoute(void* sender, TzubOrder* order);
    // Books an odd-lot board entry: the dealer picks the account in an account-only change
    // dialog, and the entry is placed as a new order for it. Whether an order was placed.
    bool BookOddLot(void* sender, TzubOrder* order);
    // The account-only dialog lives with the stock ticket; its unit binds the maker (a
    // modal dialog loaded with the order under the caption, the account preset, whose OK
    // hands the changed order to `place`).
    using TBookFormMaker = std::function<QDialog*(TzubOrder* order, const QString& caption,
                                                  const QString& account,
                                                  std::function<bool(TzubOrder*)> place)>;
    TBookFormMaker OnMakeBookOddLotForm;
    // The custom-information dialog lives with the order views; its unit binds the maker
    // (the dialog loaded with the order, its confirmation going to `confirm`, the order
    // number and quantity filled in when `autoFill`).
    using TOrderAction = std::function<bool(void* sender, TzubOrder* order)>;
    std::function<QDialog*(TzubOrder* order, TOrderAction confirm, bool autoFill)> OnMakeCustomInfoForm;
    bool ShowCustomInfoDialog(void* sender, TzubOrder* order);
    bool ShowCustomInfoDialogFilled(void* sender, TzubOrder* order);
    TOrderAction OnConfirmCustomInfo, OnConfirmFilledCustomInfo;
    // Shows a dialog modal and gives its result; tests drive the dialog here.
    std::function<int(QDialog& dialog)> RunModal;
    int ShowModalDialog(QDialog& dialog) { return runModal(dialog); }
    // The allocation control's adjustment of manual orders (bound where it exists).
    std::function<bool(void* sender, TzubOrder* order)> OnAdjustAllocation;

    // --- order book, statements, account status ---
    std::function<void(const QString& account)> OnShowOrderBook;
    void ShowOrderBookOfAccount(const QString& account);
    // The names the tickets first called these by.
    std::function<void(const QString& account)>& OnOrderBookRequest = OnShowOrderBook;
    void RequestOrderBook(const QString& account) { ShowOrderBookOfAccount(account); }
    void OpenStatementUrl(QObject* sender, const QString& url);
    // The statement address of a pattern: each "%s" becomes the URL-encoded user id.
    static QString StatementAddress(const QString& pattern, const QString& userId);

    // The account status window lives with the account views, above this floor; its unit
    // binds OnOpenAccountStatus. An empty account opens the window of the selected account
    // (the desktop's "Account Status" item), a named one that account (the tickets' button).
    std::function<void(const QString& account)> OnOpenAccountStatus;
    void ShowAccountStatus();
    void ShowAccountStatusOfAccount(const QString& account);

    // --- close positions ---
    // The account and symbol of the active ticket; by default the edits named "eAccount"
    // and "eSymbol" of the active view.
    std::function<bool(QString& account, QString& symbol)> ActiveTicketEntry;
    void CloseOnePosition(QObject* sender);
    void CloseAllPositionsByAccount(QObject* sender);
    void ClosePositionsOfAccount(const QString& account);
    // A new closing order for the position, nullptr without one; the caller owns it.
    TzubOrder* BuildClosePositionOrder(const QString& account, TPositionDataClass* position);
    TPortfolioClass* GetPortfolio(const QString& account);
    // The batch waits for the static data of these symbols, at most AwaitLimitMs on the
    // settable clock; CheckAwaitedSymbols closes with what came when the limit passed.
    QStringList PendingAccounts, AwaitedSymbols;
    bool Closing = false;
    qint64 AwaitLimitMs = 10000;
    void OnClosePositionSymbolData(const QString& symbol);
    void ClosePendingAccounts(QStringList& accounts);
    void CheckAwaitedSymbols();

private:
    TKx2OrderEntryControl();
    ~TKx2OrderEntryControl();
    TOrderActionControl* service() const;
    int runModal(QDialog& dialog);
    QDialog* createChangeDialog(TChangeKind kind, TzubOrder* order, int focus, bool modal);
    void placeCloseBatch(const QList<TzubOrder*>& batch, const QString& summary,
                         const QString& logText);
    bool closeAllowed() const;
    bool m_settingsRead = false;
    std::unique_ptr<rt::ClockTimer> m_awaitTimer;
};
