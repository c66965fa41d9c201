#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QList>
#include <QPair>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

// "Settlement Instruction" (Account menu, i-Mode): the internet client's wizard for a cash or
// stock deposit or withdrawal. The client picks a kind, fills in its page, checks the review
// and confirms; the instruction goes to the order server as a settlement message.
class TKx2SettlementInstructionFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2SettlementInstructionFrm(QWidget* owner = nullptr);
    ~TKx2SettlementInstructionFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Settlement Instruction"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 23; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 422, 570}; }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    enum Kind { CashDeposit = 0, CashWithdraw = 1, StockDeposit = 2, StockWithdraw = 3 };
    static bool KindEnabled(Kind kind);
    // The bank-name file may come from an HTTPS server or from this machine only.
    static bool BankUrlAllowed(const QString& url);

    void LoadKindSettings();
    void InitOnce();
    void ResetWizard();
    void LoadCaptionFile();
    void ApplyDepositMethods();
    void ApplyWithdrawalMethods();
    void ApplyStockDepositMethods();
    void ApplyStockWithdrawalMethods();
    static void EnableGroup(QGroupBox* group, bool enabled);
    void ResetPage();
    bool ValidatePage();
    void ShowReview();
    void UndoReview();
    void SendInstruction();
    void btnNextClick();
    void btnBackClick();
    void btn_CancelClick();
    void sdTbxSymbolExit();
    void swTbxSymbolExit();
    bool Reviewing() const { return m_reviewing; }
    int ActivePage() const;
    bool BankListDone() const { return m_bankDone; }
    // Called once the frame closes itself (after sending or on Cancel).
    std::function<void()> OnClosed;

    QLabel* lblHeader = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btn_Cancel = nullptr;
    QStackedWidget* pages = nullptr;
    QRadioButton *rbtnCashDeposit = nullptr, *rbtnCashWithdraw = nullptr, *rbtnStockDeposit = nullptr,
                 *rbtnStockWithdraw = nullptr;
    // cash deposit
    QRadioButton *cdRbtnMeansCash = nullptr, *cdRbtnMeansCheque = nullptr, *cdRbtnMeansTransfer = nullptr;
    QLabel* cdLblTransfer = nullptr;
    QComboBox *cdCboxTransfer = nullptr, *cbCDCurrency = nullptr, *cdCboxDepositBank = nullptr;
    QDateEdit* cdDtpDepositDate = nullptr;
    QLineEdit *cdTbxDepositAmount = nullptr, *cdTbxBankRefNum = nullptr;
    QLabel* cdLblAlertMsg = nullptr;
    // cash withdrawal
    QGroupBox *cwGboxMeans = nullptr, *cwGboxTeleTransDetail = nullptr, *cwGboxOtherBankDetail = nullptr;
    QRadioButton *cwRbtnChequeToBank = nullptr, *cwRbtnCheueToPerson = nullptr, *cwRbtnCHATS = nullptr,
                 *cwRbtnTeleTransfer = nullptr, *cwRbtnChequeToOther = nullptr;
    QLineEdit *cwTbxTTBankName = nullptr, *cwTbxTTBankAddress = nullptr, *cwTbxTTHolderName = nullptr,
              *cwTbxTTAccountNum = nullptr, *cwTbxTTRemark = nullptr;
    QLineEdit *cwTbxOBBankName = nullptr, *cwTbxOBHolderName = nullptr, *cwTbxOBAccountNum = nullptr;
    QLineEdit* cwTbxAmount = nullptr;
    QComboBox* cbCwCurrency = nullptr;
    QLabel* cwLblAlertmSg = nullptr;
    // the two stock pages, alike but for their prefix
    struct StockPage {
        QRadioButton *physical = nullptr, *ccass = nullptr, *dvp = nullptr, *fop = nullptr;
        QLineEdit *symbol = nullptr, *qty = nullptr;
        QGroupBox *ccassGroup = nullptr, *counterGroup = nullptr, *clientGroup = nullptr;
        QLineEdit *hkscc = nullptr, *counterName = nullptr, *contactPerson = nullptr, *counterContact = nullptr;
        QLineEdit *accountId = nullptr, *clientName = nullptr, *clientContact = nullptr;
        QLabel* alert = nullptr;
        QLabel* methodReview = nullptr;
        QLabel* paymentReview = nullptr;
    } sd, sw;
    QLabel* cdMethodReview = nullptr;
    QLabel* cwMethodReview = nullptr;

private:
    void build();
    QWidget* buildMain();
    QWidget* buildCashDeposit();
    QWidget* buildCashWithdraw();
    QWidget* buildStock(StockPage& page, bool deposit);
    void applyStockMethods(StockPage& page, const char* key, bool deposit, int flag);
    void methodClicked();
    void fetchBanks();
    void reviewWidget(QWidget* input, const QString& text);
    QRadioButton* kindButton(int kind) const;
    void showMessage(const char* id);
    void closeView();

    bool m_enabled[4] = {false, false, false, false};
    bool m_customCaption[4] = {false, false, false, false};
    bool m_methodLayout[4] = {false, false, false, false};
    QString m_bankUrl;
    QString m_sender;
    bool m_reviewing = false;
    bool m_setUpDone = false;
    bool m_bankDone = false;
    QList<QPair<QWidget*, QLabel*>> m_reviewLabels;
    TNotifyHandle m_colorHandle;
};
