/*
 * Asks the user to confirm an order message, if wanted with the trading password, and hands the
 * answers back to the caller. g_formRunner registers runOrderForm; a request then picks the plain
 * or the split box, sets it up through the Set methods, runs it with exec and copies the password,
 * the check box and any quantities into the request's form. Pop-up mode takes another path:
 * But_OKClick closes the box instead of reporting mrOk, and cbNoPopupClick stores the preference
 * itself.
 */
#include "ZUBDlgbox.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "SplitQtyZUBDlgbox.h"
#include "rtColor.h"
#include "rtDialogs.h"
#include "zubLogMask.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

TZUBDlgbox::TZUBDlgbox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZUBDlgbox"));
    setWindowTitle(QStringLiteral("Order Message"));
    // The order of the rows matters: the caption frame is item 0 and the memo item 1, and
    // TSplitQtyZUBDlgbox inserts its panel at index 2. Another item ahead of the password row
    // would shift that place.
    auto* layout = new QVBoxLayout(this);
    pnlCaption = new QFrame(this);
    pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    auto* captionLayout = new QHBoxLayout(pnlCaption);
    lbInvisible = new QLabel(pnlCaption);
    lbInvisible->setObjectName(QStringLiteral("lbInvisible"));
    lbInvisible->setAlignment(Qt::AlignCenter);
    QFont big = lbInvisible->font();
    big.setPointSize(18);
    big.setBold(true);
    lbInvisible->setFont(big);
    captionLayout->addWidget(lbInvisible);
    pnlCaption->hide();
    layout->addWidget(pnlCaption);
    DisplayMemo = new QPlainTextEdit(this);
    DisplayMemo->setObjectName(QStringLiteral("DisplayMemo"));
    DisplayMemo->setReadOnly(true);
    layout->addWidget(DisplayMemo);
    auto* passwordRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Trading Password"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TPwd_Edit = new QLineEdit(this);
    TPwd_Edit->setObjectName(QStringLiteral("TPwd_Edit"));
    TPwd_Edit->setEchoMode(QLineEdit::Password);
    passwordRow->addWidget(Label1);
    passwordRow->addWidget(TPwd_Edit);
    layout->addLayout(passwordRow);
    auto* buttons = new QHBoxLayout;
    But_OK = new QPushButton(QStringLiteral("OK"), this);
    But_OK->setObjectName(QStringLiteral("But_OK"));
    BUT_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    BUT_Cancel->setObjectName(QStringLiteral("BUT_Cancel"));
    buttons->addWidget(But_OK);
    buttons->addWidget(BUT_Cancel);
    layout->addLayout(buttons);
    pnlPopUpWarn = new QFrame(this);
    pnlPopUpWarn->setObjectName(QStringLiteral("pnlPopUpWarn"));
    auto* popupLayout = new QHBoxLayout(pnlPopUpWarn);
    cbNoPopup = new QCheckBox(QStringLiteral("Don't popup again!"), pnlPopUpWarn);
    cbNoPopup->setObjectName(QStringLiteral("cbNoPopup"));
    popupLayout->addWidget(cbNoPopup);
    layout->addWidget(pnlPopUpWarn);
    pnlPopUpWarn->hide();
    connect(But_OK, &QPushButton::clicked, this, [this] { But_OKClick(); });
    connect(BUT_Cancel, &QPushButton::clicked, this, [this] { done(rt::mrCancel); });
    connect(cbNoPopup, &QCheckBox::toggled, this, [this] { cbNoPopupClick(); });
    SetPasswordShown(false);
}

void TZUBDlgbox::SetMessage(const QString& text) {
    if (text.isEmpty())
        return;
    const QString shown = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    DisplayMemo->setPlainText(shown);
    // The box opens on the whole message, as far as the screen allows: a fill's last lines
    // (its filled quantity and price) must not sit below the fold of a pop-up no one scrolls.
    const QFontMetrics metrics(DisplayMemo->font());
    const QStringList lines = shown.split(u'\n');
    // The widest line gets a tenth of slack, so 400 measured pixels count as 440.
    int wide = 0;
    for (const QString& line : lines)
        wide = std::max(wide, metrics.horizontalAdvance(line) * 11 / 10);
    const int edge = 2 * (DisplayMemo->frameWidth() + int(DisplayMemo->document()->documentMargin())) + 8;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Two thirds of the free screen area is the ceiling: 1920 by 1080 gives 1280 by 720. Longer
    // text scrolls.
    const QSize room = screen ? screen->availableGeometry().size() * 2 / 3 : QSize(800, 600);
    DisplayMemo->setMinimumSize(std::min(wide + edge + DisplayMemo->verticalScrollBar()->sizeHint().width(),
                                         room.width()),
                                std::min(int(lines.size() + 2) * metrics.lineSpacing() + edge, room.height()));
}

void TZUBDlgbox::SetBoxColor(int colour) {
    const QColor c = rt::toQColor(rt::TColor(colour));
    const QString css = QStringLiteral("background-color: %1;").arg(c.name());
    // The rule names the box's type, so the colour does not spread to the buttons and edits
    // inside; the memo therefore gets a style sheet of its own.
    setStyleSheet(QStringLiteral("TZUBDlgbox { %1 }").arg(css));
    DisplayMemo->setStyleSheet(css);
}

