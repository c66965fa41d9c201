#pragma once

#include "OrderEntryShared.h"

#include <QDialog>

#include <functional>
#include <memory>

class QFrame;
class TKx2SimpleEntryFrm;
class TzubOrder;
namespace rt {
class TAction;
}

// The change dialog of an order placed from the simple futures ticket: its own ticket, loaded
// with the order and locked but for the prices and the quantity, whose submit changes the
// dialog's copy of the order and hands it to the change callback. It closes after every
// submit that passed the ticket's checks.
class TChangeSimpleOrderForm : public QDialog {
    Q_OBJECT
public:
    using TOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

    explicit TChangeSimpleOrderForm(QWidget* owner = nullptr);
    ~TChangeSimpleOrderForm() override;

    // The dialog made and loaded for an order, not shown, its change going to the order
    // action service unless another event is given.
    static TChangeSimpleOrderForm* MakeForOrder(const TzubOrder& order, int focusField, bool modal,
                                                QWidget* parent, TOrderEvent change = {});

    void FormCreate();
    void AllowGTCForOrder(const TzubOrder& order);
    void LoadOrder(const TzubOrder& order, int focusField);
    void SetModalMode(bool modal) { FModal = modal; }
    bool SubmitChange(TzubOrder* built);
    void HandleSubmitChangeOrder();

    TOrderEvent OnChangeOrder;
    QFrame* pnlEntryFrm = nullptr;
    TKx2SimpleEntryFrm* FTicket = nullptr;
    rt::TAction* keySubmitChangeAction = nullptr;
    std::unique_ptr<TzubOrder> FOrder;
    bool FUseOutQty = false, FModal = false;
    double FLoadedQty = 0;
    int FFocusField = 0;
    OrderEntryShared::TGoodTillInfo FGTC;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
};
