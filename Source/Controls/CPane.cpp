/*
 * Wraps input controls in panes of fixed size so that a ticket row can place them alike. A pane's
 * constructor creates its control, hands it to the base through SetCtrl or FillWith, then fixes
 * the pane's size. FillWith lets a layout stretch the control, while SetCtrl alone leaves it at
 * the geometry set by hand, as the label and button panes do. Colour changes reach a pane through
 * the virtual UpdateColor.
 */
#include "CPane.h"

#include "AcctEdit.h"
#include "FennickSet.h"
#include "FrameKx2Base.h"
#include "OpenCloseSelect.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "eButton.h"
#include "rtClock.h"

#include <QDateEdit>
#include <QLabel>

TCPane::TCPane(QWidget* owner) : QFrame(owner) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    // The callback goes through the virtual UpdateColor, so a scheme change also runs TLabelPane's
    // override; the registration is owned by the pane and ends with it.
    m_colour = std::make_unique<Fennick::ColorUpdateRegistration>(
        this, [this](void*, void*) { UpdateColor(); });
}

TCPane::~TCPane() = default;

void TCPane::SetCtrl(QWidget* control) {
    FControl = control;
    if (!control)
        return;
    UpdateColor();
    control->setParent(this);
    // Qt hides a widget when setParent is called on it, so it must be shown again afterwards.
    control->show();
}

void TCPane::UpdateColor() {
    TFrameKx2Base::applyWindowColor(this, Fennick::TeColorManager::GetInstance()->BackColor);
}

// Installs the pane's layout, and a QWidget takes only one, so call this once per pane;
// TPrincipalPane builds its own layout because it adds two controls.
void TCPane::FillWith(QWidget* control) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SetCtrl(control);
    layout->addWidget(control);
}

TLabelPane::TLabelPane(QWidget* owner, const QString& caption) : TCPane(owner) {
    Label = new QLabel(caption);
    // The ticket's captions are drawn small and bold so that the longest fits its 77 pixels.
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(11);
    bold.setBold(true);
    Label->setFont(bold);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label->setGeometry(3, 0, 77, 21);
    // Label must be set by now: SetCtrl calls UpdateColor, which already resolves to this class's
    // override here and colours the font only when Label is not null.
    SetCtrl(Label);
    SetPaneSize(80, 21);
}

void TLabelPane::UpdateColor() {
    TCPane::UpdateColor();
    if (Label)
        TFrameKx2Base::applyFontColor(Label,
                                      Fennick::TeColorManager::GetInstance()->LabelFontColor);
}

TCheckBoxPane::TCheckBoxPane(QWidget* owner, const QString& hint) : TCPane(owner) {
    CheckBox = new Fennick::TColorCheckBox;
    CheckBox->setText({});
    CheckBox->setToolTip(hint);
    CheckBox->setFocusPolicy(Qt::NoFocus);
    FillWith(CheckBox);
    layout()->setContentsMargins(3, 3, 3, 3);
    SetPaneSize(21, 21);
}

TPriceInputPane::TPriceInputPane(QWidget* owner) : TCPane(owner) {
    Edit = new TPriceEntryEdit;
    FillWith(Edit);
    SetPaneSize(94, 25);
}

TQuantityInputPane::TQuantityInputPane(QWidget* owner) : TCPane(owner) {
    Edit = new TQuantityEdit;
    FillWith(Edit);
    SetPaneSize(94, 25);
}

TAccountInputPane::TAccountInputPane(QWidget* owner) : TCPane(owner) {
    Edit = new TAccountEdit;
    FillWith(Edit);
    SetPaneSize(94, 25);
}

TSymbolInputPane::TSymbolInputPane(QWidget* owner) : TCPane(owner) {
    Edit = new TSymbolHistoryEdit;
    FillWith(Edit);
    SetPaneSize(94, 21);
}

TComboboxPane::TComboboxPane(QWidget* owner) : TCPane(owner) {
    Combo = new Fennick::TColorCombobox;
    FillWith(Combo);
    SetPaneSize(94, 24);
}

