/*
 * Shows a small modal-style form with a drop-down list of traders above an OK and a Cancel button.
 * The caller fills the list with SetTraders, runs the dialog and, once it is accepted, reads the
 * choice with GetTrader. Colours come from the configured scheme, are applied at the end of
 * construction, and can be applied again by calling LoadColors.
 */
#include "TransfertotraderForm.h"

#include "DialogPlacement.h"
#include "FennickSet.h"
#include "ResourceMan.h"
#include "eButton.h"
#include "rtColor.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The language is read at each call, but the captions are fetched only during construction, so a
// form already built keeps the language it was made with.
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
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlTrader = new QWidget(this);
    pnlTrader->setObjectName(QStringLiteral("pnlTrader"));
    auto* trader = new QHBoxLayout(pnlTrader);
    lblTrader = new QLabel(transferRes("Trader:"), pnlTrader);
    lblTrader->setObjectName(QStringLiteral("lblTrader"));
    trader->addWidget(lblTrader);
    cmbTrader = new TColorCombobox(pnlTrader);  // a list only: no free text
    cmbTrader->setObjectName(QStringLiteral("cmbTrader"));
    cmbTrader->setEditable(false);
    trader->addWidget(cmbTrader, 1);
    // This panel takes the height that the fixed button row leaves: 114 - 41 = 73 pixels at the
    // size set above.
    layout->addWidget(pnlTrader, 1);
    pnlBtns = new QWidget(this);
    pnlBtns->setObjectName(QStringLiteral("pnlBtns"));
    pnlBtns->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(pnlBtns);
    btnOK = new TeButton(pnlBtns);
    btnOK->setText(transferRes("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new TeButton(pnlBtns);
    btnCancel->setText(transferRes("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(pnlBtns);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    dialogplacement::PlaceDialog(this);
    // Has to come last, since it reaches into the panels, the label, the box and both buttons.
    LoadColors();
}

// With no scheme named, the widgets keep the colours they have.
void TTransfertoForm::LoadColors() {
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        return;
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const auto c = [&](const char* key) { return store.GetColorValue(scheme, QLatin1String(key)); };
    // The cast gives the three entries one type; without it the element type of the braced list
    // could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(this), pnlTrader, pnlBtns}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, rt::toQColor(c("BackColor")));
        w->setPalette(p);
        // A plain child widget does not fill its own background by default, so the Window colour
        // alone would not show on the panels.
        w->setAutoFillBackground(true);
    }
    QPalette label = lblTrader->palette();
    label.setColor(QPalette::WindowText, rt::toQColor(c("LabelFontColor")));
    lblTrader->setPalette(label);
    cmbTrader->SetColor(c("NormalInputBackColor"));
    cmbTrader->SetFontColor(c("DataColor"));
    cmbTrader->SetBorderColor(c("coBorderColor"));
    cmbTrader->SetArrowColor(c("coArrowColor"));
    for (TeButton* b : {btnOK, btnCancel}) {
        b->SetColor(c("ButtonBackColor"));
        b->SetFontColor(c("ButtonFontColor"));
    }
}

void TTransfertoForm::SetTraders(const QString& commaText) {
    if (commaText.isEmpty())
        return;
    // The new names replace the old ones instead of being added to them.
    cmbTrader->clear();
    cmbTrader->addItems(rt::splitCommaText(commaText));
}

QString TTransfertoForm::GetTrader() const {
    return cmbTrader->currentText();
}

// OK without a chosen trader ends like Cancel, so after an accepted dialog GetTrader gives a
// non-empty name.
void TTransfertoForm::btnOKClick() {
    if (cmbTrader->currentText().isEmpty())
        reject();
    else
        accept();
}
