#include "KX2WarningBox.h"

#include "DialogPlacement.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TKX2WarningBox::TKX2WarningBox(QWidget* parent) : QDialog(parent) {
    setObjectName("KX2WarningBox");
    setWindowTitle("KX2 Warning Box");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font("Tahoma");
    font.setPixelSize(11);
    font.setBold(true);
    setFont(font);
    resize(178, 101);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MessagePanel = new QFrame(this);
    MessagePanel->setObjectName("MessagePanel");
    lblMsg = new QLabel(MessagePanel);
    lblMsg->setObjectName("lblMsg");
    lblMsg->setWordWrap(true);
    (new QVBoxLayout(MessagePanel))->addWidget(lblMsg);
    FooterPanel = new QFrame(this);
    FooterPanel->setObjectName("FooterPanel");
    FooterPanel->setFixedHeight(60);
    btnYES = new QPushButton("Yes", FooterPanel);
    btnYES->setObjectName("btnYES");
    btnNo = new QPushButton("No", FooterPanel);
    btnNo->setObjectName("btnNo");
    cbNoPopup = new QCheckBox("No Popup Next Time!", FooterPanel);
    cbNoPopup->setObjectName("cbNoPopup");
    auto* footer = new QVBoxLayout(FooterPanel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNo);
    footer->addLayout(buttons);
    footer->addWidget(cbNoPopup);
    layout->addWidget(MessagePanel, 1);
    layout->addWidget(FooterPanel);
    connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
    connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });
    connect(cbNoPopup, &QCheckBox::clicked, this, [this] { cbNoPopupClick(); });
    dialogplacement::PlaceDialog(this);
    cbNoPopup->setChecked(false);
}

void TKX2WarningBox::SetMessage(const QString& text) {
    lblMsg->setText(text);
}

void TKX2WarningBox::btnYESClick() {
    done(rt::mrYes);
}

void TKX2WarningBox::btnNoClick() {
    done(rt::mrNo);
}

void TKX2WarningBox::cbNoPopupClick() {
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", PreferenceKey, !cbNoPopup->isChecked());
}

void TKX2WarningBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        done(rt::mrCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TKX2WarningBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (cbNoPopup->focusPolicy() != Qt::NoFocus && cbNoPopup->isEnabled())
        cbNoPopup->setFocus();
}
