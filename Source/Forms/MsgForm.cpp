/*
 * Three dialogs that ask for a decision: a message with submit, approval and cancel buttons, a
 * question whose Yes works only once a box is ticked, and an approval form with a remark. The
 * reason lists of the first and the last come from the shared TRejectReason store, at once or
 * later through a callback. A click on a reason copies it to the line edit, where Enter moves the
 * focus to a button and closes nothing. Results such as PressedButton and Remark are set before
 * done ends the dialog, so callers read them beside the result code.
 */
#include "MsgForm.h"

#include "KX2AppInfoSettings.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2Utils.h"
#include "RejectReason.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "rtDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QPointer>
#include <QVBoxLayout>

namespace {

bool dbMode() {
    return TKx2ApplicationProfile::GetInstance().Mode == 0;
}

QString css(rt::TColor colour) {
    return rt::toQColor(colour).name();
}

// Qt reports the main Return key and the numeric pad's Enter as two different keys, so both count.
// The cast is valid only after the type test.
bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The reasons of one kind in the chosen language: read at once in DB-Mode, else delivered by
// the store when its load completes.
void fillReasons(QListWidget* list, int language, bool approvalKind) {
    // Cleared first, so the reasons of the previous language do not linger while a load is under
    // way.
    list->clear();
    TRejectReason& store = TRejectReason::GetInstance();
    const auto pick = [approvalKind, &store](int lang) {
        if (approvalKind)
            return lang == 0 ? store.ApprovalChinese : store.ApprovalEnglish;
        return lang == 0 ? store.PendingChinese : store.PendingEnglish;
    };
    if (dbMode()) {
        store.Load();
        list->addItems(pick(language));
        return;
    }
    // The load may finish after the dialog is gone; the QPointer is then null and the callback
    // returns. The language is copied in, so a late delivery uses the language of this request.
    QPointer<QListWidget> target(list);
    auto callback = [target, language](TRejectReason*, const QStringList& chinese, bool,
                                       const QStringList& english) {
        if (!target || dbMode())
            return;
        target->clear();
        target->addItems(language == 0 ? chinese : english);
    };
    // Set before Load, so that a load that completes at once still finds it.
    if (approvalKind)
        store.SetApprovalReasonCallback(callback);
    else
        store.SetPendingReasonCallback(callback);
    store.Load();
}

}  // namespace

void ApplyReasonFormColours(QWidget* form) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        return;
    const auto c = [&](const char* key) {
        return css(store.GetColorValue(scheme, QLatin1String(key)));
    };
    // Replaces the form's whole style sheet, so rules that setBgColor appended earlier would be
    // lost; this has to run first, as it does in the constructor.
    form->setStyleSheet(QStringLiteral("QDialog, QFrame { background-color: %1; }"
                                       "QLabel, QRadioButton { color: %2; }"
                                       "QLineEdit, QListWidget { color: %3; background-color: %4;"
                                       " border: 1px solid %5; font-family: 'Lucida Console'; }"
                                       "QPushButton { color: %6; background-color: %7; }")
                            .arg(c("BackColor"), c("LabelFontColor"), c("DataColor"),
                                 c("GridBackColor"), c("coBorderColor"), c("ButtonFontColor"),
                                 c("ButtonBackColor")));
}

// --- TMsgForm ---

