#pragma once

#include "OrderEntryShared.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class TKx2GlobalOrderEntryFrm;
class TKx2GroupEntryFrm;
class TzubOrder;
class QLabel;
class QLineEdit;
class QPushButton;
namespace rt {
class TAction;
}

// The dialog in which an order of the global ticket (or one carrying a trailing, spread or
// time-to-send condition) is changed: one global ticket in change mode. A good-till order's
// information list follows the new quantity.
class TChangeGlobalOrderForm : public QDialog {
    Q_OBJECT
public:
    using TOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

    explicit TChangeGlobalOrderForm(QWidget* owner = nullptr);
    ~TChangeGlobalOrderForm() override;

    // The dialog made and loaded for an order, not shown, its change going to the order
    // action service unless another event is given.
    static TChangeGlobalOrderForm* MakeForOrder(const TzubOrder& order, int focusField, bool modal,
                                                QWidget* parent, TOrderEvent change = {});

    void ApplyOrderOptions(const TzubOrder& order);
    void LoadOrder(const TzubOrder& order, int focusField);
    bool SubmitChange(TzubOrder* order);
    void HandleSubmitChangeOrder();
    // While the dialog is the active window its submit action answers the main window's
    // submit-change key.
    void FormActivate();
    void FormDeactivate();

    TOrderEvent OnChangeOrder;
    TKx2GlobalOrderEntryFrm* FGlobalOrderEntry = nullptr;
    rt::TAction* keySubmitChangeAction = nullptr;
    bool FModal = false, FUseOutQty = false, FShowRefID = false, FReserveQty = false,
         FQueued = false;
    int FFocusField = 0;
    double FOrigQty = 0;
    std::unique_ptr<TzubOrder> FOrderCopy;
    QString FGTCText;
    double FGTCValue = 0, FGTCTotalQty = 0, FGTCDoneQty = 0, FGTCValue5 = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// The dialog in which an order of the group ticket is changed: one group ticket in change
// mode, with its own cancel of the order. Only the page of the order's option shows.
class TChangeGroupOrderForm : public QDialog {
    Q_OBJECT
public:
    using TOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

    explicit TChangeGroupOrderForm(QWidget* owner = nullptr);
    ~TChangeGroupOrderForm() override;

    static TChangeGroupOrderForm* MakeForOrder(const TzubOrder& order, int focusField, bool modal,
                                               QWidget* parent, TOrderEvent change = {},
                                               TOrderEvent cancel = {});

    // The schedule page with its activation row and every good-till type on offer.
    void PrepareChangeMode();
    void LoadOrder(const TzubOrder& order, int focusField);
    // The order's algo command read into the ticket: trigger, tolerance and step of a stop,
    // the activation date and time, and a VWAP or TWAP order on its own page alone.
    void ApplyAlgoEntries(const TzubOrder& order);
    // A non-modal dialog shows no remaining quantity.
    void SetModalMode(bool modal);
    bool SubmitChange(TzubOrder* order);
    void btnCancelOrderClick();
    void HandleSubmitChangeOrder();
    void FormActivate();
    void FormDeactivate();

    TOrderEvent OnChangeOrder, OnCancelOrder;
    TKx2GroupEntryFrm* FGroupEntry = nullptr;
    QWidget* pnlRemainQty = nullptr;
    QLabel* lbRemainQty = nullptr;
    QLineEdit* edRemainQty = nullptr;
    QPushButton* bCancel = nullptr;
    rt::TAction* keySubmitChangeAction = nullptr;
    std::unique_ptr<TzubOrder> FOrderCopy;
    bool FModal = false, FUseOutQty = false, FShowRemainQty = false;
    int FFocusField = 0;
    double FLoadedQty = 0, FGTCOrderQty = 0;
    OrderEntryShared::TGoodTillInfo FGTC;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
};
