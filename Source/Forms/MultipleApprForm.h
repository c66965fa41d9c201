#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TzubOrder;

// One pending approval request of an order as a row: its select box, its error text and
// the reason for approving or rejecting it.
class TMultipleApproveErrorView : public QFrame {
    Q_OBJECT
public:
    explicit TMultipleApproveErrorView(QWidget* parent = nullptr);
    // Fills the row from the request, for approve (10) or reject (2).
    void SetActionOrder(const TzubOrder* request, int action);
    QString GetOrderApprID() const { return m_approvalId; }
    QString ReasonText() const;
    std::function<void()> OnActionClick;

    QCheckBox* cbSelect;
    QLabel* lblErrMsg;
    QComboBox* cbReason;

private:
    QString m_approvalId;
};

// Approves or rejects, in one step, the pending approval requests of one order, each with
// its own reason.
class TMultipleApprForm : public QDialog {
    Q_OBJECT
public:
    explicit TMultipleApprForm(QWidget* parent = nullptr);
    void SetApproveOrder(TzubOrder* order);
    void SetRejectOrder(TzubOrder* order);
    void HandleActionClick();
    void btnOKClick();
    void updateColor();
    // Whether the order has a request still pending (status 5).
    static bool HasPendingRequest(const TzubOrder* order);

    // Results: ids joined by ":", and "200|reason|201|reason|..." in row order.
    QString ApprovalIDList, ReasonList;
    int Mode = 1;  // 1 approve, 0 reject
    QList<TMultipleApproveErrorView*> Rows;

    QLabel* lblOrderNo;
    QFrame* pCap;
    QLabel* lblErrMsg;
    QLabel* lblReason;
    QFrame* pBtn;
    QPushButton* btnOK;
    QFrame* pMsg;

private:
    void InitializeUI();
    TzubOrder* m_order = nullptr;
    QString m_scheme;
};
