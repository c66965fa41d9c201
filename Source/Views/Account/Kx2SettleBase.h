#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class TAccountEdit;
namespace Fennick {
class TColorCheckBox;
class TColorCombobox;
class TColorEdit;
class TColorRadioButton;
class TeButton;
}  // namespace Fennick

// What one cash or stock settlement instruction carries, as the views collect it.
struct TSettlementFields {
    QString account, user, side;
    QString symbol;        // tag 0
    QString amount;        // tag 3: the cash amount, "0" for stock
    QString quantity;      // tag 4: "1" for cash, the stock quantity
    QString currency;      // tag 23, cash only
    QString exchange = QStringLiteral("MANU");
    quint32 flagWord = 0x202000u;
    int sendOutStatus = 5;  // 0 leaves the status pair out
    QString reference;
    bool dvp = false;
    QString dvpAmount;
    bool creditTransfer = false;
    int openClose = 0;  // stock: 1 open, 2 close, 4 close today; 0 none
    QString guid;       // without "-", "{" and "}"
};

// The command lines of the back office's settlement instructions. Every value goes through
// the record field builder, so a "|", CR or LF in the account, reference or DVP amount
// raises EUnsafeRecordValue instead of reaching the line.
QString CashSettlementLine(const TSettlementFields& fields);
QString StockSettlementLine(const TSettlementFields& fields);
// The flag word of tag 40: ConditionType 1 and 2 mark the instruction for the back office.
quint32 SettlementFlagWord(int conditionType);
// A typed amount without its thousands separators, read as a decimal number; an empty or
// lettered text is not one.
bool ReadSettlementNumber(const QString& text, double& value);
// A new instruction reference: a GUID text without "-", "{" and "}".
QString NewSettlementGuid();

// The shared shape of the cash and stock settlement views: the account with its name, the
// direction, the reference with its list, DVP and the Send and Clear buttons. Follows the
// selected account unless Preference AcctIndependent is on.
class TKx2SettleBaseView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2SettleBaseView(QWidget* owner = nullptr);
    ~TKx2SettleBaseView() override;

    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return NewCategoryStyle() ? 3 : 1; }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 215, 265); }
    QString GetRequireEntitlement() const override { return QStringLiteral("SIMAKER"); }
    bool GetFrameLayout() const override { return false; }

    void SetAccount(const QString& account);
    QString ShownAccount() const { return m_account; }
    void AccountSelected(TObjectRef event);
    void AccountEditExit();
    void OnColorUpdate();
    void OnFontUpdate();
    // The reference list: table pg_reflist of "zubdata" on the desk, the order server's list
    // in the other modes.
    void LoadReferences();
    void bClearClick();

    // Checks the account and reference as every instruction needs them; false after the
    // message.
    bool CheckCommon();
    // Hands the line to the order action service (it confirms and sends).
    void Send(const QString& line, bool cash);

    // The session holds the right (the session model answers).
    static bool Entitled(const QString& code);
    // CLIENT APP NewCategoryStyle, read once: units register before the settings load.
    static bool NewCategoryStyle();
    // A caption in the user's language.
    static QString Text(const char* id);
    // A CLIENT APP whole number; a missing or other text gives the default.
    static int ClientAppNumber(const char* key, int otherwise);

    QLabel* lAccount = nullptr;
    TAccountEdit* AccountEdit = nullptr;
    QLabel* LbAcctName = nullptr;
    Fennick::TColorRadioButton *rDeposit = nullptr, *rWithdraw = nullptr;
    QLabel* lReference = nullptr;
    Fennick::TColorCombobox* cbReference = nullptr;
    Fennick::TColorCheckBox* cbDVP = nullptr;
    Fennick::TColorEdit* eDVP = nullptr;
    Fennick::TeButton *bSend = nullptr, *bClear = nullptr;
    int FConditionType = 0;

protected:
    // Builds the controls; the views place their own fields between the direction and the
    // reference rows.
    void buildCommon();
    void startListening();
    virtual void clearOwnFields() {}
    virtual QList<QLabel*> ownLabels() const { return {}; }
    virtual QList<Fennick::TColorEdit*> ownEdits() const { return {}; }
    virtual QList<Fennick::TColorCombobox*> ownCombos() const { return {}; }
    virtual QList<Fennick::TColorCheckBox*> ownChecks() const { return {}; }
    // Accepts only digits, "." and Backspace in the edit.
    static void acceptNumbersOnly(QWidget* edit);
    void placeButtonsBelow(int bottom);
    // The tab order from the account down: the direction, the view's two fields, the
    // reference, DVP and Send.
    void orderTabs(QWidget* first, QWidget* second);
    QLabel* fieldLabel(const char* name, const QString& text, int top);

    QString m_account;
    std::vector<TNotifyHandle> m_handles;
};
