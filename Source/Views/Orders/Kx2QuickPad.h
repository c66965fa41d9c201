#pragma once

#include "OrderBookContainer.h"

#include <QHash>

#include <functional>

class QLabel;
class QWidget;
class TzubOrder;
namespace Fennick {
class TColorEdit;
class TeButton;
}  // namespace Fennick

// The order book for dealers who act on many orders fast: the book's named views with big
// button rows around the current view (one order, all listed orders, the ticked orders)
// and a statistics panel of the listed orders' fills. It holds no order data and sends
// nothing itself: every action goes through the current view or through the order-list
// action its host binds to the order action service.
class TQuickPad : public TOrderBookContainerPro {
    Q_OBJECT
public:
    explicit TQuickPad(QWidget* owner = nullptr);
    ~TQuickPad() override;

    // Shows each action's button by the session's entitlements (when apply is set).
    void ApplyEntitlements(bool apply);
    // The button rows, the statistics and the current view's top panel.
    void ShowButtons(bool show);
    void SetReloadMode(bool on);
    void SetBookUnBookMode(bool on) override;
    void SetBookUnBookCaption(QObject* sender, const QString& caption);
    // The work order calculator on the order, modal; false when it could not be shown.
    bool ShowWorkCalculator(TzubOrder* order);
    void LoadColors() override;
    void ApplyQuickPadColors();

    // Single-order actions beyond the book's.
    void actReverseExecute(QObject* sender = nullptr);
    void actCRExecute(QObject* sender = nullptr);
    void actPostExecute(QObject* sender = nullptr);
    void actTransferExecute(QObject* sender = nullptr);
    void actPTAExecute(QObject* sender = nullptr);
    // All listed orders (in place of the book's: children skipped where the pad says, and a
    // result).
    void actActivateAllExecute(QObject* sender = nullptr);
    void actInactivateAllExecute(QObject* sender = nullptr);
    void actCancelAllExecute(QObject* sender = nullptr);
    void actReverseAllExecute(QObject* sender = nullptr);
    void actCHAALLExecute(QObject* sender = nullptr);
    void actCHBALLExecute(QObject* sender = nullptr);
    // The ticked orders; true when the service took the list.
    bool actCancelSelExecute(QObject* sender = nullptr);
    bool actInactivateSelExecute(QObject* sender = nullptr);
    bool actActivateSelExecute(QObject* sender = nullptr);
    bool actReverseSelExecute(QObject* sender = nullptr);
    bool actCHASelExecute(QObject* sender = nullptr);
    bool actCHBSELExecute(QObject* sender = nullptr);
    void actReleaseSelExecute(QObject* sender = nullptr);
    void actClearSelExecute(QObject* sender = nullptr);
    void actPassExecute(QObject* sender = nullptr);
    // The statistics panel from the listed orders.
    void actRefreshExecute(QObject* sender = nullptr);

    // A button by its action name ("actCancelAll", ...).
    Fennick::TeButton* ActionButton(const QString& action) const { return m_actions.value(action); }

    // The order-list action: the host binds it to the order action service.
    std::function<bool(QObject* sender, const QStringList& orderNos, int code)> OnOrderListAction;
    int Precision = 6;
    bool EntitlementsApplied = false;
    bool FReloadMode = false;

    QWidget* panelButton = nullptr;
    QWidget* panelLeftButton = nullptr;
    QWidget* panelRightButton = nullptr;
    QWidget* panelButton2 = nullptr;
    QWidget* panelleftButton2 = nullptr;
    QWidget* panelRightButton2 = nullptr;
    QWidget* panelButton3 = nullptr;
    QWidget* PanelReflesh = nullptr;
    Fennick::TColorEdit* EditBuyQty = nullptr;
    Fennick::TColorEdit* EditSellQty = nullptr;
    Fennick::TColorEdit* EditNetShare = nullptr;
    Fennick::TColorEdit* EditBuyValue = nullptr;
    Fennick::TColorEdit* EditSellValue = nullptr;
    Fennick::TColorEdit* EditNetValue = nullptr;
    Fennick::TColorEdit* EditNetbit = nullptr;
    Fennick::TColorEdit* ratioedit = nullptr;
    Fennick::TColorEdit* TP = nullptr;
    Fennick::TColorEdit* AP = nullptr;
    Fennick::TColorEdit* Commission = nullptr;
    Fennick::TColorEdit* PL = nullptr;

private:
    bool listAction(QObject* sender, const QStringList& numbers, int code);
    void allAction(QObject* sender, bool skipChildren, int code);
    bool tickedAction(QObject* sender, const QString& kind, bool dropChildren, int code,
                      bool clear);

    QHash<QString, Fennick::TeButton*> m_actions;
    QHash<Fennick::TeButton*, rt::TColor> m_classicFont;
    QList<QLabel*> m_labels;
    QList<Fennick::TColorEdit*> m_edits;
    bool m_buttonsShown = true;
};
