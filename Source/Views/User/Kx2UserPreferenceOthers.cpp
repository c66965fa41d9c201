// The "Others" page of the preference dialog: window mode, copy-price double-click, update
// checks, docking and auto lock, layouts, logout confirmation, text decoding, the language,
// and the trade-notification opt-out, which is not a preference but an attribute of the
// client's account that the order server keeps.
#include "Kx2UserPreferenceShared.h"
#include "Kx2UserPreferenceView.h"

#include "FormChild.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "UserConfigMgr.h"
#include "orderITS.h"
#include "zubLineBuilder.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtCodePage.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace userpref;

namespace userpref {

// The opt-out state of the program run: unknown until the first dialog reads the user's
// right, then what was last sent.
int optOutState = -1;

}  // namespace userpref

// While the state is still unknown (-1) this answers false, the same as a known 0, so a caller
// that asks before a dialog has loaded the Others page is told that the user has not opted out.
bool TKx2UserPreferenceFrm::OptOutState() {
    return optOutState == 1;
}

void TKx2UserPreferenceFrm::buildOthersRest(QWidget* page, QVBoxLayout* column) {
    gbOperateSetting = new QGroupBox(QStringLiteral("Operate Setting"), page);
    gbOperateSetting->setObjectName(QStringLiteral("gbOperateSetting"));
    auto* mode = new QHBoxLayout(gbOperateSetting);
    mode->addWidget(new QLabel(QStringLiteral("Mode Switch :"), gbOperateSetting));
    cbChangeMode = new QComboBox(gbOperateSetting);
    cbChangeMode->setObjectName(QStringLiteral("cbChangeMode"));
    cbChangeMode->setMinimumWidth(130);
    mode->addWidget(cbChangeMode);
    auto* note =
        new QLabel(QStringLiteral("* Mode switch will take effect next login"), gbOperateSetting);
    note->setObjectName(QStringLiteral("lblModeSwitchNote"));
    note->setWordWrap(true);
    mode->addWidget(note, 1);
    column->addWidget(gbOperateSetting);

    gbOthers = new QGroupBox(QStringLiteral("Others"), page);
    gbOthers->setObjectName(QStringLiteral("gbOthers"));
    auto* others = new QVBoxLayout(gbOthers);
    others->setSpacing(2);
    auto box = [&](QCheckBox*& target, const char* name, const char* caption) {
        target = new QCheckBox(QString::fromLatin1(caption), gbOthers);
        target->setObjectName(QString::fromLatin1(name));
        others->addWidget(target);
    };
    box(cbCopyPricedbClickBox, "cbCopyPricedbClickBox", "Copy price in double click action");
    box(cbPopopAnnounce, "cbPopopAnnounce", "Do not show risk disclosure");
    box(cbAutoCheckUpdate, "cbAutoCheckUpdate", "Auto Check Update");
    box(cbShowUpdateAlert, "cbShowUpdateAlert", "Show Update Alert");
    box(cbLockDocking, "cbLockDocking", "Locking Docking");
    box(cbAutoSaveLayout, "cbAutoSaveLayout", "Auto Save Layout");
    auto* lockRow = new QHBoxLayout;
    cbAutoLock = new QCheckBox(QStringLiteral("Auto Lock"), gbOthers);
    cbAutoLock->setObjectName(QStringLiteral("cbAutoLock"));
    eAutoLockInterval = new QLineEdit(gbOthers);
    eAutoLockInterval->setObjectName(QStringLiteral("eAutoLockInterval"));
    eAutoLockInterval->setMaximumWidth(60);
    lockRow->addWidget(cbAutoLock);
    lockRow->addWidget(eAutoLockInterval);
    lockRow->addWidget(new QLabel(QStringLiteral("Min(s)"), gbOthers));
    lockRow->addStretch(1);
    others->addLayout(lockRow);
    // Qt emits toggled only when the tick really changes, so this connection follows the user's
    // clicks. LoadOthersPage sets the enabled state of the edit once more itself, for the case
    // where loading leaves the tick as it was.
    connect(cbAutoLock, &QCheckBox::toggled, eAutoLockInterval, &QWidget::setEnabled);
    onExit(eAutoLockInterval, [this] { checkAutoLockInterval(); });
    box(cbRumTimeLayout, "cbRumTimeLayout", "Enable Load Runtime Template");
    box(chkAcctIndependent, "chkAcctIndependent", "ASync Account");
    box(cbAlwaysTop, "cbAlwaysTop", "Always on top");
    cbAlwaysTop->setVisible(false);
    auto* decoding = new QHBoxLayout;
    cbDefaultDeCoding = new QCheckBox(QStringLiteral("Default DeCoding"), gbOthers);
    cbDefaultDeCoding->setObjectName(QStringLiteral("cbDefaultDeCoding"));
    cmbDefaultDeCoding = new QComboBox(gbOthers);
    cmbDefaultDeCoding->setObjectName(QStringLiteral("cmbDefaultDeCoding"));
    cmbDefaultDeCoding->addItems({QStringLiteral("GBK"), QStringLiteral("BIG5")});
    cmbDefaultDeCoding->setCurrentIndex(-1);
    connect(cbDefaultDeCoding, &QCheckBox::toggled, cmbDefaultDeCoding, &QWidget::setEnabled);
    decoding->addWidget(cbDefaultDeCoding);
    decoding->addWidget(cmbDefaultDeCoding);
    decoding->addStretch(1);
    others->addLayout(decoding);
    box(cbQuitConf, "cbQuitConf", "Logout Confirmation");
    box(cbOptOutOfTradeNotification, "cbOptOutOfTradeNotification",
        "Opt out of trade notification");
    // Connected to clicked, which Qt emits for the user's action and not for setChecked, so
    // loading the page or putting the old tick back does not open the confirmation question. The
    // box has already changed when the handler runs, so the handler sees the new state.
    connect(cbOptOutOfTradeNotification, &QCheckBox::clicked, this,
            [this] { cbOptOutOfTradeNotificationClick(); });
    column->addWidget(gbOthers);

    rgLanguage = new QGroupBox(QStringLiteral("Language"), page);
    rgLanguage->setObjectName(QStringLiteral("rgLanguage"));
    auto* languages = new QHBoxLayout(rgLanguage);
    const char* const captions[] = {"English", "Chinese(Traditional)", "Chinese(Simplified)"};
    // Button i stands for the stored language number i + 1: the first is 1, the third is 3.
    // LoadLanguage and SaveLanguage both rely on this offset, so the captions must keep their
    // order.
    for (int i = 0; i < 3; ++i) {
        rbLanguage[i] = new QRadioButton(QString::fromLatin1(captions[i]), rgLanguage);
        rbLanguage[i]->setObjectName(QStringLiteral("rbLanguage%1").arg(i + 1));
        languages->addWidget(rbLanguage[i]);
    }
    languages->addStretch(1);
    column->addWidget(rgLanguage);
}

