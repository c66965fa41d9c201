#include "Kx2BankAccount.h"

#include "Account.h"
#include "AccountModel.h"
#include "FrameKx2Base.h"
#include "UserConfigMgr.h"

#include "rtColor.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

rt::TColor bankSchemeColor(const QString& key) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    QString scheme = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        scheme = QStringLiteral("Color");
    return rt::TColor(config.GetIntValue(scheme, key));
}

}  // namespace

TBankAccountForm::TBankAccountForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("BankAccountForm"));
    setWindowTitle(QStringLiteral("Bank Account"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(692, 273);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    layout->addWidget(Panel2);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(0, 0, 0, 0);
    StringAlignGrid1 = new rt::TStringGrid(Panel2);
    StringAlignGrid1->setObjectName(QStringLiteral("StringAlignGrid1"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    StringAlignGrid1->OnTextOverflow = [g = StringAlignGrid1] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    inner->addWidget(StringAlignGrid1);
    StringAlignGrid1->setColCount(6);
    StringAlignGrid1->setRowCount(2);
    StringAlignGrid1->setFixedRows(1);
    StringAlignGrid1->setFixedCols(0);
    StringAlignGrid1->setColSizing(true);
    const int widths[] = {150, 100, 70, 150, 100, 200};
    const char* headers[] = {"Bank", "Bank Code", "Currency", "Status", "Bank Account", "Bank Account Holder Name"};
    for (int c = 0; c < 6; ++c) {
        StringAlignGrid1->setColWidths(c, widths[c]);
        StringAlignGrid1->setCells(c, 0, QString::fromLatin1(headers[c]));
    }
    StringAlignGrid1->setColAlignment(1, rt::alRight);
    if (TAccountModel* model = TAccountModel::GetInstance())
        m_modelHandle = model->Listen([this](TObjectRef event, TObjectRef) { ProcessUpdate(event); }, this);
    updateColor();
}

TBankAccountForm::~TBankAccountForm() = default;

QString TBankAccountForm::GetEDDABindingStatusMap(int status) {
    switch (status) {
        case 1:
            return rt::moduleText(QStringLiteral("Binding Pending"));
        case 3:
            return rt::moduleText(QStringLiteral("Binding Completed"));
        case -1:
            return rt::moduleText(QStringLiteral("Binding Failed"));
        default:
            return rt::moduleText(QStringLiteral("Not Binding"));
    }
}

void TBankAccountForm::SetAccount(const QString& accountId) {
    if (accountId == m_accountId)
        return;
    m_accountId = accountId;
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model ? model->GetAccountInfo(accountId) : nullptr;
    // The entries are read from the broker once per account; a load that arrives later
    // comes back through the model's change event.
    if (model && account && !(account->LoadFlags & lfBankLoaded))
        model->LoadZUBBankAccount(accountId);
    PrintGrid(account);
}

void TBankAccountForm::ProcessUpdate(TObjectRef obj) {
    TAccount* account = obj.as<TAccount>();
    if (account && !m_accountId.isEmpty() && account->AccountID == m_accountId)
        PrintGrid(account);
}

void TBankAccountForm::PrintGrid(TAccount* account) {
    for (int r = 1; r < StringAlignGrid1->RowCount(); ++r)
        StringAlignGrid1->clearRow(r);
    const int count = account ? account->BankAccounts.Count() : 0;
    StringAlignGrid1->setRowCount(count > 0 ? count + 1 : 2);
    for (int i = 0; i < count; ++i) {
        const TBankAccount* bank = account->BankAccounts.At(i);
        const QString cells[] = {bank->Bank, bank->BankCode, bank->Currency,
                                 GetEDDABindingStatusMap(bank->Status), bank->BankAC, bank->BankACName};
        for (int c = 0; c < 6; ++c)
            StringAlignGrid1->setCells(c, i + 1, cells[c]);
    }
}

void TBankAccountForm::updateColor() {
    StringAlignGrid1->setColor(bankSchemeColor(QStringLiteral("GridBackColor")));
    StringAlignGrid1->setFontColor(bankSchemeColor(QStringLiteral("DataColor")));
    StringAlignGrid1->setFixedColor(bankSchemeColor(QStringLiteral("TitleBackColor")));
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (TFrameKx2Base::SchemeDrawsOwnGridLines(scheme))
        StringAlignGrid1->setLineColors(config.GetColorValue(scheme, QStringLiteral("coHorzLineColor")),
                                        config.GetColorValue(scheme, QStringLiteral("coVertLineColor")));
    else
        StringAlignGrid1->resetLineColors();
}
