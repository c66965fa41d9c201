#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace rt {
class TAction;
}

class TKx2OrderEntryFrm;
class TzubOrder;

// The dialog in which a stock order is changed: a stock ticket in change mode shows the
// order, only its side's button submits, and the submission hands back a copy of the order
// with the entered price, stop price, quantity, account, reference and validity.
class TFireChangeOrderForm : public QDialog {
    Q_OBJECT
public:
    using TOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

    explicit TFireChangeOrderForm(QWidget* owner = nullptr);
    ~TFireChangeOrderForm() override;

    // The dialog made and loaded for an order, its change and cancel going to the order
    // action service; not shown (the order dialog controller shows it, and frees a modal one
    // after it ran).
    static TFireChangeOrderForm* MakeForOrder(const TzubOrder& order, int focus, bool modal,
                                              QWidget* parent);

    // The booking dialog of an odd-lot board entry: loaded with the order under the
    // caption, only the account editable and preset, OK handing the changed order to
    // `place`; modal, not shown.
    static TFireChangeOrderForm* MakeForBooking(const TzubOrder& order, const QString& caption,
                                                const QString& account,
                                                std::function<bool(TzubOrder*)> place,
                                                QWidget* parent);
    // Only the account can be changed: price and quantity are the board's, principal and
    // open/close do not apply.
    void SetAccountChangeMode(const QString& caption);

    // Shows an order; Focus 0 the price, 1 the quantity.
    void LoadOrder(const TzubOrder& order, int focus = 0);
    // The scheme's buy or sell background on the dialog and its ticket.
    void ApplySideColour(int side);
    // The order as changed; owned by the dialog.
    TzubOrder* GetChangedOrder();
    void SetShowRemainQty(bool modal);
    // Offers every validity (LoadOrder selects the order's own).
    void UnlockFields();
    void CancelOrderClick();
    // A work order's child may follow its parent's price: with the box ticked a buy may not
    // go above it, a sell not below it.
    void FollowParentPriceClick();
    void ClampPriceToParent();
    double GetBuyPriceLimit() const;
    double GetSellPriceLimit() const;

    TOrderEvent OnCancelOrder;
    TOrderEvent OnChangeOrder;
    // Finds an order by number, for the parent of a work order's child.
    std::function<TzubOrder*(const QString& orderNo)> OnFindOrder;
    bool ModalMode = false;
    bool UseOutQty = false;

    TKx2OrderEntryFrm* FMyChangeView = nullptr;

    // The submit action (tag 1400): the main window's keySubmitChangeOrder runs it while
    // the dialog is active. It presses the shown side's button.
    rt::TAction* keySubmitChangeAction = nullptr;
    void HandleSubmitChangeOrder();
    void FormActivate();
    void FormDeactivate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A modal dialog takes the submit key of the key table; the field asked for takes the
    // focus with its text selected.
    void showEvent(QShowEvent* event) override;

private:
    void FocusField();
    bool TicketPlaceOrder(TzubOrder* order);
    void loadValidity(const TzubOrder& order);
    void limitWorkChild(const TzubOrder& order);

    std::unique_ptr<TzubOrder> m_orderCopy;
    bool m_workChild = false;
    bool m_parentIsWork = false;
    double m_parentPrice = 0;
    double m_childPrice = 0;
    double m_originalQty = 0;
    double m_remainingQty = 0;
    double m_gtcTotalQty = 0;
    double m_gtcDoneQty = 0;
    double m_gtcOrderQty = 0;
    int m_focus = 0;
};