// --- language ---

void TKx2UserPreferenceFrm::LoadLanguage() {
    const int language = store().GetIntValue(kPreference, QStringLiteral("Language"));
    // A stored number outside 1 to 3, such as 0 or 7, selects the first button, while 3 selects
    // rbLanguage[2]. Radio buttons with the same parent exclude one another, so the other two need
    // no clearing.
    rbLanguage[language >= 1 && language <= 3 ? language - 1 : 0]->setChecked(true);
}

void TKx2UserPreferenceFrm::SaveLanguage() {
    // Starting at 1 means English is saved if no button is ticked. With an out-of-range number in
    // the store, say 0, the page shows English, chosen becomes 1, and confirming writes 1 and
    // announces a language change.
    int chosen = 1;
    for (int i = 0; i < 3; ++i)
        if (rbLanguage[i]->isChecked())
            chosen = i + 1;
    if (chosen == store().GetIntValue(kPreference, QStringLiteral("Language")))
        return;
    store().StoreIniValue(kPreference, QStringLiteral("Language"), chosen);
    fire(OnLangUpdate);
}

// --- load and save ---

void TKx2UserPreferenceFrm::LoadOthersPage() {
    TUserConfigMgr& config = store();
    auto flag = [&](QCheckBox* box, const char* key) {
        box->setChecked(config.GetBooleanValue(kPreference, QString::fromLatin1(key)));
    };
    fillFixed(cbChangeMode, {QStringLiteral("Docking Mode"), QStringLiteral("MDI Mode")});
    flag(cbCopyPricedbClickBox, "CopyPriceTessaline");
    flag(cbPopopAnnounce, "NotPopupAnnouncement");
    flag(cbAutoCheckUpdate, "AutoCheckUpdate");
    // The key is stored in the negative: NeverShowUpdateAlert off shows as a ticked box.
    // SaveOthersPage turns the value round again when it writes, so the two places must change
    // together.
    cbShowUpdateAlert->setChecked(
        !config.GetBooleanValue(kPreference, QStringLiteral("NeverShowUpdateAlert")));
    flag(cbLockDocking, "LockDocking");
    flag(cbAutoLock, "AutoLockUI");
    eAutoLockInterval->setText(
        QString::number(config.GetIntValue(kPreference, QStringLiteral("AutoLockInterval"))));
    eAutoLockInterval->setEnabled(cbAutoLock->isChecked());
    flag(cbAutoSaveLayout, "AutoSave");
    flag(cbRumTimeLayout, "RunTimeLayout");
    flag(chkAcctIndependent, "AcctIndependent");
    flag(cbQuitConf, "QuitConfirm");

    // The opt-out state is the account's, read from the user's rights once in the run.
    if (optOutState < 0)
        optOutState = entitled(QStringLiteral("OptOutTradeNotify")) ? 1 : 0;
    m_optOutGuard = true;
    cbOptOutOfTradeNotification->setChecked(optOutState == 1);
    m_optOutGuard = false;
    cbChangeMode->setCurrentIndex(
        config.GetBooleanValue(kPreference, QStringLiteral("DockMode")) ? 0 : 1);

    // Decides both whether the box is shown and whether SendTradeNotificationOptOut sends
    // anything. Connection mode 1 is needed, and EnableOptOutOfTrade must not start with N; an
    // empty switch value counts as allowed.
    m_optOutAllowed = connectionMode() == 1 && nSwitch(QStringLiteral("EnableOptOutOfTrade"));
    const bool decodings = ySwitch(QStringLiteral("SupportMultiLang"));
    cbDefaultDeCoding->setVisible(decodings);
    cmbDefaultDeCoding->setVisible(decodings);
    // Until one is configured the list offers its first decoding, taken once the box is ticked.
    cbDefaultDeCoding->setChecked(false);
    cmbDefaultDeCoding->setCurrentIndex(0);
    if (decodings) {
        const QString chosen = config.GetStrValue(kClientApp, QStringLiteral("DefaultDeCoding"));
        // The text is matched against the list without regard to case: "big5" ticks the box and
        // selects item 1. A text that matches neither item leaves the box unticked with item 0
        // waiting, as set above.
        for (int i = 0; i < cmbDefaultDeCoding->count(); ++i)
            if (chosen.compare(cmbDefaultDeCoding->itemText(i), Qt::CaseInsensitive) == 0) {
                cbDefaultDeCoding->setChecked(true);
                cmbDefaultDeCoding->setCurrentIndex(i);
            }
    }
    cmbDefaultDeCoding->setEnabled(cbDefaultDeCoding->isChecked());
    cbOptOutOfTradeNotification->setVisible(m_optOutAllowed);
}

