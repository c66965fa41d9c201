// The "Market" page of the preference dialog: copy-price style, the highlighted brokers of the
// broker queues, the quantity buttons of the price views and the market colour style.
#include "Kx2UserPreferenceShared.h"
#include "Kx2UserPreferenceView.h"

#include "Kx2DetailSpecialColor.h"
#include "UserConfigMgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace userpref;

namespace userpref {

// Section of the user settings that holds the quantity button texts, under the keys Btn1 to Btn10.
// InitMarketPageControls reads it and SaveMarketPage writes it, so both must build the keys the
// same way.
const QString kAMSButtons = QStringLiteral("AMSPrcBtnCaption");

}  // namespace userpref

// Creates and wires the widgets but loads no stored value; LoadMarketPage does that later and
// relies on every widget made here. Each widget has a Qt parent that deletes it, so the member
// pointers do not own anything.
QWidget* TKx2UserPreferenceFrm::buildMarketPage() {
    auto* page = new QWidget(pcSetting);
    page->setObjectName(QStringLiteral("tsMarket"));
    auto* column = new QVBoxLayout(page);
    gbAMSPrice = new QGroupBox(QStringLiteral("AMS Price"), page);
    gbAMSPrice->setObjectName(QStringLiteral("gbAMSPrice"));
    auto* inner = new QVBoxLayout(gbAMSPrice);

    // The broker rows stand where the editor of the highlighted brokers expects them.
    gbSpecialBroker = new QGroupBox(QStringLiteral("Broker ID Preference"), gbAMSPrice);
    gbSpecialBroker->setObjectName(QStringLiteral("gbSpecialBroker"));
    // This group has no layout, so its children sit at fixed coordinates. 51 is the collapsed
    // height, and ShowSpecialBrokerEdit switches between it and 155.
    gbSpecialBroker->setFixedHeight(51);
    cbSpecialBrokerID =
        new QCheckBox(QStringLiteral("High Light Special BrokerID"), gbSpecialBroker);
    cbSpecialBrokerID->setObjectName(QStringLiteral("cbSpecialBrokerID"));
    cbSpecialBrokerID->setGeometry(16, 22, 260, 20);
    btnShowSpecialBrokerEdit =
        arrowButton(gbSpecialBroker, "btnShowSpecialBrokerEdit", Qt::DownArrow);
    btnHideSpecialBrokerEdit =
        arrowButton(gbSpecialBroker, "btnHideSpecialBrokerEdit", Qt::UpArrow);
    // Both arrows take the same spot because ShowSpecialBrokerEdit shows exactly one of them at a
    // time.
    btnShowSpecialBrokerEdit->move(346, 23);
    btnHideSpecialBrokerEdit->move(346, 23);
    // The clicked signal comes from the user's action, not from setChecked. Loading a stored state
    // therefore doesn't run this handler, and LoadMarketPage has to call it itself.
    connect(cbSpecialBrokerID, &QCheckBox::clicked, this, [this] { cbSpecialBrokerIDClick(); });
    connect(btnShowSpecialBrokerEdit, &QToolButton::clicked, this,
            [this] { ShowSpecialBrokerEdit(true); });
    connect(btnHideSpecialBrokerEdit, &QToolButton::clicked, this,
            [this] { ShowSpecialBrokerEdit(false); });
    inner->addWidget(gbSpecialBroker);

    gbMktGeneral = new QGroupBox(QStringLiteral("General"), gbAMSPrice);
    gbMktGeneral->setObjectName(QStringLiteral("gbMktGeneral"));
    auto* general = new QGridLayout(gbMktGeneral);
    general->setVerticalSpacing(2);
    general->setColumnStretch(1, 1);
    cbCopyToLastEntry = new QCheckBox(QStringLiteral("Copy To Last Entry"), gbMktGeneral);
    cbCopyToLastEntry->setObjectName(QStringLiteral("cbCopyToLastEntry"));
    general->addWidget(cbCopyToLastEntry, 0, 0, 1, 2);
    cbCopyPricestyle = new QCheckBox(QStringLiteral("Copy Price Style"), gbMktGeneral);
    cbCopyPricestyle->setObjectName(QStringLiteral("cbCopyPricestyle"));
    cmbCopyPriceStyle = new QComboBox(gbMktGeneral);
    cmbCopyPriceStyle->setObjectName(QStringLiteral("cmbCopyPriceStyle"));
    general->addWidget(cbCopyPricestyle, 1, 0);
    general->addWidget(cmbCopyPriceStyle, 1, 1);
    // The new check state goes straight into setEnabled. As with the other boxes, loading doesn't
    // trigger it, so LoadMarketPage sets the enabled state once more by hand.
    connect(cbCopyPricestyle, &QCheckBox::clicked, cmbCopyPriceStyle, &QWidget::setEnabled);

    cbEditQtyGroupBtn = new QCheckBox(QStringLiteral("Edit  Group Quantity Button"), gbMktGeneral);
    cbEditQtyGroupBtn->setObjectName(QStringLiteral("cbEditQtyGroupBtn"));
    btnShowEditGrpQtyBtn = arrowButton(gbMktGeneral, "btnShowEditGrpQtyBtn", Qt::DownArrow);
    btnHideEditGrpQtyBtn = arrowButton(gbMktGeneral, "btnHideEditGrpQtyBtn", Qt::UpArrow);
    auto* head = new QHBoxLayout;
    head->addWidget(cbEditQtyGroupBtn);
    head->addWidget(btnShowEditGrpQtyBtn);
    head->addWidget(btnHideEditGrpQtyBtn);
    head->addStretch(1);
    general->addLayout(head, 2, 0, 1, 2);
    gbGrpQtyBtn = new QGroupBox(gbMktGeneral);
    gbGrpQtyBtn->setObjectName(QStringLiteral("gbGrpQtyBtn"));
    auto* buttons = new QGridLayout(gbGrpQtyBtn);
    buttons->setVerticalSpacing(2);
    // Ten fields in two rows of five. Object names and settings keys count from 1 while the array
    // counts from 0: i = 7 gives edtQtyBtn8 in row 1, column 2, stored as Btn8.
    for (int i = 0; i < 10; ++i) {
        auto* e = new QLineEdit(gbGrpQtyBtn);
        e->setObjectName(QStringLiteral("edtQtyBtn%1").arg(i + 1));
        e->setMaximumWidth(64);
        buttons->addWidget(e, i / 5, i % 5);
        edtQtyBtn[i] = e;
        m_qtyKeyEdits << e;
        // With the filter installed, the form's eventFilter sees the events of these fields before
        // the fields do.
        e->installEventFilter(this);
    }
    general->addWidget(gbGrpQtyBtn, 3, 0, 1, 2);
    connect(cbEditQtyGroupBtn, &QCheckBox::clicked, this, [this] { cbEditQtyGroupBtnClick(); });
    connect(btnShowEditGrpQtyBtn, &QToolButton::clicked, this, [this] { ShowAMSQtyButtons(true); });
    connect(btnHideEditGrpQtyBtn, &QToolButton::clicked, this,
            [this] { ShowAMSQtyButtons(false); });

    lblMktColor = new QLabel(QStringLiteral("Color Style"), gbMktGeneral);
    lblMktColor->setObjectName(QStringLiteral("lblMktColor"));
    cmbMktColor = new QComboBox(gbMktGeneral);
    cmbMktColor->setObjectName(QStringLiteral("cmbMktColor"));
    general->addWidget(lblMktColor, 4, 0);
    general->addWidget(cmbMktColor, 4, 1);
    for (QComboBox* list : {cmbCopyPriceStyle, cmbMktColor})
        list->setMinimumWidth(200);
    inner->addWidget(gbMktGeneral);
    column->addWidget(gbAMSPrice);
    column->addStretch(1);
    return page;
}