TMsgForm::TMsgForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TMsgForm"));
    const QString branding = TKX2AppInfoSettings::GetInstance().GetAppCaption();
    setWindowTitle(branding.isEmpty() ? QStringLiteral("ValdrinSys Trading System") : branding);
    auto* layout = new QVBoxLayout(this);
    lbMsgCaption = new QLabel(this);
    lbMsgCaption->setObjectName(QStringLiteral("lbMsgCaption"));
    lbMsgCaption->hide();
    layout->addWidget(lbMsgCaption);
    scrollBox = new QScrollArea(this);
    // Lets the label follow the width of the scroll area, so the text wraps and a long message
    // scrolls downward.
    scrollBox->setWidgetResizable(true);
    MsgLabel = new QLabel(scrollBox);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    MsgLabel->setWordWrap(true);
    MsgLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollBox->setWidget(MsgLabel);
    layout->addWidget(scrollBox, 1);

    plApproval = new QFrame(this);
    plApproval->setObjectName(QStringLiteral("plApproval"));
    auto* reasons = new QVBoxLayout(plApproval);
    auto* languages = new QHBoxLayout;
    rbChinese = new QRadioButton(QStringLiteral("Chinese"), plApproval);
    rbChinese->setObjectName(QStringLiteral("rbChinese"));
    rbEnglish = new QRadioButton(QStringLiteral("English"), plApproval);
    rbEnglish->setObjectName(QStringLiteral("rbEnglish"));
    languages->addWidget(rbChinese);
    languages->addWidget(rbEnglish);
    reasons->addLayout(languages);
    edReason = new QLineEdit(plApproval);
    edReason->setObjectName(QStringLiteral("edReason"));
    edReason->installEventFilter(this);
    reasons->addWidget(edReason);
    lbReasons = new QListWidget(plApproval);
    lbReasons->setObjectName(QStringLiteral("lbReasons"));
    reasons->addWidget(lbReasons);
    layout->addWidget(plApproval);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* queue = new QVBoxLayout(Panel3);
    rbQueue = new QRadioButton(Panel3);
    rbQueue->setObjectName(QStringLiteral("rbQueue"));
    lQueue = new QLabel(
        QStringLiteral(
            "Order will keep queuing in Exchange and may fill during waiting for approval"),
        Panel3);
    lQueue->setWordWrap(true);
    rbCancel = new QRadioButton(Panel3);
    rbCancel->setObjectName(QStringLiteral("rbCancel"));
    lCancel = new QLabel(QStringLiteral("Order's queue quantities will be canceled first and then "
                                        "pending for approval(order status will be 'Inac' before "
                                        "approval)"),
                         Panel3);
    lCancel->setWordWrap(true);
    // QRadioButton does not wrap its text, so each choice is a bare button beside a wrapping
    // label. Both buttons have Panel3 as parent, which makes them exclude each other without
    // touching the language pair in plApproval.
    for (auto [radio, label] : {std::pair{rbQueue, lQueue}, std::pair{rbCancel, lCancel}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(radio);
        row->addWidget(label, 1);
        queue->addLayout(row);
    }
    Panel3->hide();
    layout->addWidget(Panel3);

    auto* buttons = new QHBoxLayout;
    AnywayBtn = new QPushButton(QStringLiteral("Submit as shortsell"), this);
    AnywayBtn->setObjectName(QStringLiteral("AnywayBtn"));
    ApproveBtn = new QPushButton(QStringLiteral("Submit for approval"), this);
    ApproveBtn->setObjectName(QStringLiteral("ApproveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    for (QPushButton* b : {AnywayBtn, ApproveBtn, CancelBtn}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(AnywayBtn, &QPushButton::clicked, this, [this] { AnywayBtnClick(); });
    connect(ApproveBtn, &QPushButton::clicked, this, [this] { ApproveBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(rbChinese, &QRadioButton::clicked, this, [this] { rbChineseClick(); });
    connect(rbEnglish, &QRadioButton::clicked, this, [this] { rbEnglishClick(); });
    connect(lbReasons, &QListWidget::itemClicked, this, [this] { lbReasonsClick(); });

    // In DB-Mode the English reasons are read here. In other modes the constructor leaves the list
    // empty; it is filled once PrepareReason runs, for example after a language click.
    if (dbMode())
        rbEnglishClick();
    // Checking a button from code emits no clicked signal, so this sets the mark without a second
    // load.
    rbEnglish->setChecked(true);
    ApplyReasonFormColours(this);
}

void TMsgForm::setBgColor(int colour) {
    const QString c = css(rt::TColor(colour));
    // Appended to the present sheet. Of rules with equal weight the later one wins, so the last
    // colour set holds, and the sheet grows by one rule with each call.
    setStyleSheet(styleSheet() + QStringLiteral("TMsgForm, QFrame#plApproval, QFrame#Panel3, "
                                                "QLabel#MsgLabel { background-color: %1; }")
                                     .arg(c));
}

void TMsgForm::setCaptionColor(int colour) {
    lbMsgCaption->setStyleSheet(QStringLiteral("color: %1;").arg(css(rt::TColor(colour))));
}

void TMsgForm::setFontColor(int colour) {
    // The label's own sheet holds only the text colour, so a background given by setBgColor stays.
    // Each call replaces the colour set before.
    MsgLabel->setStyleSheet(QStringLiteral("color: %1;").arg(css(rt::TColor(colour))));
}

// Encoded by ZUBHttpEncode, unlike the Remark of TRemarkFrm, which is the text as typed.
QString TMsgForm::GetApprovalReason() const {
    return ZUBHttpEncode(edReason->text());
}

// Turns the form into a plain notice with one button. Though it reads OK, that button still sets
// PressedButton to Cancel and ends with mrCancel, so callers must not wait for mrOk here.
void TMsgForm::JustShowCancelBtn() {
    CancelBtn->setText(QStringLiteral("OK"));
    AnywayBtn->hide();
    ApproveBtn->hide();
    plApproval->hide();
}

// This button and ApproveBtn both end with mrOk; PressedButton tells them apart.
void TMsgForm::AnywayBtnClick() {
    PressedButton = Anyway;
    done(rt::mrOk);
}

void TMsgForm::ApproveBtnClick() {
    PressedButton = Approve;
    // Taken on approval only; the other two buttons leave CancelChecked as it was.
    CancelChecked = rbCancel->isChecked();
    done(rt::mrOk);
}

void TMsgForm::CancelBtnClick() {
    PressedButton = Cancel;
    done(rt::mrCancel);
}

void TMsgForm::rbChineseClick() {
    // 0 stands for Chinese and 1 for English, as fillReasons tests it. It is set first because
    // PrepareReason reads it.
    Language = 0;
    PrepareReason();
}

void TMsgForm::rbEnglishClick() {
    Language = 1;
    PrepareReason();
}

void TMsgForm::PrepareReason() {
    // The false picks the pending reasons; TRemarkFrm passes true for the approval ones.
    fillReasons(lbReasons, Language, false);
}

void TMsgForm::lbReasonsClick() {
    // The reason replaces what was typed, and the focus goes to the field so that the user can
    // edit it or press Enter.
    if (QListWidgetItem* item = lbReasons->currentItem()) {
        edReason->setText(item->text());
        edReason->setFocus();
    }
}

// With AnywayBtn hidden, for example, CancelBtn gets the focus first and ApproveBtn keeps it.
// isHidden asks whether the button itself was hidden, not whether it is on screen now.
void TMsgForm::edReasonKeyDown() {
    // Each button that can take the focus takes it in turn, so the last of them keeps it.
    for (QPushButton* b : {CancelBtn, ApproveBtn, AnywayBtn})
        if (!b->isHidden() && b->isEnabled())
            b->setFocus();
}

bool TMsgForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edReason && isEnter(event)) {
        edReasonKeyDown();
        // Consumed here; otherwise the key would go on to the line edit and then to the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- TKX2MsgBox ---

TKX2MsgBox::TKX2MsgBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TKX2MsgBox"));
    setWindowTitle(QStringLiteral("KX2 Message Box"));
    auto* layout = new QVBoxLayout(this);
    lbl_Msg = new QLabel(this);
    lbl_Msg->setObjectName(QStringLiteral("lbl_Msg"));
    lbl_Msg->setWordWrap(true);
    layout->addWidget(lbl_Msg, 1);
    cbx_Confirm = new QCheckBox(QStringLiteral("Confirm and Continue"), this);
    cbx_Confirm->setObjectName(QStringLiteral("cbx_Confirm"));
    layout->addWidget(cbx_Confirm);
    auto* buttons = new QHBoxLayout;
    btn_YES = new QPushButton(QStringLiteral("Yes"), this);
    btn_YES->setObjectName(QStringLiteral("btn_YES"));
    btn_No = new QPushButton(QStringLiteral("No"), this);
    btn_No->setObjectName(QStringLiteral("btn_No"));
    buttons->addStretch(1);
    buttons->addWidget(btn_YES);
    buttons->addWidget(btn_No);
    layout->addLayout(buttons);
    connect(btn_YES, &QPushButton::clicked, this, [this] { btn_YESClick(); });
    connect(btn_No, &QPushButton::clicked, this, [this] { btn_NoClick(); });
    connect(cbx_Confirm, &QCheckBox::toggled, this, [this] { cbx_ConfirmClick(); });
    cbx_Confirm->setChecked(false);
    // The box starts unticked, so the setChecked call changes nothing and emits no toggled signal;
    // the button has to be disabled directly.
    btn_YES->setEnabled(false);
}

void TKX2MsgBox::SetMessage(const QString& text) {
    lbl_Msg->setText(text);
}

void TKX2MsgBox::SetTitle(const QString& text) {
    setWindowTitle(text);
}

void TKX2MsgBox::btn_YESClick() {
    // The button is disabled while the box is unticked; this test keeps the same rule for a direct
    // call.
    if (cbx_Confirm->isChecked())
        done(rt::mrYes);
}

void TKX2MsgBox::btn_NoClick() {
    done(rt::mrNo);
}

void TKX2MsgBox::cbx_ConfirmClick() {
    btn_YES->setEnabled(cbx_Confirm->isChecked());
}

void TKX2MsgBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done at each show, after the base handling, so that pressing Space answers No until the user
    // moves the focus.
    btn_No->setFocus();
}

void TKX2MsgBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc gives mrCancel where the No button gives mrNo, so a caller can tell leaving from
        // refusing. The return keeps QDialog from handling the key as well.
        done(rt::mrCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TRemarkFrm ---

TRemarkFrm::TRemarkFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TRemarkFrm"));
    setWindowTitle(QStringLiteral("Approval Order Form"));
    auto* layout = new QVBoxLayout(this);
    gbLanguage = new QFrame(this);
    gbLanguage->setObjectName(QStringLiteral("gbLanguage"));
    auto* languages = new QHBoxLayout(gbLanguage);
    languages->addWidget(new QLabel(QStringLiteral("Language"), gbLanguage));
    rbChinese = new QRadioButton(QStringLiteral("Chinese"), gbLanguage);
    rbChinese->setObjectName(QStringLiteral("rbChinese"));
    rbEnglish = new QRadioButton(QStringLiteral("English"), gbLanguage);
    rbEnglish->setObjectName(QStringLiteral("rbEnglish"));
    // Has to be checked before rgLanguageClick runs at the end, as that reads the buttons to
    // choose the language.
    rbEnglish->setChecked(true);
    languages->addWidget(rbChinese);
    languages->addWidget(rbEnglish);
    layout->addWidget(gbLanguage);
    eReasons = new QLineEdit(this);
    eReasons->setObjectName(QStringLiteral("eReasons"));
    eReasons->installEventFilter(this);
    layout->addWidget(eReasons);
    lbReasons = new QListWidget(this);
    lbReasons->setObjectName(QStringLiteral("lbReasons"));
    layout->addWidget(lbReasons, 1);
    auto* buttons = new QHBoxLayout;
    bApproval = new QPushButton(QStringLiteral("Approve"), this);
    bApproval->setObjectName(QStringLiteral("bApproval"));
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    for (QPushButton* b : {bApproval, bCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(bApproval, &QPushButton::clicked, this, [this] { bApprovalClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
    connect(lbReasons, &QListWidget::itemClicked, this, [this] { lbReasonsClick(); });
    connect(rbChinese, &QRadioButton::clicked, this, [this] { rgLanguageClick(); });
    connect(rbEnglish, &QRadioButton::clicked, this, [this] { rgLanguageClick(); });
    ApplyReasonFormColours(this);
    // Requests the reasons in every mode, where the constructor of TMsgForm does so in DB-Mode
    // only.
    rgLanguageClick();
}

void TRemarkFrm::bApprovalClick() {
    // Written on approval alone; after Cancel, Remark keeps its earlier value. An empty field is
    // accepted too.
    Remark = eReasons->text();
    done(rt::mrOk);
}

void TRemarkFrm::bCancelClick() {
    done(rt::mrCancel);
}

void TRemarkFrm::lbReasonsClick() {
    // Without a current entry the typed text stays. Unlike in TMsgForm, the focus is not moved to
    // the field.
    if (QListWidgetItem* item = lbReasons->currentItem())
        eReasons->setText(item->text());
}

void TRemarkFrm::eReasonsKeyDown() {
    bApproval->setFocus();
}

void TRemarkFrm::rgLanguageClick() {
    // Serves both buttons, so it reads their state and not the sender. A click on the language
    // already chosen asks for the list again.
    Language = rbChinese->isChecked() ? 0 : 1;
    PrepareReason();
}

void TRemarkFrm::PrepareReason() {
    fillReasons(lbReasons, Language, true);
}

bool TRemarkFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eReasons && isEnter(event)) {
        eReasonsKeyDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
