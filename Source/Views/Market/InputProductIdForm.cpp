/*
 * Asks for a product id, either typed in or chosen from a price tree. The picker only fills the
 * edit field; the text reaches the caller through OnSelectSymbol when OK is pressed, and Cancel
 * closes without calling it. Colours are read from the user's scheme each time the dialog is
 * shown.
 */
#include "InputProductIdForm.h"

#include "FennickSet.h"
#include "MarketViewSupport.h"
#include "PriceTreeForm.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>

#include <memory>

TInputProductId::TInputProductId(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("InputProductId"));
    setWindowTitle(QStringLiteral("Input Product Id"));
    resize(187, 69);
    auto* layout = new QVBoxLayout(this);
    auto* idRow = new QHBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    layout->addLayout(idRow);
    layout->addLayout(buttonRow);
    lbID = new QLabel(QStringLiteral("Id"), this);
    lbID->setObjectName(QStringLiteral("lbID"));
    eId = new Fennick::TColorEdit(this);
    eId->setObjectName(QStringLiteral("eId"));
    btnId = new Fennick::TColorButton(this);
    btnId->setObjectName(QStringLiteral("btnId"));
    btnId->setText(QStringLiteral("..."));
    // Without focus the picker button is skipped by Tab, and clicking it leaves the focus where it
    // was.
    btnId->setFocusPolicy(Qt::NoFocus);
    btnOK = new Fennick::TColorButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(QStringLiteral("OK"));
    btnCancel = new Fennick::TColorButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("Cancel"));
    // The id takes the row; the picker button beside it, the dialog's buttons at the right.
    idRow->addWidget(lbID);
    idRow->addWidget(eId, 1);
    idRow->addWidget(btnId);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnOK);
    buttonRow->addWidget(btnCancel);
    // Runs after the captions are set, because the fitting works from them.
    for (Fennick::TColorButton* button : {btnOK, btnCancel, btnId})
        MarketViewSupport::fitButtonToCaption(button);
    connect(btnId, &QAbstractButton::clicked, this, &TInputProductId::btnIdClick);
    connect(btnOK, &QAbstractButton::clicked, this, &TInputProductId::btnOKClick);
    connect(btnCancel, &QAbstractButton::clicked, this, &TInputProductId::btnCancelClick);
}

void TInputProductId::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The owner's top-level window is used, as its geometry is in screen coordinates. If its
    // centre is (500, 400), a 187 x 69 dialog, whose own centre is (93, 34), moves to (407, 366).
    // Without an owner the placement is left to Qt.
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    updateColor();
}

void TInputProductId::btnIdClick() {
    // The picker is both a child of this dialog and held by the unique_ptr. That doesn't delete it
    // twice, since a destroyed child removes itself from its parent. The exec result isn't needed:
    // a choice arrives through the callback, and without one the field keeps its text.
    auto picker = std::make_unique<TPriceTree>(this);
    picker->OnSelectSymbol = [this](const QString& text) { HandleSelectSymbolEvent(text); };
    picker->exec();
}

void TInputProductId::HandleSelectSymbolEvent(const QString& text) {
    eId->setText(text);
}

void TInputProductId::btnOKClick() {
    // The id goes out exactly as typed; the caller decides what an empty one means.
    if (OnSelectSymbol)
        OnSelectSymbol(eId->text());
    done(rt::mrOk);
}

void TInputProductId::btnCancelClick() {
    done(rt::mrCancel);
}

void TInputProductId::updateColor() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme =
        config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // With no scheme chosen there is no section to read from, so the present colours stay.
    if (scheme.isEmpty())
        return;
    const auto colour = [&](const char* key) {
        return config.GetColorValue(scheme, QLatin1String(key));
    };
    // Starting from the current palette changes the window background alone and keeps the other
    // roles; the label below is handled the same way.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, rt::toQColor(colour("BackColor")));
    setPalette(palette);
    setAutoFillBackground(true);
    eId->SetFontColor(colour("DataColor"));
    eId->SetColor(colour("NormalInputBackColor"));
    eId->SetBorderColor(colour("coBorderColor"));
    QPalette label = lbID->palette();
    label.setColor(QPalette::WindowText, rt::toQColor(colour("LabelFontColor")));
    lbID->setPalette(label);
    for (Fennick::TColorButton* button : {btnOK, btnCancel, btnId}) {
        button->SetFontColor(colour("ButtonFontColor"));
        button->SetBGColor(colour("ButtonBackColor"));
    }
}