// Can run repeatedly: the first call creates the broker editor, later calls only refresh it, so
// there is never a second editor in the group.
void TKx2UserPreferenceFrm::InitMarketPageControls() {
    // The editor reads the stored rows itself; a reload after an import reads them again.
    if (!m_specialBroker) {
        m_specialBroker = new TKx2DetailSpecialColor(gbSpecialBroker);
        // The editor starts at y = 50 and ends at 149, which fits the expanded height of 155 but
        // is cut off at the collapsed 51.
        m_specialBroker->setGeometry(16, 50, 350, 99);
    } else {
        m_specialBroker->LoadRows();
    }
    preflists::FillCombo(cmbCopyPriceStyle, valueList(cmbCopyPriceStyle));
    for (int i = 0; i < 10; ++i)
        edtQtyBtn[i]->setText(store().GetStrValue(kAMSButtons, QStringLiteral("Btn%1").arg(i + 1)));
}

// Order matters here: the lists must be filled before a stored choice can be selected, and the
// check boxes set before the states that depend on them are derived.
void TKx2UserPreferenceFrm::LoadMarketPage() {
    TUserConfigMgr& config = store();
    InitMarketPageControls();
    preflists::LoadCombo(cmbCopyPriceStyle, valueList(cmbCopyPriceStyle),
                         pref(QStringLiteral("CopyPriceStyle")));
    auto flag = [&](QCheckBox* box, const char* key) {
        box->setChecked(config.GetBooleanValue(kPreference, QString::fromLatin1(key)));
    };
    flag(cbCopyToLastEntry, "CopyToLastEntry");
    flag(cbCopyPricestyle, "CopyPriceStyleChecked");
    flag(cbSpecialBrokerID, "SpecBrokerChecked");
    flag(cbEditQtyGroupBtn, "EditQtyGroupBtnChecked");
    const bool editing = cbEditQtyGroupBtn->isChecked();
    gbGrpQtyBtn->setEnabled(editing);
    for (QLineEdit* e : edtQtyBtn)
        e->setEnabled(editing);
    // Whether the button box is open is stored apart from the check box, so the box can come back
    // collapsed although editing is switched on.
    ShowAMSQtyButtons(config.GetBooleanValue(kPreference, QStringLiteral("ShowQtyGroupBtnBox")));
    // Remembers the broker lists as loaded. SaveMarketPage compares against these copies to decide
    // whether the brokers have changed.
    m_specialBrokers = pref(QStringLiteral("DetailSpecialBroker"));
    m_specialBrokerColors = pref(QStringLiteral("DetailSpecialBrokerColor"));
    fillFixed(cmbMktColor, {QStringLiteral("Global Style"), QStringLiteral("China Style")});
    // Only a stored 1 selects the second entry; any other number, such as 5, falls back to index
    // 0. SaveMarketPage applies the same fallback before it compares.
    cmbMktColor->setCurrentIndex(
        config.GetIntValue(kPreference, QStringLiteral("MktDataColorStyle")) == 1 ? 1 : 0);
    const bool colorStyle =
        config.GetBooleanValue(kPreference, QStringLiteral("ShowMarketColorStyle"));
    // Hiding the list leaves its index untouched, so saving with it hidden finds no difference and
    // keeps the stored style.
    cmbMktColor->setVisible(colorStyle);
    lblMktColor->setVisible(colorStyle);
    cmbCopyPriceStyle->setEnabled(cbCopyPricestyle->isChecked());
    // Must follow the loading of cbSpecialBrokerID, whose state it reads. Unlike the quantity box,
    // the broker editor has no stored open state: it opens exactly when the box is checked.
    cbSpecialBrokerIDClick();
}