void TKx2UserPreferenceFrm::SaveOthersPage() {
    TUserConfigMgr& config = store();
    bool changed = false, doubleClick = false;
    // This flag gets a variable of its own so that the event goes out only when this one setting
    // changed; other edits on the page do not raise it.
    saveShownFlag(cbCopyPricedbClickBox, "CopyPriceTessaline", doubleClick);
    if (doubleClick)
        fire(OnCopyPriceDoubleClick);
    config.StoreIniValue(kPreference, QStringLiteral("NotPopupAnnouncement"),
                         cbPopopAnnounce->isChecked());
    config.StoreIniValue(kPreference, QStringLiteral("AutoCheckUpdate"),
                         cbAutoCheckUpdate->isChecked());
    config.StoreIniValue(kPreference, QStringLiteral("NeverShowUpdateAlert"),
                         !cbShowUpdateAlert->isChecked());
    int minutes = 0;
    // Spaces around the number are dropped, and text that is not a whole number falls back to 15
    // minutes: " 20 " is saved as 20, "abc" or an empty edit as 15. Unticking a stored lock also
    // puts 15 back, through the reset value handed to savePair.
    const bool whole = rt::TryStrToInt(eAutoLockInterval->text().trimmed(), minutes);
    savePair(cbAutoLock, QStringLiteral("AutoLockUI"), QStringLiteral("AutoLockInterval"),
             QString::number(whole ? minutes : 15), QStringLiteral("15"), changed);
    // The hook may be empty, and calling an empty std::function throws, hence the test. It runs on
    // each save, changed or not, and after both auto-lock keys are stored, so the code behind it
    // can read the new values.
    if (ApplyAutoLockSettings)
        ApplyAutoLockSettings();
    // A changed lock is stored and also copied to TFormChild::LockDocking, so the value the
    // running program holds follows the stored one. An unchanged box leaves both alone.
    bool docking = false;
    saveShownFlag(cbLockDocking, "LockDocking", docking);
    if (docking)
        TFormChild::LockDocking = cbLockDocking->isChecked();
    saveShownFlag(cbAutoSaveLayout, "AutoSave", changed);
    saveShownFlag(cbRumTimeLayout, "RunTimeLayout", changed);
    saveShownFlag(chkAcctIndependent, "AcctIndependent", changed);
    saveShownFlag(cbQuitConf, "QuitConfirm", changed);
    // Item 0 is docking mode and item 1 is MDI mode, in the order LoadOthersPage fills the list.
    // The key is written only when it differs, and no event is fired, in line with the note on the
    // page that the switch waits for the next login.
    const bool dockMode = cbChangeMode->currentIndex() == 0;
    if (dockMode != config.GetBooleanValue(kPreference, QStringLiteral("DockMode")))
        config.StoreIniValue(kPreference, QStringLiteral("DockMode"), dockMode);
    config.StoreIniValue(kPreference, QStringLiteral("DefaultDeCoding"),
                         !cbDefaultDeCoding->isHidden() && cbDefaultDeCoding->isChecked() &&
                                 cmbDefaultDeCoding->currentIndex() >= 0
                             ? cmbDefaultDeCoding->currentText()
                             : QString());
}