void TZUBDlgbox::SetBigCaption(const QString& text) {
    lbInvisible->setText(text);
    pnlCaption->setVisible(!text.isEmpty());
}

void TZUBDlgbox::SetPasswordShown(bool shown) {
    Label1->setVisible(shown);
    TPwd_Edit->setVisible(shown);
}

void TZUBDlgbox::SetPopupKey(const QString& key) {
    m_popupKey = key;
    pnlPopUpWarn->setVisible(!key.isEmpty());
}

void TZUBDlgbox::SetFocusKind(int kind) {
    // Any other kind leaves the tab order and the default button as they were.
    if (kind == 0 || kind == 2) {
        setTabOrder(But_OK, BUT_Cancel);
        But_OK->setDefault(true);
    } else if (kind == 3) {
        setTabOrder(BUT_Cancel, But_OK);
        BUT_Cancel->setDefault(true);
    }
}

bool TZUBDlgbox::CheckPassword() {
    // isHidden reports an explicit hide, not whether the box is on screen. A box set up without a
    // password passes here and needs no session.
    if (TPwd_Edit->isHidden())
        return true;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (TPwd_Edit->text().isEmpty()) {
        rt::MessageDlg(QStringLiteral("Please enter your password"), rt::mtError, rt::mbOK);
        return false;
    }
    // A missing session counts as a wrong password, so the box stays open.
    if (!session || !session->CheckUnlockPassword(TPwd_Edit->text())) {
        rt::MessageDlg(QStringLiteral("The password is not correct"), rt::mtError, rt::mbOK);
        return false;
    }
    return true;
}

void TZUBDlgbox::But_OKClick() {
    if (!CheckPassword())
        return;
    if (m_popupMode)
        close();
    else
        done(rt::mrOk);
}

QString TZUBDlgbox::getDDSMessage() const {
    const QString password = TPwd_Edit->text().trimmed();
    // An empty result means a refused password, not a missing one: "abc" gives "510|abc|", and no
    // password at all gives "510||".
    if (password.contains(u'|'))
        return QString();
    return QStringLiteral("510|") + password + u'|';
}

void TZUBDlgbox::cbNoPopupClick() {
    // Outside pop-up mode nothing is stored here; runOrderForm returns the tick as form.noPopup.
    if (!m_popupMode || m_popupKey.isEmpty() || pnlPopUpWarn->isHidden())
        return;
    // The stored value says whether to pop up, so a ticked box writes "n" and an unticked one "y".
    // It is written before the dispatch, so that listeners which read the key find the new value.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), m_popupKey,
                                                cbNoPopup->isChecked() ? "n" : "y");
    TKx2EventMgr::GetInstance()->DispatchMessagePopupPrefUpdate();
}

bool TZUBDlgbox::NoPopupChecked() const {
    // A tick on a hidden panel does not count.
    return !pnlPopUpWarn->isHidden() && cbNoPopup->isChecked();
}

QString TZUBDlgbox::Password() const {
    return TPwd_Edit->text();
}

void TZUBDlgbox::showEvent(QShowEvent* event) {
    // Clearing on show, not on close, lets runOrderForm read the password after exec. Text set
    // before the show is lost.
    TPwd_Edit->clear();
    QDialog::showEvent(event);
}

namespace {

// Shows the confirmation form of a request: the split box when it offers rows, the plain
// box otherwise; the answers go back into the request's form.
int runOrderForm(const rt::DialogRequest& request) {
    rt::DialogForm& form = *request.form;
    std::unique_ptr<TZUBDlgbox> box;
    if (!form.splitRows.isEmpty())
        box = std::make_unique<TSplitQtyZUBDlgbox>(form.splitRows, form.totalQty, form.lotSize,
                                                   request.parent);
    else
        box = std::make_unique<TZUBDlgbox>(request.parent);
    if (!request.caption.isEmpty())
        box->setWindowTitle(request.caption);
    box->SetMessage(request.text);
    // The split box gets an empty key, which hides the "Don't popup again!" panel.
    box->SetPopupKey(form.splitRows.isEmpty() ? form.popupKey : QString());
    box->SetPasswordShown(form.showPassword);
    box->SetBigCaption(form.bigCaption);
    // 0 means no colour was asked for, so black cannot be requested.
    if (form.boxColour != 0)
        box->SetBoxColor(form.boxColour);
    box->SetFocusKind(form.focusKind);
    if (request.x >= 0 && request.y >= 0)
        box->move(request.x, request.y);
    const int result = box->exec();
    // The box has closed but still exists, so its widgets can be read. The answers are copied
    // after a Cancel too; the result tells the caller whether they count.
    form.password = box->Password();
    form.noPopup = box->NoPopupChecked();
    if (auto* split = dynamic_cast<TSplitQtyZUBDlgbox*>(box.get()))
        form.quantities = split->SplitQtys();
    // Esc and the window's close button end in Rejected, the Cancel button in mrCancel; the caller
    // sees mrCancel for both.
    return result == QDialog::Rejected ? int(rt::mrCancel) : result;
}

// The lambda runs for its side effects during static initialisation; the bool merely gives the
// call a place to stand.
const bool g_formRunner = [] {
    rt::setFormRunner(runOrderForm);
    // The trading password travels as attribute 510 of order commands: never in a log.
    zubAddMaskedAttr(510);
    return true;
}();

}  // namespace