void TKx2UserPreferenceFrm::cbEditQtyGroupBtnClick() {
    const bool on = cbEditQtyGroupBtn->isChecked();
    gbGrpQtyBtn->setEnabled(on);
    for (QLineEdit* e : edtQtyBtn)
        e->setEnabled(on);
    ShowAMSQtyButtons(on);
}

// Changes visibility only; the check box and the enabled state of the fields stay as they are.
// SaveMarketPage later reads the open state back from gbGrpQtyBtn.
void TKx2UserPreferenceFrm::ShowAMSQtyButtons(bool expand) {
    gbGrpQtyBtn->setVisible(expand);
    btnShowEditGrpQtyBtn->setVisible(!expand);
    btnHideEditGrpQtyBtn->setVisible(expand);
}

// Also called from LoadMarketPage to bring the editor in line with the loaded check state.
void TKx2UserPreferenceFrm::cbSpecialBrokerIDClick() {
    const bool on = cbSpecialBrokerID->isChecked();
    if (m_specialBroker)
        m_specialBroker->setEnabled(on && gbSpecialBroker->isEnabled());
    ShowSpecialBrokerEdit(on);
}

// The arrows call this directly, so the editor can be folded away without unchecking the highlight
// option. Height, editor and arrows have to change together, or the editor would be cut off or
// leave a gap.
void TKx2UserPreferenceFrm::ShowSpecialBrokerEdit(bool expand) {
    if (m_specialBroker)
        m_specialBroker->setVisible(expand);
    gbSpecialBroker->setFixedHeight(expand ? 155 : 51);
    btnShowSpecialBrokerEdit->setVisible(!expand);
    btnHideSpecialBrokerEdit->setVisible(expand);
}