// --- trade-notification opt-out ---

void TKx2UserPreferenceFrm::cbOptOutOfTradeNotificationClick() {
    // Only ticking the box asks; unticking brings the notifications back and passes silently. An
    // OK leaves the box ticked but sends nothing yet: that waits for SendTradeNotificationOptOut
    // when the dialog is confirmed. Any other answer falls through and unticks the box.
    if (connectionMode() != 1 || m_optOutGuard || !cbOptOutOfTradeNotification->isChecked())
        return;
    const int answer = KX2MessageDlg(
        QStringLiteral("If you choose to opt out of trade notification, you will not receive any "
                       "trade notification, please understand the risk. Do you really want to "
                       "opt out?"),
        rt::mtConfirmation, rt::mbOK | rt::mbCancel, 0);
    if (answer == rt::mrOk)
        return;
    m_optOutGuard = true;
    cbOptOutOfTradeNotification->setChecked(false);
    m_optOutGuard = false;
}

// Runs from SaveAllPages after SaveOthersPage and sends only on a difference: with optOutState 0
// an unticked box returns early and a ticked one sends "1". The state moves on only once the line
// is built and the order server object is there, so after a failure the next confirm can try
// again.
void TKx2UserPreferenceFrm::SendTradeNotificationOptOut() {
    if (!m_optOutAllowed)
        return;
    const bool optOut = cbOptOutOfTradeNotification->isChecked();
    if (optOut == (optOutState == 1))
        return;
    // The account of the logged-in client: its user id.
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString account = session ? session->GetLoginID() : QString();
    // The first two strings stand alone; after them the list runs in pairs of a number and its
    // value, so a single entry added or dropped would shift the pairs behind it. The choice
    // travels in the pair after the attribute's name, "1" for opting out and "0" for opting back
    // in.
    const QStringList fields = {
        QStringLiteral("ITS"), QStringLiteral("attribute"),
        QStringLiteral("10"),  account,
        QStringLiteral("0"),   QStringLiteral("AccountAttribute"),
        QStringLiteral("1"),   QStringLiteral("NT"),
        QStringLiteral("11"),  QStringLiteral("ACCT"),
        QStringLiteral("200"), QStringLiteral("OptOutTradeNotify"),
        QStringLiteral("5"),   optOut ? QStringLiteral("1") : QStringLiteral("0"),
        QStringLiteral("25"),  QString(),
        QStringLiteral("33"),  rt::Clock::now().toString(QStringLiteral("hh:mm:ss"))};
    QByteArray line;
    orderITS* its = orderITS::GetInstance();
    // The choice is the account's: unless it leaves for the order server, what the server
    // holds is what the box keeps showing, and the user hears that it was not sent.
    if (account.isEmpty() || !its || !zubBuildLine(fields, line)) {
        zubLogMsg(QStringLiteral("Trade notification opt-out not sent"), zubLogWarning);
        m_optOutGuard = true;
        cbOptOutOfTradeNotification->setChecked(optOutState == 1);
        m_optOutGuard = false;
        KX2MessageDlg(QStringLiteral("The trade notification choice could not be sent to the "
                                     "order server. Please try again later."),
                      rt::mtWarning, rt::mbOK, 0);
        return;
    }
    // The new state holds for the rest of the run: the next dialog shows it instead of reading the
    // right again, and confirming once more without a change sends nothing.
    optOutState = optOut ? 1 : 0;
    its->sendITSMessage(rt::ansiToString(line));
}
