#pragma once

#include "ChangeNotifier.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TzubOrder;
class zubSSMClient;

// What the basket approval form shows and what the approvers have passed.
struct TBulkOrderApproveData {
    QString User, Account, Symbol;
    double Price = 0, Quantity = 0;
    QString Level1Value;
    bool Level1Passed = false;
    QString Level2Value;
    bool Level2Passed = false;
};

// One or two approvers sign in on the spot for an order that risk control refused.
class TBulkOrderApproveFm : public QDialog {
    Q_OBJECT
public:
    TBulkOrderApproveFm(QWidget* owner, const TBulkOrderApproveData& data);
    void LoadView(const TBulkOrderApproveData& data);
    void SetApproveLevel1Visible(bool on);
    void SetApproveLevel2Visible(bool on);
    QString GetApproveLevel1UserID() const;
    QString GetApproveLevel1PWD() const;
    QString GetApproveLevel2UserID() const;
    QString GetApproveLevel2PWD() const;
    void updateColor();

    QGroupBox* GroupBox1;
    QLineEdit* edtLevel1UserID;
    QLineEdit* edtLevel1PWD;
    QPushButton* btnLevel1OK;
    QPushButton* btnLevel1Cancel;
    QGroupBox* GroupBox2;
    QLineEdit* edtLevel2UserID;
    QLineEdit* edtLevel2PWD;
    QPushButton* btnLevel2OK;
    QPushButton* btnLevel2Cancel;
    QLineEdit* edUserID;
    QLineEdit* edAccount;
    QLineEdit* edSymbol;
    QLineEdit* edPrice;
    QLineEdit* edQuantity;
};

// The basket approval of an order refused with a risk-control level: the approvers'
// rights (from the session manager) must hold the risk rule of each level, and the second
// approver must be another person than the first and than the order's dealer.
class TBulkOrderApproveControl : public TChangeNotifier {
public:
    TBulkOrderApproveControl();
    ~TBulkOrderApproveControl() override;

    static TBulkOrderApproveControl* GetInstance();
    static void SetInstance(TBulkOrderApproveControl* control);

    void OnReceiveNeedApproveOrder(TzubOrder* order);
    void ProcessNeedApproveOrder(TzubOrder* order);
    void ApproveOrder(TzubOrder* order);
    void RejectOrder(TzubOrder* order);
    // The rule value of a risk item; empty when none or on a database error.
    QString QueryApproveRulerFromDB(const QString& item) const;
    // The approver's rights, or false with the reason shown.
    bool DoSSMSubscribe(const QString& user, const QString& password, QStringList& rights);

    void ApprFormbtnLevel1OKClick();
    void ApprFormbtnLevel2OKClick();
    void ApprFormbtnLevel1CancelClick();
    void ApprFormbtnLevel2CancelClick();

    std::function<bool(TBulkOrderApproveControl* control, TzubOrder* order)> OnResult;
    // Runs the modal form; its exec unless replaced.
    std::function<void(TBulkOrderApproveFm& form)> RunForm;
    // The session-manager client; made from the session-manager section when unset.
    zubSSMClient* SSMClient = nullptr;
    QString DatabaseAlias = QStringLiteral("ZUBDATA");
    int WaitMs = 9000;

    const TBulkOrderApproveData& Data() const { return m_data; }
    TBulkOrderApproveFm* Form() const { return m_form; }

private:
    void GetApproveDataFromOrder(const TzubOrder& order);
    zubSSMClient* client();
    void closeForm();

    TBulkOrderApproveData m_data;
    QString m_level1User;
    TBulkOrderApproveFm* m_form = nullptr;
    std::unique_ptr<zubSSMClient> m_ownClient;
    std::unique_ptr<TzubOrder> m_order;
};
