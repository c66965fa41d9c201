#include "TransfertotraderForm.h"

#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString transferRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TTransfertoForm::TTransfertoForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TransfertoForm"));
    setWindowTitle(transferRes("Transfer to Trader"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint);
    resize(245, 114);
    auto* layout = new QVBoxLayout(this);
    auto* trader = new QHBoxLayout;
    trader->addWidget(new QLabel(transferRes("Trader:"), this));
    cmbTrader = new QComboBox(this);  // a list only: no free text
    cmbTrader->setObjectName(QStringLiteral("cmbTrader"));
    cmbTrader->setEditable(false);
    trader->addWidget(cmbTrader, 1);
    layout->addLayout(trader);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(transferRes("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(transferRes("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TTransfertoForm::SetTraders(const QString& commaText) {
    if (commaText.isEmpty())
        return;
    cmbTrader->clear();
    cmbTrader->addItems(rt::splitCommaText(commaText));
}

QString TTransfertoForm::GetTrader() const {
    return cmbTrader->currentText();
}

void TTransfertoForm::btnOKClick() {
    if (cmbTrader->currentText().isEmpty())
        reject();
    else
        accept();
}
