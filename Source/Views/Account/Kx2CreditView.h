#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "SysAdminWS.h"

#include <QHash>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAccountEdit;

// The day's limits of one account for a risk officer: the initial trading limit, its
// internet twin and the initial cash balance, each reset by a risk command through the
// order action service, and the cut-loss amount, set at the back office's administration
// service. Follows the selected account unless its own is typed.
class TKx2CreditFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CreditFrame(QWidget* owner = nullptr);
    ~TKx2CreditFrame() override;

    QString GetFrameName() const override { return QStringLiteral("Credit View"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;

    // Builds the controls' state once the view is opened (the prototype stays bare).
    void InitializeCredit();
    void SetAccount(const QString& accountId);
    QString AccountId() const { return m_accountId; }

    void bResetITLClick();
    void bResetWTLClick();
    void bResetICBClick();
    void bResetCreditLimitClick();
    void bResetCutLossClick();
    void bApplyAllClick();
    void bClearClick();
    void cbCurrencyChange();
    void AccountEditExit();

    // Where a risk command goes; bound to the order action service by InitializeCredit.
    std::function<void(const QString& command)> OnRiskCommand;

    TAccountEdit* FAccountEdit = nullptr;
    QLabel *lCurrency = nullptr, *LbAcctName = nullptr;
    QComboBox* cbCurrency = nullptr;
    QGroupBox *gbTL = nullptr, *gbBalance = nullptr, *gbCreditLimit = nullptr, *gbCutLoss = nullptr;
    QLabel *LITL = nullptr, *LIWTL = nullptr, *LICB = nullptr, *LCreditLimit = nullptr, *LCutLoss = nullptr;
    QLabel *eITL = nullptr, *eWTL = nullptr, *eICB = nullptr, *eCredit = nullptr, *eCutLoss = nullptr;
    QLabel *lResetWTL = nullptr;
    QLineEdit *eResetITL = nullptr, *eResetWTL = nullptr, *eResetICB = nullptr, *eResetCreditLimit = nullptr,
              *eResetCutLoss = nullptr;
    QPushButton *bResetITL = nullptr, *bResetWTL = nullptr, *bResetICB = nullptr, *bResetCreditLimit = nullptr,
                *bResetCutLoss = nullptr, *bApplyAll = nullptr, *bClear = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void updateColor();
    void clearValues();
    void fillValues();
    void resetLimit(QLineEdit* box, QLabel* value, const QString& head);

    QString m_accountId;
    bool m_multiCurrency = false;
    bool m_internetLimit = false;
    QString m_webServer;
    sysadminws::THTTPRIO m_transport;  // the administration service's, for the view's life
    TAcctInUseGuard m_inUse;
    std::vector<TNotifyHandle> m_handles;
};