TeButtonPane::TeButtonPane(QWidget* owner, const QString& caption) : TCPane(owner) {
    Button = new Fennick::TeButton;
    Button->setText(caption);
    Button->setGeometry(5, 1, 50, 21);
    SetCtrl(Button);
    SetPaneSize(60, 23);
}

void TeButtonPane::SetBtnWidth(int width) {
    // The pane grows first because the centring reads its width: 60 in a 60 pixel pane gives a
    // pane of 62 and x = 1, while 50 keeps the pane at 60 and gives x = 5.
    if (width >= this->width())
        SetPaneSize(width + 2, height());
    Button->setGeometry((this->width() - width) / 2, Button->y(), width, Button->height());
}

TEditPane::TEditPane(QWidget* owner) : TCPane(owner) {
    Edit = new Fennick::TColorEdit;
    Edit->setText({});
    FillWith(Edit);
    SetPaneSize(94, 21);
}

TOpenClosePane::TOpenClosePane(QWidget* owner) : TCPane(owner) {
    Select = new TOpenCloseSelect;
    FillWith(Select);
    SetPaneSize(94, 25);
}

TPrincipalPane::TPrincipalPane(QWidget* owner) : TCPane(owner) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SelectCFFE = new TPrincipalSelectCFFE;
    SetCtrl(SelectCFFE);
    layout->addWidget(SelectCFFE);
    // SetCtrl has just shown it; hiding it matches FUseCFFE starting false. The second SetCtrl
    // below leaves Control() returning Select.
    SelectCFFE->hide();
    Select = new TPrincipalSelect;
    SetCtrl(Select);
    layout->addWidget(Select);
    SetPaneSize(94, 25);
}

TPrincipalSelect* TPrincipalPane::GetPrincipalSelect() const {
    return FUseCFFE ? static_cast<TPrincipalSelect*>(SelectCFFE) : Select;
}

int TPrincipalPane::Getvalue() const {
    // isHidden() tells whether a selector was hidden explicitly, so the value can be read even
    // before the pane itself is on screen; with both hidden the result is 0.
    if (!SelectCFFE->isHidden())
        return SelectCFFE->Value();
    if (!Select->isHidden())
        return Select->Value();
    return 0;
}

void TPrincipalPane::ResetValue() {
    if (!SelectCFFE->isHidden()) {
        SelectCFFE->hide();
        SelectCFFE->SetValue(0);
    }
    if (!Select->isHidden())
        Select->SetValue(0);
}

void TPrincipalPane::SetPrincipalType(bool useChinaFutures) {
    // Set before the SetValue call below, since GetPrincipalSelect picks by this flag; the
    // selector now shown starts at 0.
    FUseCFFE = useChinaFutures;
    SelectCFFE->setVisible(useChinaFutures);
    Select->setVisible(!useChinaFutures);
    GetPrincipalSelect()->SetValue(0);
}

void TPrincipalPane::SetValue(int value) {
    GetPrincipalSelect()->SetValue(value);
}

TColorButtonPane::TColorButtonPane(QWidget* owner, const QString& caption) : TCPane(owner) {
    Button = new Fennick::TColorButton;
    Button->setText(caption);
    Button->setGeometry(5, 1, 50, 21);
    SetCtrl(Button);
    SetPaneSize(60, 23);
}

void TColorButtonPane::SetBtnWidth(int width) {
    if (width >= this->width())
        SetPaneSize(width + 2, height());
    Button->setGeometry((this->width() - width) / 2, Button->y(), width, Button->height());
}

void TColorButtonPane::SetBtnHeight(int height) {
    // A height of 30 in the 23 pixel pane makes the pane 32 high and puts the button at y = 1; its
    // x and width stay.
    if (height >= this->height())
        SetPaneSize(width(), height + 2);
    Button->setGeometry(Button->x(), (this->height() - height) / 2, Button->width(), height);
}

TDateTimePickerPanePane::TDateTimePickerPanePane(QWidget* owner) : TCPane(owner) {
    Picker = new QDateEdit;
    Picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    Picker->setCalendarPopup(true);
    // Read once at construction; the date does not follow the clock afterwards.
    Picker->setDate(rt::Clock::now().date());
    FillWith(Picker);
    SetPaneSize(94, 24);
}
