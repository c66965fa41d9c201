/*
 * Runs a modal prompt in which a combo box picks the kind of text and a line edit takes it. Create
 * builds a box on the stack and calls Execute, which makes the dialog, shows it and copies text
 * and index out before deleting it. While it is open, a new choice loads its default into the
 * edit, typed characters pass through EditKeyPress, and OK closes the dialog once Validate accepts
 * the text. Index 1 is the choice with rules of its own.
 */
#include "zubInputBox.h"

#include "FrameKx2Base.h"
#include "KX2Dialogs.h"
#include "Kx2OrderUtils.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtColor.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

QString boxRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Scales n by a/b and rounds to the nearest integer instead of truncating: boxMulDiv(50, 7, 4) is
// 87.5 and gives 88.
int boxMulDiv(int n, int a, int b) {
    return int(std::lround(double(n) * a / b));
}

// Feeds the edit's typed characters through the box's filter.
class TFilteredEdit : public QLineEdit {
public:
    TFilteredEdit(TZUBInputBox* box, QWidget* parent) : QLineEdit(parent), m_box(box) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        // Control characters such as backspace are not printable, so they skip the filter and
        // still edit the text. Returning early swallows a dropped key before QLineEdit can insert
        // it.
        if (text.size() == 1 && text[0].isPrint() && m_box->EditKeyPress(text[0]).isNull())
            return;
        QLineEdit::keyPressEvent(event);
    }

private:
    TZUBInputBox* m_box;
};

}  // namespace

TZUBInputBox::TZUBInputBox(const QString& caption, const QString& prompt, const QString& defaults,
                           const QStringList& choices)
    : m_caption(caption), m_prompt(prompt), m_choices(choices) {
    // Splitting comes before unescaping, so a "|" that unescaping produces stays inside its part.
    // Part n is the default of choice n.
    for (const QString& part : defaults.split(QLatin1Char('|')))
        m_defaults.append(UnescapeFieldText(part.trimmed()));
    Value = m_defaults.value(0);
}

TZUBInputBox::~TZUBInputBox() { delete Form; }

bool TZUBInputBox::Create(const QString& caption, const QString& prompt, const QString& defaults,
                          const QStringList& choices, QString& value, int& choice) {
    TZUBInputBox box(caption, prompt, defaults, choices);
    const bool ok = box.Execute();
    // Both outputs are written after a cancel too: value is then the first default and choice is
    // 0.
    value = box.Value;
    choice = box.Choice;
    return ok;
}

