#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TKx2FutureEntryFrm;
class TzubOrder;
namespace rt {
class TAction;
}

// The dialog in which a working futures order is changed or cancelled: one futures ticket
// in change mode. A good-till order's information list (tag 1304) follows the new quantity.
class TChangeFutureOrderForm : public QDialog {
    Q_OBJECT
public:
    using TOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

    explicit TChangeFutureOrderForm(QWidget* owner = nullptr);
    ~TChangeFutureOrderForm() override;

    // Opens the dialog for an order as the order book's change command does: modal (freed
    // when it ends) or not (one per order number; a second request raises it). Unset events
    // go to the order action service's change and confirmed cancel. The dialog, or nullptr
    // after a modal one has ended.
    static TChangeFutureOrderForm* ShowForOrder(const TzubOrder& order, bool modal,
                                                int focusField = 0, TOrderEvent change = {},
                                                TOrderEvent cancel = {});
    // The dialog made and loaded for an order, not shown: what the order dialog controller
    // shows (and, when modal, frees after it ran).
    static TChangeFutureOrderForm* MakeForOrder(const TzubOrder& order, int focusField, bool modal,
                                                QWidget* parent, TOrderEvent change = {},
                                                TOrderEvent cancel = {});

    void LoadOrder(const TzubOrder& order, int focusField);
    void SetModalMode(bool modal);
    bool ModalMode() const { return FModalMode; }
    bool DoChangeOrder(QObject* sender, TzubOrder* order);
    bool DoCancelOrder(QObject* sender, TzubOrder* order);
    void FocusField(int index);
    void HandleSubmitChangeOrder();
    void FormActivate();
    void FormDeactivate();

    TOrderEvent OnChangeOrder;
    TOrderEvent OnCancelOrder;

    TKx2FutureEntryFrm* FMyChangeView = nullptr;
    rt::TAction* keySubmitChangeAction = nullptr;
    QWidget* pnlRemainQty = nullptr;
    QLabel* lbRemainQty = nullptr;
    QLineEdit* edRemainQty = nullptr;
    QPushButton* bCancel = nullptr;

    // The good-till information of the loaded order.
    QString FGTCDate;
    double FGTCPrice = 0, FGTCTotalQty = 0, FGTCDoneQty = 0, FGTCValue5 = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool FModalMode = false;
    int FFocusField = 0;
};