// Writes the page back and collects what changed in local flags, so that a listener is told only
// about a setting that differs from before.
void TKx2UserPreferenceFrm::SaveMarketPage() {
    TUserConfigMgr& config = store();
    bool unannounced = false, copyStyle = false, brokers = false, buttons = false;
    saveShownFlag(cbCopyToLastEntry, "CopyToLastEntry", unannounced);
    savePair(cbCopyPricestyle, QStringLiteral("CopyPriceStyleChecked"),
             QStringLiteral("CopyPriceStyle"),
             preflists::SaveCombo(cmbCopyPriceStyle, valueList(cmbCopyPriceStyle)),
             QStringLiteral("D"), copyStyle);

    const QString brokerKey = QStringLiteral("DetailSpecialBroker");
    const QString colorKey = QStringLiteral("DetailSpecialBrokerColor");
    if (cbSpecialBrokerID->isChecked()) {
        config.StoreIniValue(kPreference, QStringLiteral("SpecBrokerChecked"), true);
        // The rows must be written first, because the loop below reads both lists back from the
        // settings to detect a change.
        if (m_specialBroker)
            m_specialBroker->SaveRows();
        // The pairs hold pointers to the remembered members, so assigning through them updates the
        // form and a second save without edits reports nothing.
        for (auto [key, remembered] : {std::pair{brokerKey, &m_specialBrokers},
                                       std::pair{colorKey, &m_specialBrokerColors}}) {
            const QString now = pref(key);
            // Letter case doesn't count as a change: "ab12" against "AB12" raises no event, though
            // SaveRows has already run.
            if (now.compare(*remembered, Qt::CaseInsensitive) != 0) {
                *remembered = now;
                brokers = true;
            }
        }
    } else if (config.GetBooleanValue(kPreference, QStringLiteral("SpecBrokerChecked"))) {
        if (m_specialBroker)
            m_specialBroker->ClearSettings();
        config.StoreIniValue(kPreference, QStringLiteral("SpecBrokerChecked"), false);
        m_specialBrokers.clear();
        m_specialBrokerColors.clear();
        brokers = true;
    }

    saveShownFlag(cbEditQtyGroupBtn, "EditQtyGroupBtnChecked", unannounced);
    // isHidden tells whether the box itself was collapsed. isVisible would also be false while a
    // parent is not on screen, and saving then would record an open box as closed.
    const bool shown = !gbGrpQtyBtn->isHidden();
    if (shown != config.GetBooleanValue(kPreference, QStringLiteral("ShowQtyGroupBtnBox")))
        config.StoreIniValue(kPreference, QStringLiteral("ShowQtyGroupBtnBox"), shown);
    // With editing off the fields are ignored and the stored button texts remain.
    if (cbEditQtyGroupBtn->isChecked()) {
        for (int i = 0; i < 10; ++i) {
            const QString key = QStringLiteral("Btn%1").arg(i + 1);
            const QString text = edtQtyBtn[i]->text().trimmed();
            if (text == config.GetStrValue(kAMSButtons, key))
                continue;
            config.StoreIniValue(kAMSButtons, key, text);
            buttons = true;
        }
    }
    // An out-of-range value counts as 0, matching what the list shows after loading. A stored 7
    // with index 0 selected thus causes neither a write nor an event.
    int stored = config.GetIntValue(kPreference, QStringLiteral("MktDataColorStyle"));
    if (stored != 0 && stored != 1)
        stored = 0;
    if (cmbMktColor->currentIndex() >= 0 && cmbMktColor->currentIndex() != stored) {
        config.StoreIniValue(kPreference, QStringLiteral("MktDataColorStyle"),
                             cmbMktColor->currentIndex());
        fire(OnMktDataColorStyleChange);
    }
    // These events are held back until all values are stored, so a handler that reads the settings
    // finds the complete new state.
    if (brokers)
        fire(OnSpecialBrokerId);
    if (copyStyle)
        fire(OnCopyPriceStyleChange);
    if (buttons)
        fire(OnMktQtyGrpBtn);
}