bool TZUBInputBox::Execute() {
    Ok = false;
    delete Form;
    Form = new QDialog;
    Form->setObjectName(QStringLiteral("ZUBInputBox"));
    Form->setWindowTitle(m_caption);
    const QFontMetrics metrics(Form->font());
    // The average letter width and the font height are the base units of the layout, which thus
    // grows with the font. With cx = 6, the left margin is 8 * 6 / 4 = 12 pixels and the width
    // 246.
    const int cx = metrics.horizontalAdvance(
                       QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int cy = metrics.height();
    const int left = boxMulDiv(8, cx, 4), width = boxMulDiv(164, cx, 4);

    ChoiceBox = new QComboBox(Form);
    ChoiceBox->setObjectName(QStringLiteral("ChoiceBox"));
    ChoiceBox->addItems(m_choices);
    ChoiceBox->setGeometry(left, boxMulDiv(8, cy, 8), width, ChoiceBox->sizeHint().height());
    Prompt = new QLabel(m_prompt, Form);
    Prompt->setWordWrap(true);
    // An empty prompt gets height 0 and takes no room. As bottom() is top + height - 1, a combo
    // ending at 40 puts the prompt at 45 with bottom 44, and the edit at 49.
    Prompt->setGeometry(left, ChoiceBox->geometry().bottom() + 5, width,
                        m_prompt.isEmpty() ? 0 : Prompt->heightForWidth(width));
    Edit = new TFilteredEdit(this, Form);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMaxLength(120);
    Edit->setText(Value);
    Edit->setGeometry(left, Prompt->geometry().bottom() + 5, width, Edit->sizeHint().height());
    const int top = Edit->geometry().bottom() + 15;
    OKBtn = new QPushButton(boxRes("OK"), Form);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setGeometry(boxMulDiv(38, cx, 4), top, boxMulDiv(50, cx, 4), boxMulDiv(14, cy, 8));
    CancelBtn = new QPushButton(boxRes("Cancel"), Form);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(boxMulDiv(92, cx, 4), top, boxMulDiv(50, cx, 4), boxMulDiv(14, cy, 8));
    Form->setFixedSize(boxMulDiv(180, cx, 4), CancelBtn->geometry().bottom() + 13);
    QWidget::setTabOrder(Edit, OKBtn);
    QWidget::setTabOrder(OKBtn, CancelBtn);
    QWidget::setTabOrder(CancelBtn, ChoiceBox);
    // Connected after addItems and setText, so filling the combo does not run ChoiceChanged and
    // overwrite Value in the edit.
    QObject::connect(ChoiceBox, &QComboBox::currentIndexChanged, Form, [this](int) { ChoiceChanged(); });
    QObject::connect(OKBtn, &QPushButton::clicked, Form, [this] { OKClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, Form, &QDialog::reject);
    Edit->setFocus();
    LoadColors();

    // The results are read from the child widgets, so this must come before the dialog, which owns
    // them, is deleted.
    if (KX2ShowModal(*Form) == QDialog::Accepted) {
        Value = Edit->text();
        Choice = ChoiceBox->currentIndex();
        Ok = true;
    }
    delete Form;
    Form = nullptr;
    return Ok;
}

void TZUBInputBox::LoadColors() {
    if (!Form)
        return;
    Form->setStyleSheet(TFrameKx2Base::SchemeStyleSheet(
        QStringLiteral("QDialog { background-color: %1; }"
                                       "QLabel { color: %2; }"
                                       "QPushButton { background-color: %3; color: %4; }"
                                       "QLineEdit { color: %5; background-color: %6; }"
                                       "QComboBox { color: %5; background-color: %7; border: 1px solid %8; }"
                                       "QComboBox::down-arrow { color: %9; }"),
        {"BackColor", "LabelFontColor", "ButtonBackColor", "ButtonFontColor", "DataColor", "coEntryInactiveBground", "NormalInputBackColor", "coBorderColor", "coArrowColor"}));
}

// Replaces whatever was typed with the default of the new choice; an index without a default gives
// an empty text. For index 1 the default is selected, so the next key typed replaces it, while the
// other choices put the cursor at the end to continue the text.
void TZUBInputBox::ChoiceChanged() {
    const int choice = ChoiceBox->currentIndex();
    Edit->setText(m_defaults.value(choice));
    if (choice == 1)
        Edit->selectAll();
    else
        Edit->end(false);
    Edit->setFocus();
}

QChar TZUBInputBox::EditKeyPress(QChar key) const {
    if (ChoiceBox && ChoiceBox->currentIndex() == 1 && key != QChar(8) &&
        !(key >= QLatin1Char('0') && key <= QLatin1Char('9')) &&
        !(key >= QLatin1Char('A') && key <= QLatin1Char('Z')) &&
        !(key >= QLatin1Char('a') && key <= QLatin1Char('z')))
        return QChar();
    return key;
}

bool TZUBInputBox::Validate() {
    // Surrounding blanks do not count towards the ten characters. A refusal leaves the dialog open
    // with its text kept, since OKClick then does not accept.
    if (ChoiceBox->currentIndex() == 1 && Edit->text().trimmed().size() != 10) {
        KX2MessageDlg(boxRes("Investor ID only allow 10 characters."), rt::mtWarning, rt::mbOK, 0);
        Edit->setFocus();
        return false;
    }
    return true;
}

void TZUBInputBox::OKClick() {
    if (Validate())
        Form->accept();
}
