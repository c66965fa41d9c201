// The "Order Entries" page of the preference dialog: the lot-size, amount and deviation
// warnings, the ticket preferences, the tickets' quantity buttons, the split percentages and
// the AO quantities; and the input rules the dialog's edits share.
#include "Kx2UserPreferenceShared.h"
#include "Kx2UserPreferenceView.h"

#include "CurrencyProcessor.h"
#include "EntrySettings.h"
#include "FormChild.h"
#include "KX2Dialogs.h"
#include "Kx2LotSizePriceWarningFr.h"
#include "QuantityEdit.h"
#include "UserConfigMgr.h"

#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace userpref;

namespace userpref {

// These three are section names of the user's settings. The first holds Btn1 to Btn10, the second
// Btn1 to Btn5 and the third AOBuyQty and AOSellQty, and loading and saving have to use the same
// ones.
const QString kOEButtons = QStringLiteral("OEBtnCaption");
const QString kSplitButtons = QStringLiteral("SplitQtyByPercBtnCaption");
const QString kAOQty = QStringLiteral("EditAOBuySellQtyConfig");

// A number as the warnings show it: general format, up to 15 significant digits.
QString generalNumber(double value) {
    // Fifteen digits round away the binary remainder of a double: 0.1 + 0.2 gives "0.3".
    // SaveWarnings compares an edit's text with this same form to see whether the user changed it,
    // so both sides have to format alike.
    return QString::number(value, 'g', 15);
}

// Accepts either case. The key filter uses it to admit a letter and CheckEntryQtyButton to strip
// one, so a letter added here takes effect in both.
bool isQtyLetter(QChar c) {
    const QChar u = c.toUpper();
    return u == QLatin1Char('K') || u == QLatin1Char('M');
}

}  // namespace userpref

// --- form ---

QWidget* TKx2UserPreferenceFrm::buildOrderEntriesPage() {
    // scrollPage sets column to the layout that the group boxes are added to. This method only
    // creates and wires the controls; apart from the list of cmbBBOPLType, their contents come
    // from LoadOrderEntriesPage, which needs all of them to exist.
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = scrollPage(pcSetting, "tsOrderEntries", column);
    QWidget* page = scroll->widget();

    auto* warnings = new QGroupBox(QStringLiteral("Warning/Max Lot Size/Deviation Price"), page);
    warnings->setObjectName(QStringLiteral("gbWarningSetting"));
    auto* warningRow = new QHBoxLayout(warnings);
    // The member pointer is passed by reference and set here, and the new edit is also returned,
    // so creating it and placing it in the grid fit in one statement.
    auto edit = [](QWidget* parent, QLineEdit*& target, const char* name) {
        target = new QLineEdit(parent);
        target->setObjectName(QString::fromLatin1(name));
        target->setMaximumWidth(80);
        return target;
    };
    gbFutOptQtySetting = new QGroupBox(QStringLiteral("Futures/Options"), warnings);
    gbFutOptQtySetting->setObjectName(QStringLiteral("gbFutOptQtySetting"));
    auto* futures = new QGridLayout(gbFutOptQtySetting);
    futures->setVerticalSpacing(2);
    futures->addWidget(new QLabel(QStringLiteral("Warning :"), gbFutOptQtySetting), 0, 0);
    futures->addWidget(edit(gbFutOptQtySetting, editWarning, "editWarning"), 0, 1);
    futures->addWidget(new QLabel(QStringLiteral("Max :"), gbFutOptQtySetting), 1, 0);
    futures->addWidget(edit(gbFutOptQtySetting, editMax, "editMax"), 1, 1);
    futures->addWidget(new QLabel(QStringLiteral("Price :"), gbFutOptQtySetting), 2, 0);
    futures->addWidget(edit(gbFutOptQtySetting, editPrice, "editPrice"), 2, 1);
    btnMoreSetting = new QPushButton(QStringLiteral("..."), gbFutOptQtySetting);
    btnMoreSetting->setObjectName(QStringLiteral("btnMoreSetting"));
    btnMoreSetting->setFixedWidth(28);
    btnMoreSetting->setToolTip(QStringLiteral("Price Deviation / Max Lots"));
    futures->addWidget(btnMoreSetting, 3, 1, Qt::AlignRight);
    connect(btnMoreSetting, &QPushButton::clicked, this, [this] { btnMoreSettingClick(); });
    warningRow->addWidget(gbFutOptQtySetting);

    gbStockQtySetting = new QGroupBox(QStringLiteral("Stock"), warnings);
    gbStockQtySetting->setObjectName(QStringLiteral("gbStockQtySetting"));
    auto* stock = new QGridLayout(gbStockQtySetting);
    stock->setVerticalSpacing(2);
    stock->addWidget(new QLabel(QStringLiteral("Warning :"), gbStockQtySetting), 0, 0);
    stock->addWidget(edit(gbStockQtySetting, editStockWarning, "editStockWarning"), 0, 1);
    stock->addWidget(new QLabel(QStringLiteral("Max :"), gbStockQtySetting), 1, 0);
    stock->addWidget(edit(gbStockQtySetting, editStockMax, "editStockMax"), 1, 1);
    stock->addWidget(new QLabel(QStringLiteral("Price(Spread) :"), gbStockQtySetting), 2, 0);
    // A quantity edit of one lot: its arrows step the spread a tick at a time.
    editStockPrice = new TQuantityEdit(gbStockQtySetting);
    editStockPrice->setObjectName(QStringLiteral("editStockPrice"));
    editStockPrice->SetLotSize(1);
    editStockPrice->EntryColorsOnFocus = false;
    editStockPrice->setMaximumWidth(80);
    stock->addWidget(editStockPrice, 2, 1);
    StyleStockPriceEdit();
    stock->addWidget(new QLabel(QStringLiteral("Amount :"), gbStockQtySetting), 3, 0);
    stock->addWidget(edit(gbStockQtySetting, editStockWarnOrdAmt, "editStockWarnOrdAmt"), 3, 1);
    lbStockWarnOrdAmtState = new QLabel(gbStockQtySetting);
    lbStockWarnOrdAmtState->setObjectName(QStringLiteral("lbStockWarnOrdAmtState"));
    stock->addWidget(lbStockWarnOrdAmtState, 4, 0, 1, 2);
    warningRow->addWidget(gbStockQtySetting);
    column->addWidget(warnings);

    gbOrderPreference = new QGroupBox(QStringLiteral("Order Entry Preference"), page);
    gbOrderPreference->setObjectName(QStringLiteral("gbOrderPreference"));
    auto* prefs = new QGridLayout(gbOrderPreference);
    prefs->setVerticalSpacing(2);
    prefs->setColumnStretch(0, 1);
    // The helpers below capture this counter by reference and advance it, so the order of their
    // calls is the order of the rows on screen. Moving a call moves its row.
    int row = 0;
    auto box = [&](QCheckBox*& target, const char* name, const char* caption) {
        target = new QCheckBox(QString::fromLatin1(caption), gbOrderPreference);
        target->setObjectName(QString::fromLatin1(name));
        prefs->addWidget(target, row++, 0, 1, 2);
    };
    // It is connected to clicked, which Qt emits for a user's click but not for setChecked.
    // Loading therefore does not trigger it, and LoadOrderEntriesPage calls
    // updateOrderEntriesEnabling itself once the boxes are set.
    auto enabling = [this] { updateOrderEntriesEnabling(); };
    auto pairCombo = [&](QCheckBox*& check, const char* name, const char* caption, QComboBox*& list,
                         const char* listName) {
        check = new QCheckBox(QString::fromLatin1(caption), gbOrderPreference);
        check->setObjectName(QString::fromLatin1(name));
        list = new QComboBox(gbOrderPreference);
        list->setObjectName(QString::fromLatin1(listName));
        list->setMinimumWidth(120);
        list->setMaximumWidth(150);
        prefs->addWidget(check, row, 0);
        // The counter advances only here, after the box has used the same value, so both land in
        // one row. pairEdit does the same.
        prefs->addWidget(list, row++, 1);
        connect(check, &QCheckBox::clicked, this, enabling);
    };
    auto pairEdit = [&](QCheckBox*& check, const char* name, const char* caption, QLineEdit*& value,
                        const char* editName) {
        check = new QCheckBox(QString::fromLatin1(caption), gbOrderPreference);
        check->setObjectName(QString::fromLatin1(name));
        value = new QLineEdit(gbOrderPreference);
        value->setObjectName(QString::fromLatin1(editName));
        value->setMaximumWidth(90);
        prefs->addWidget(check, row, 0);
        prefs->addWidget(value, row++, 1, Qt::AlignLeft);
        connect(check, &QCheckBox::clicked, this, enabling);
    };
    pairCombo(cbShortCutFocus, "cbShortCutFocus", "Focus After ShortCut/Copy Price",
              cmbShortCutFocusMode, "cmbShortCutFocusMode");
    pairCombo(cbSubmitFocus, "cbSubmitFocus", "Focus After Submit", cmbFocusMode, "cmbFocusMode");
    pairEdit(cbOrdEntryPriceSelAllBox, "cbOrdEntryPriceSelAllBox", "Select Price Length",
             ePriceSelect, "ePriceSelect");
    pairEdit(cbDistanceSpread, "cbDistanceSpread", "Stop/Limit price (Spread)", editDistanceSpread,
             "editDistanceSpread");
    pairCombo(cbSymbolNamelang, "cbSymbolNamelang", "Symbol Name Language", cmbSymbolNameLan,
              "cmbSymbolNameLan");
    pairEdit(cbGTDDateAmountLimit, "cbGTDDateAmountLimit", "GTD Date Amount Limit",
             eGTDDateAmoutLimit, "eGTDDateAmoutLimit");
    pairCombo(cbBBOPLType, "cbBBOPLType", "BBO Profit/Loss type", cmbBBOPLType, "cmbBBOPLType");
    pairCombo(cbFontSize, "cbFontSize", "Order Entry Font Size", cmbFontSize, "cmbFontSize");
    pairCombo(cbWorkOrderQtyOut, "cbWorkOrderQtyOut", "Work Order Quantity Out", cmbWorkOrderQtyOut,
              "cmbWorkOrderQtyOut");
    // The form's own items: the dialog does not refill this list.
    preflists::FillCombo(cmbBBOPLType, valueList(cmbBBOPLType));
    box(cbPriceSmartCalOn, "cbPriceSmartCalOn", "Smart Price Change(Highlight last 2)");
    box(cbThousandup, "cbThousandup", "Quantity Thousand Multiple By[.]");
    box(cbBSnotSubmit, "cbBSnotSubmit", "Buy/Sell ShortCut Send Order Directly");
    box(cbnosubmit, "cbnosubmit", "Buy/Sell Button Send Order Directly");
    box(cbDefaultAccount, "cbDefaultAccount", "Enable Default Account");
    box(cbDefOrdFixPrice, "cbDefOrdFixPrice", "Default Limit Order");
    box(cbBulkCancelOnTop, "cbBulkCancelOnTop", "Bulk Cancel Stay After Submit");
    box(cbPrcEditorContChg, "cbPrcEditorContChg", "Price Editor Continuity Change");
    box(cbQtyEditorContChg, "cbQtyEditorContChg", "Qty Editor Continuity Change");
    box(cbEnableMouseWheel, "cbEnableMouseWheel", "Enable Mouse Wheel");
    box(cbClearOrder, "cbClearOrder", "Clear Order Entry After Submit ");
    box(cbEnhanceClearOrder, "cbEnhanceClearOrder", "Clear Order Entry After Send Out");
    // Both handlers run on clicked, so when one unticks the other box with setChecked, the other's
    // handler does not run in turn.
    connect(cbClearOrder, &QCheckBox::clicked, this, [this] { cbClearOrderClick(); });
    connect(cbEnhanceClearOrder, &QCheckBox::clicked, this, [this] { cbEnhanceClearOrderClick(); });

    // The three panels stack downwards: the ticket buttons, the split under them, the AO
    // quantities under the split.
    auto panel = [&](QWidget*& target, const char* name) {
        // Each panel takes one full row of the preference grid and gets its own layout. Hiding a
        // panel thus hides its header, arrows and edits together, which the split and AO loaders
        // use when the feature is off.
        target = new QWidget(gbOrderPreference);
        target->setObjectName(QString::fromLatin1(name));
        prefs->addWidget(target, row++, 0, 1, 2);
        auto* layout = new QGridLayout(target);
        layout->setContentsMargins(0, 2, 0, 0);
        layout->setVerticalSpacing(2);
        return layout;
    };
    QGridLayout* qtyPanel = panel(pnlEditQtyGrpBtnInOE, "pnlEditQtyGrpBtnInOE");
    cbEditQtyGrpBtnInOE =
        new QCheckBox(QStringLiteral("Edit Group Quantity Button"), pnlEditQtyGrpBtnInOE);
    cbEditQtyGrpBtnInOE->setObjectName(QStringLiteral("cbEditQtyGrpBtnInOE"));
    btnShowEditQtyGrpBtnInOE =
        arrowButton(pnlEditQtyGrpBtnInOE, "btnShowEditQtyGrpBtnInOE", Qt::DownArrow);
    btnHideEditQtyGrpBtnInOE =
        arrowButton(pnlEditQtyGrpBtnInOE, "btnHideEditQtyGrpBtnInOE", Qt::UpArrow);
    cbPerSize = new QCheckBox(QStringLiteral("Per Lot Size"), pnlEditQtyGrpBtnInOE);
    cbPerSize->setObjectName(QStringLiteral("cbPerSize"));
    auto* qtyHead = new QHBoxLayout;
    qtyHead->addWidget(cbEditQtyGrpBtnInOE);
    qtyHead->addWidget(btnShowEditQtyGrpBtnInOE);
    qtyHead->addWidget(btnHideEditQtyGrpBtnInOE);
    qtyHead->addStretch(1);
    qtyHead->addWidget(cbPerSize);
    qtyPanel->addLayout(qtyHead, 0, 0);
    gbQtyGrpBtnInOE = new QGroupBox(pnlEditQtyGrpBtnInOE);
    gbQtyGrpBtnInOE->setObjectName(QStringLiteral("gbQtyGrpBtnInOE"));
    auto* qtyGrid = new QGridLayout(gbQtyGrpBtnInOE);
    qtyGrid->setVerticalSpacing(2);
    for (int i = 0; i < 10; ++i) {
        auto* e = new QLineEdit(gbQtyGrpBtnInOE);
        e->setObjectName(QStringLiteral("edtQtyBtn%1InOE").arg(i + 1));
        e->setMaximumWidth(64);
        // Ten edits in two rows of five: i = 7 goes to row 1, column 2. Object names and setting
        // keys count from 1, so that edit is edtQtyBtn8InOE and is stored under Btn8.
        qtyGrid->addWidget(e, i / 5, i % 5);
        edtQtyBtnInOE[i] = e;
        // Membership in this list is what makes eventFilter pass the edit's keys through
        // FilterQtyButtonKey.
        m_qtyKeyEdits << e;
        // The key filter sees typed characters only. Pasted text gets past it and is caught when
        // the focus leaves the edit.
        onExit(e, [this, e] { CheckEntryQtyButton(e); });
    }
    qtyPanel->addWidget(gbQtyGrpBtnInOE, 1, 0);
    connect(cbEditQtyGrpBtnInOE, &QCheckBox::clicked, this, [this] { cbEditQtyGrpBtnInOEClick(); });
    connect(btnShowEditQtyGrpBtnInOE, &QToolButton::clicked, this,
            [this] { ShowEntryQtyButtons(true); });
    connect(btnHideEditQtyGrpBtnInOE, &QToolButton::clicked, this,
            [this] { ShowEntryQtyButtons(false); });

    QGridLayout* splitPanel = panel(pnlSplitQtyByPerc, "pnlSplitQtyByPerc");
    cbSplitQtyByPerc =
        new QCheckBox(QStringLiteral("Edit Split Order Qty By Percentage"), pnlSplitQtyByPerc);
    cbSplitQtyByPerc->setObjectName(QStringLiteral("cbSplitQtyByPerc"));
    btnShowSplitQtyByPerc = arrowButton(pnlSplitQtyByPerc, "btnShowSplitQtyByPerc", Qt::DownArrow);
    btnHideSplitQtyByPerc = arrowButton(pnlSplitQtyByPerc, "btnHideSplitQtyByPerc", Qt::UpArrow);
    lblSplitQtyByPercWarning = new QLabel(pnlSplitQtyByPerc);
    lblSplitQtyByPercWarning->setObjectName(QStringLiteral("lblSplitQtyByPercWarning"));
    auto* splitHead = new QHBoxLayout;
    splitHead->addWidget(cbSplitQtyByPerc);
    splitHead->addWidget(btnShowSplitQtyByPerc);
    splitHead->addWidget(btnHideSplitQtyByPerc);
    splitHead->addStretch(1);
    splitPanel->addLayout(splitHead, 0, 0);
    splitPanel->addWidget(lblSplitQtyByPercWarning, 2, 0);
    gbSplitQtyByPerc = new QGroupBox(pnlSplitQtyByPerc);
    gbSplitQtyByPerc->setObjectName(QStringLiteral("gbSplitQtyByPerc"));
    auto* splitGrid = new QHBoxLayout(gbSplitQtyByPerc);
    for (int i = 0; i < 5; ++i) {
        auto* e = new QLineEdit(gbSplitQtyByPerc);
        e->setObjectName(QStringLiteral("edt%1SplitQtyByPerc").arg(i + 1));
        e->setMaximumWidth(56);
        splitGrid->addWidget(e);
        splitGrid->addWidget(new QLabel(QStringLiteral("%"), gbSplitQtyByPerc));
        edtSplitQtyByPerc[i] = e;
        // These edits get the key filter but no exit check. Their values are judged together, as a
        // sum, when the user unticks cbSplitQtyByPerc.
        m_qtyKeyEdits << e;
    }
    splitGrid->addStretch(1);
    splitPanel->addWidget(gbSplitQtyByPerc, 1, 0);
    connect(cbSplitQtyByPerc, &QCheckBox::clicked, this, [this] { cbEditSplitQtyByPercClick(); });
    connect(btnShowSplitQtyByPerc, &QToolButton::clicked, this,
            [this] { ShowSplitPercentages(true); });
    connect(btnHideSplitQtyByPerc, &QToolButton::clicked, this,
            [this] { ShowSplitPercentages(false); });

    QGridLayout* aoPanel = panel(pnlEditBuySellQty, "pnlEditBuySellQty");
    auto aoRow = [&](int r, QCheckBox*& check, const char* name, const char* caption,
                     QLineEdit*& value, const char* editName, const char* key) {
        check = new QCheckBox(QString::fromLatin1(caption), pnlEditBuySellQty);
        check->setObjectName(QString::fromLatin1(name));
        value = new QLineEdit(pnlEditBuySellQty);
        value->setObjectName(QString::fromLatin1(editName));
        value->setMaximumWidth(90);
        aoPanel->addWidget(check, r, 0);
        aoPanel->addWidget(value, r, 1, Qt::AlignLeft);
        m_qtyKeyEdits << value;
        QLineEdit* e = value;
        // The check keeps the key as a bare pointer, so callers have to pass a string literal or
        // something else that outlives the form.
        onExit(e, [this, e, key] { checkAOQty(e, key); });
        // clicked carries the new checked state, which goes straight into setEnabled. Loading sets
        // the box without this signal and so has to enable the edit itself.
        connect(check, &QCheckBox::clicked, value, &QWidget::setEnabled);
    };
    aoRow(0, cbEditBuyQty, "cbEditBuyQty", "Edit AO Buy Quantity", edtBuyQty, "edtBuyQty",
          "AOBuyQty");
    aoRow(1, cbEditSellQty, "cbEditSellQty", "Edit AO Sell Quantity", edtSellQty, "edtSellQty",
          "AOSellQty");
    aoPanel->setColumnStretch(2, 1);
    column->addWidget(gbOrderPreference);
    column->addStretch(1);

    // The split edits have no onExit call and would otherwise get no filter at all. For the others
    // this is a second installation, which Qt treats as a move, so the filter still runs once per
    // event.
    for (QObject* e : m_qtyKeyEdits)
        e->installEventFilter(this);
    for (QLineEdit* e : {editWarning, editMax, editStockWarning, editStockMax, editDistanceSpread})
        onExit(e, [this, e] {
            // The text is replaced before the focus returns, so leaving the edit again without
            // typing passes the check.
            if (!CheckIntegerText(e->text().trimmed())) {
                e->setText(QStringLiteral("0"));
                refocus(e);
            }
        });
    onExit(editStockWarnOrdAmt, [this] {
        if (!CheckFloatText(editStockWarnOrdAmt->text().trimmed())) {
            editStockWarnOrdAmt->setText(QStringLiteral("0"));
            refocus(editStockWarnOrdAmt);
        }
    });
    // Unlike the checks above, this one does not replace the text: the user gets the focus back
    // with the rejected price still there to correct.
    onExit(editPrice, [this] { checkDeviationPrice(); });
    onExit(eGTDDateAmoutLimit, [this] { checkGTDLimit(); });
    return scroll;
}

// --- load ---

void TKx2UserPreferenceFrm::LoadWarnings() {
    // The integer and number helpers use the same getters as SaveWarnings. What is shown here is
    // therefore what that method recognises as unchanged, including the 0 shown for a key the user
    // never set.
    TUserConfigMgr& config = store();
    auto integer = [&](QLineEdit* e, const char* key) {
        e->setText(QString::number(config.GetIntValue(kPreference, QString::fromLatin1(key))));
    };
    auto number = [&](QLineEdit* e, const char* key) {
        e->setText(generalNumber(config.GetFloatValue(kPreference, QString::fromLatin1(key))));
    };
    integer(editWarning, "WarningLotSize");
    integer(editMax, "MaxLotSize");
    number(editPrice, "WarningPrice");
    number(editStockPrice, "StockWarningPrice");
    integer(editStockWarning, "StockWarningLotSize");
    integer(editStockMax, "StockMaxLotSize");
    number(editStockWarnOrdAmt, "WarningStockOrdAmt");
    lbStockWarnOrdAmtState->setText(
        QStringLiteral("(* %1 equivalent amount)").arg(TCurrencyProcessor::BaseCurrency()));
}

// The order matters. The lists are filled before a stored code is selected in them, the boxes are
// set before the enabling is derived from them, and the entitlement for cbBBOPLType comes after
// that because it overrides the result.
void TKx2UserPreferenceFrm::LoadOrderEntriesPage() {
    TUserConfigMgr& config = store();
    LoadWarnings();
    for (QComboBox* list :
         {cmbShortCutFocusMode, cmbFocusMode, cmbSymbolNameLan, cmbFontSize, cmbWorkOrderQtyOut})
        preflists::FillCombo(list, valueList(list));
    auto code = [&](QComboBox* list, const char* key) {
        preflists::LoadCombo(list, valueList(list), pref(QString::fromLatin1(key)));
    };
    code(cmbShortCutFocusMode, "CopyPriceFocus");
    // This setting is read as an integer and turned into text, since LoadCombo looks the entry up
    // by a text code.
    preflists::LoadCombo(
        cmbFocusMode, valueList(cmbFocusMode),
        QString::number(config.GetIntValue(kPreference, QStringLiteral("OrderEntryFocus"))));
    ePriceSelect->setText(
        QString::number(config.GetIntValue(kPreference, QStringLiteral("PriceSelectLength"))));
    editDistanceSpread->setText(QString::number(
        config.GetIntValue(kPreference, QStringLiteral("SpreadBeweenStopAndLimit"))));
    code(cmbSymbolNameLan, "SymbolNameLanguage");
    code(cmbBBOPLType, "BBOPLType");
    code(cmbFontSize, "EntryFontSize");
    code(cmbWorkOrderQtyOut, "WorkOrderQtyOut");
    // A missing or non-numeric limit becomes 0, which here and in checkGTDLimit means that there
    // is no limit.
    m_gtdLimit = rt::StrToIntDef(
        config.GetStrValue(kClientApp, QStringLiteral("MaxGTDDatesLimit")).trimmed(), 0);
    // The broker's limit caps what the user kept from before it was set.
    const int gtd = config.GetIntValue(kPreference, QStringLiteral("GTDDateAmountLimit"));
    // With a limit of 90, a stored 120 shows as 90 and a stored 30 stays 30. With a limit of 0 the
    // stored 120 is shown as it is.
    eGTDDateAmoutLimit->setText(
        QString::number(m_gtdLimit != 0 && gtd >= m_gtdLimit ? m_gtdLimit : gtd));

    auto flag = [&](QCheckBox* box, const char* key) {
        box->setChecked(config.GetBooleanValue(kPreference, QString::fromLatin1(key)));
    };
    flag(cbPriceSmartCalOn, "PriceSmartCalOn");
    flag(cbThousandup, "QtyThousandPeriod");
    flag(cbBSnotSubmit, "BSShortcutNoSubmitClick");
    flag(cbnosubmit, "NOSUBMITCLICK");
    flag(cbDefaultAccount, "EnableDefaultAccount");
    flag(cbDefOrdFixPrice, "DefaultOrdFixPrice");
    flag(cbBulkCancelOnTop, "BulkCancelAlwaysOnTop");
    flag(cbPrcEditorContChg, "PrcEdtAutoInc");
    flag(cbQtyEditorContChg, "QtyEdtAutoInc");
    const bool clear = config.GetBooleanValue(kPreference, QStringLiteral("ClearOrd"));
    const bool enhance = config.GetBooleanValue(kPreference, QStringLiteral("EnhanceClear"));
    // Two settings drive two exclusive boxes. ClearOrd alone ticks the first, ClearOrd with
    // EnhanceClear ticks the second, and without ClearOrd both are empty whatever EnhanceClear
    // says.
    cbClearOrder->setChecked(clear && !enhance);
    cbEnhanceClearOrder->setChecked(clear && enhance);
    flag(cbShortCutFocus, "FocusAfterCopyPrcChecked");
    flag(cbSubmitFocus, "OrderEntryFocusChecked");
    flag(cbOrdEntryPriceSelAllBox, "OrdEntrySelectAll");
    flag(cbDistanceSpread, "OrdEntryWarnStopAndLimitSpread");
    flag(cbSymbolNamelang, "SymbolNameLanguageChecked");
    flag(cbGTDDateAmountLimit, "GTDDateAmountLimitChecked");
    flag(cbBBOPLType, "BBOPLTypeChecked");
    flag(cbFontSize, "EntryFontSizeChecked");
    flag(cbWorkOrderQtyOut, "WorkOrderQtyOutChecked");
    const bool working = entitled(QStringLiteral("ORDWorking"));
    cbWorkOrderQtyOut->setVisible(working);
    cmbWorkOrderQtyOut->setVisible(working);
    updateOrderEntriesEnabling();
    // Without the entitlement the box is unticked and disabled along with its list. The list stays
    // disabled when another box is clicked later, because updateOrderEntriesEnabling also asks
    // whether cbBBOPLType is enabled.
    if (!entitled(QStringLiteral("OEBullAndBearOrder"))) {
        cbBBOPLType->setChecked(false);
        cbBBOPLType->setEnabled(false);
        cmbBBOPLType->setEnabled(false);
    } else {
        cbBBOPLType->setEnabled(true);
    }
    LoadEntryQtyButtons();
    LoadSplitPercentages();
    LoadAOBuySellQty();
    flag(cbEnableMouseWheel, "EnableMouseWheel");
}

// Each list or edit can be used only while its box is ticked. The state is derived afresh for all
// the pairs on every call, so it may be called at any time and in any order with the clicks.
void TKx2UserPreferenceFrm::updateOrderEntriesEnabling() {
    cmbShortCutFocusMode->setEnabled(cbShortCutFocus->isChecked());
    cmbFocusMode->setEnabled(cbSubmitFocus->isChecked());
    ePriceSelect->setEnabled(cbOrdEntryPriceSelAllBox->isChecked());
    editDistanceSpread->setEnabled(cbDistanceSpread->isChecked());
    cmbSymbolNameLan->setEnabled(cbSymbolNamelang->isChecked());
    eGTDDateAmoutLimit->setEnabled(cbGTDDateAmountLimit->isChecked());
    cmbBBOPLType->setEnabled(cbBBOPLType->isEnabled() && cbBBOPLType->isChecked());
    cmbFontSize->setEnabled(cbFontSize->isChecked());
    cmbWorkOrderQtyOut->setEnabled(cbWorkOrderQtyOut->isChecked());
}

void TKx2UserPreferenceFrm::LoadEntryQtyButtons() {
    TUserConfigMgr& config = store();
    for (int i = 0; i < 10; ++i)
        edtQtyBtnInOE[i]->setText(
            config.GetStrValue(kOEButtons, QStringLiteral("Btn%1").arg(i + 1)));
    cbEditQtyGrpBtnInOE->setChecked(
        config.GetBooleanValue(kPreference, QStringLiteral("EditQtyGrpBtnInOEChecked")));
    // setChecked does not emit clicked, so the handler is called directly to bring the edits, the
    // group box and the arrows in line with the loaded state.
    cbEditQtyGrpBtnInOEClick();
    cbPerSize->setChecked(config.GetBooleanValue(kPreference, QStringLiteral("PerSizeChecked")));
}

void TKx2UserPreferenceFrm::LoadSplitPercentages() {
    // The panel is hidden first so that a user without the feature never sees it. m_splitShown
    // keeps the answer for SaveOrderEntriesPage, which must not write the empty edits of a panel
    // that was not loaded.
    pnlSplitQtyByPerc->setVisible(false);
    m_splitShown = ySwitch(QStringLiteral("EnableSplitOrder"));
    if (!m_splitShown)
        return;
    pnlSplitQtyByPerc->setVisible(true);
    lblSplitQtyByPercWarning->setText(QStringLiteral("*Untick the box for activate."));
    lblSplitQtyByPercWarning->setStyleSheet(QStringLiteral("color: red"));
    bool allEmpty = true;
    for (int i = 0; i < 5; ++i) {
        const QString value =
            store().GetStrValue(kSplitButtons, QStringLiteral("Btn%1").arg(i + 1));
        edtSplitQtyByPerc[i]->setText(value);
        allEmpty = allEmpty && value.trimmed().isEmpty();
    }
    // Nothing to split by yet: the user starts out editing.
    cbSplitQtyByPerc->setChecked(
        allEmpty ||
        store().GetBooleanValue(kPreference, QStringLiteral("EditSplitQtyByPercChecked")));
    // The state is applied here and not through cbEditSplitQtyByPercClick, which for an unticked
    // box checks the sum and could open a message box while the page is loading.
    const bool editing = cbSplitQtyByPerc->isChecked();
    gbSplitQtyByPerc->setEnabled(editing);
    lblSplitQtyByPercWarning->setVisible(editing);
    ShowSplitPercentages(editing);
}

void TKx2UserPreferenceFrm::LoadAOBuySellQty() {
    pnlEditBuySellQty->setVisible(false);
    // As with the split panel, the answer is kept so that saving leaves the stored quantities
    // alone when the panel was not offered.
    m_aoShown = ySwitch(QStringLiteral("EnableAOBuySellQty"));
    if (!m_aoShown)
        return;
    TUserConfigMgr& config = store();
    pnlEditBuySellQty->setVisible(true);
    cbEditBuyQty->setChecked(
        config.GetBooleanValue(kPreference, QStringLiteral("EditAOBuyQtyChecked")));
    cbEditSellQty->setChecked(
        config.GetBooleanValue(kPreference, QStringLiteral("EditAOSellQtyChecked")));
    // The edits follow their boxes through clicked, which setChecked does not emit, so the loaded
    // state has to be applied by hand.
    edtBuyQty->setEnabled(cbEditBuyQty->isChecked());
    edtSellQty->setEnabled(cbEditSellQty->isChecked());
    edtBuyQty->setText(config.GetStrValue(kAOQty, QStringLiteral("AOBuyQty")));
    edtSellQty->setText(config.GetStrValue(kAOQty, QStringLiteral("AOSellQty")));
}

// --- panels ---

void TKx2UserPreferenceFrm::cbEditQtyGrpBtnInOEClick() {
    // Ticking both unlocks and opens the ten edits; unticking locks and folds them. The arrows can
    // afterwards open the box again for reading, since ShowEntryQtyButtons changes visibility
    // only.
    const bool on = cbEditQtyGrpBtnInOE->isChecked();
    gbQtyGrpBtnInOE->setEnabled(on);
    for (QLineEdit* e : edtQtyBtnInOE)
        e->setEnabled(on);
    ShowEntryQtyButtons(on);
}

void TKx2UserPreferenceFrm::ShowEntryQtyButtons(bool expand) {
    gbQtyGrpBtnInOE->setVisible(expand);
    updateEntryQtyArrows();
}

void TKx2UserPreferenceFrm::updateEntryQtyArrows() {
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // page or the dialog is not on screen, as during loading, and the wrong arrow would be shown.
    const bool shown = !gbQtyGrpBtnInOE->isHidden();
    btnShowEditQtyGrpBtnInOE->setVisible(!shown);
    btnHideEditQtyGrpBtnInOE->setVisible(shown);
}

void TKx2UserPreferenceFrm::ShowSplitPercentages(bool expand) {
    gbSplitQtyByPerc->setVisible(expand);
    updateSplitArrows();
}

void TKx2UserPreferenceFrm::updateSplitArrows() {
    // Asks for the box's own hidden state for the same reason as updateEntryQtyArrows. Just one of
    // the two arrows is left showing.
    const bool shown = !gbSplitQtyByPerc->isHidden();
    btnShowSplitQtyByPerc->setVisible(!shown);
    btnHideSplitQtyByPerc->setVisible(shown);
}

// Ticked, the percentages are being edited; unticking activates them, but only when they
// make up the whole order.
void TKx2UserPreferenceFrm::cbEditSplitQtyByPercClick() {
    const bool editing = cbSplitQtyByPerc->isChecked();
    gbSplitQtyByPerc->setEnabled(editing);
    for (QLineEdit* e : edtSplitQtyByPerc)
        e->setEnabled(editing);
    if (editing) {
        lblSplitQtyByPercWarning->setVisible(true);
        ShowSplitPercentages(true);
        return;
    }
    // Text that is not an integer counts as 0, so 50, 30, 20 and two empty edits add up to 100 and
    // are accepted, while 50, 30 and 10 give 90 and are refused.
    int sum = 0;
    for (QLineEdit* e : edtSplitQtyByPerc)
        sum += rt::StrToIntDef(e->text(), 0);
    if (sum == 100) {
        lblSplitQtyByPercWarning->setVisible(false);
        ShowSplitPercentages(false);
        return;
    }
    KX2ShowMessage(QStringLiteral("The percentage is not equal to 100%, please check."));
    // Refusal puts the box back to editing. setChecked emits no clicked, so the handler is called
    // again by hand; it now finds the box ticked and returns from its first branch, which ends the
    // recursion after one step.
    cbSplitQtyByPerc->setChecked(true);
    cbEditSplitQtyByPercClick();
    // The refused percentages are dropped in favour of the stored ones, so the edits return to the
    // last saved set.
    for (int i = 0; i < 5; ++i)
        edtSplitQtyByPerc[i]->setText(
            store().GetStrValue(kSplitButtons, QStringLiteral("Btn%1").arg(i + 1)));
}

// The two clearing boxes exclude each other; unticking one never ticks the other.
void TKx2UserPreferenceFrm::cbClearOrderClick() {
    // If the enhanced box is ticked and the user ticks this one, the enhanced box is set to !true
    // and goes off. If it is not ticked there is nothing to exclude, and the guard keeps an untick
    // here from turning it on.
    if (cbEnhanceClearOrder->isChecked())
        cbEnhanceClearOrder->setChecked(!cbClearOrder->isChecked());
}

void TKx2UserPreferenceFrm::cbEnhanceClearOrderClick() {
    // The mirror of cbClearOrderClick: ticking the enhanced box clears the plain one, and an
    // untick finds the plain one already off.
    if (cbClearOrder->isChecked())
        cbClearOrder->setChecked(!cbEnhanceClearOrder->isChecked());
}

void TKx2UserPreferenceFrm::StyleStockPriceEdit() {
    editStockPrice->SetBorderColor(rt::TColor(0x00FBCEB6));
    editStockPrice->SetArrowColor(rt::TColor(0x0085614D));
    editStockPrice->SetButtonColor(rt::clWindow);
    EntrySettings::setBackground(editStockPrice, rt::clWindow);
    EntrySettings::setTextColour(editStockPrice, rt::clWindowText);
    // Schedules a repaint once all the colours are in place.
    editStockPrice->update();
}

void TKx2UserPreferenceFrm::btnMoreSettingClick() {
    auto* frame = new TKx2LotSizePriceWarningFr;
    // Set before the window opens, so a user who may only view the entries is never shown an
    // editable one.
    if (m_entriesViewOnly)
        frame->SetReadOnly(true);
    auto* host = new TFormChild(TFormChild::MainForm(), frame);
    // Each opening edits afresh: the editor goes with its window.
    host->SetSkipSingletonFlag(true);
    if (QWidget* main = TFormChild::MainForm())
        host->setWindowIcon(main->windowIcon());
    // Points at the editor only while its window is open. The frame goes with its host, so the
    // pointer has to be cleared once ShowDefault returns.
    m_lotSizeEditor = frame;
    // The modal window runs its own event loop, in which this form can be destroyed. After
    // ShowDefault the member may be touched only if the guard still holds.
    QPointer<TKx2UserPreferenceFrm> self(this);
    host->ShowDefault();  // centred on the main window, modal; the host frees itself
    if (self)
        m_lotSizeEditor = nullptr;
}

// --- save ---

void TKx2UserPreferenceFrm::SaveWarnings() {
    // Five of the edits and the spread are written only when changed, and one OnQtySizeUpdate
    // follows for all of them together. The order amount is stored on every call and does not
    // raise the event by itself.
    TUserConfigMgr& config = store();
    bool changed = false;
    // A key the user never set shows as 0: left so, it stays unwritten.
    auto onChange = [&](QLineEdit* e, const char* key, bool integer) {
        const QString name = QString::fromLatin1(key);
        const QString shown = integer ? QString::number(config.GetIntValue(kPreference, name))
                                      : generalNumber(config.GetFloatValue(kPreference, name));
        // The text is compared with the raw stored value and with the form LoadWarnings displays.
        // An unset key shows "0", and "0" is not written back; typing "5" differs from both and is
        // stored.
        if (e->text() == pref(name) || e->text() == shown)
            return;
        config.StoreIniValue(kPreference, name, e->text());
        changed = true;
    };
    onChange(editWarning, "WarningLotSize", true);
    onChange(editMax, "MaxLotSize", true);
    onChange(editPrice, "WarningPrice", false);
    onChange(editStockPrice, "StockWarningPrice", false);
    onChange(editStockWarning, "StockWarningLotSize", true);
    onChange(editStockMax, "StockMaxLotSize", true);
    config.StoreIniValue(kPreference, QStringLiteral("WarningStockOrdAmt"),
                         editStockWarnOrdAmt->text());
    if (changed)
        fire(OnQtySizeUpdate);
}

void TKx2UserPreferenceFrm::SaveOrderEntriesPage() {
    TUserConfigMgr& config = store();
    // Changes collected in marked lead to OnOrderEntryPref at the end. Those collected in unmarked
    // are stored too, but do not raise it; a new setting has to be given the one that suits it.
    bool marked = false, unmarked = false;
    saveShownFlag(cbPriceSmartCalOn, "PriceSmartCalOn", marked);
    // ClearOrd is true when either box is ticked, and EnhanceClear, saved next, tells which one.
    // The enhanced box alone therefore stores true and true, from which loading ticks the same box
    // again.
    const bool clear = cbClearOrder->isChecked() || cbEnhanceClearOrder->isChecked();
    if (clear != config.GetBooleanValue(kPreference, QStringLiteral("ClearOrd"))) {
        config.StoreIniValue(kPreference, QStringLiteral("ClearOrd"), clear);
        marked = true;
    }
    saveShownFlag(cbEnhanceClearOrder, "EnhanceClear", marked);
    saveShownFlag(cbThousandup, "QtyThousandPeriod", marked);
    saveShownFlag(cbBSnotSubmit, "BSShortcutNoSubmitClick", marked);
    saveShownFlag(cbnosubmit, "NOSUBMITCLICK", marked);
    saveShownFlag(cbDefaultAccount, "EnableDefaultAccount", marked);

    auto code = [](QComboBox* list) { return preflists::SaveCombo(list, valueList(list)); };
    auto wholeOrZero = [](QLineEdit* e) {
        // " 7 " is stored as "7" and "abc" as "0". This is the only check for ePriceSelect, which
        // has no exit check.
        return QString::number(rt::StrToIntDef(e->text().trimmed(), 0));
    };
    savePair(cbShortCutFocus, QStringLiteral("FocusAfterCopyPrcChecked"),
             QStringLiteral("CopyPriceFocus"), code(cmbShortCutFocusMode), QStringLiteral("Q"),
             marked);
    savePair(cbSubmitFocus, QStringLiteral("OrderEntryFocusChecked"),
             QStringLiteral("OrderEntryFocus"), code(cmbFocusMode), QStringLiteral("0"), marked);
    savePair(cbOrdEntryPriceSelAllBox, QStringLiteral("OrdEntrySelectAll"),
             QStringLiteral("PriceSelectLength"), wholeOrZero(ePriceSelect), QStringLiteral("0"),
             marked);
    savePair(cbDistanceSpread, QStringLiteral("OrdEntryWarnStopAndLimitSpread"),
             QStringLiteral("SpreadBeweenStopAndLimit"), wholeOrZero(editDistanceSpread),
             QStringLiteral("0"), marked);
    savePair(cbSymbolNamelang, QStringLiteral("SymbolNameLanguageChecked"),
             QStringLiteral("SymbolNameLanguage"), code(cmbSymbolNameLan), QStringLiteral("D"),
             marked);
    // A limit that is not a number keeps the stored one.
    int gtd = 0;
    // TryStrToInt also fills gtd for the branch below: a ticked box with "45" passes on 45. For an
    // unticked box the test stops before the conversion and gtd stays 0.
    if (cbGTDDateAmountLimit->isChecked() &&
        !rt::TryStrToInt(eGTDDateAmoutLimit->text().trimmed(), gtd))
        config.StoreIniValue(kPreference, QStringLiteral("GTDDateAmountLimitChecked"), true);
    else
        savePair(cbGTDDateAmountLimit, QStringLiteral("GTDDateAmountLimitChecked"),
                 QStringLiteral("GTDDateAmountLimit"), QString::number(gtd), QStringLiteral("30"),
                 marked);
    savePair(cbBBOPLType, QStringLiteral("BBOPLTypeChecked"), QStringLiteral("BBOPLType"),
             code(cmbBBOPLType), QStringLiteral("D"), marked, Qt::CaseSensitive);
    savePair(cbFontSize, QStringLiteral("EntryFontSizeChecked"), QStringLiteral("EntryFontSize"),
             code(cmbFontSize), QStringLiteral("M"), marked);
    savePair(cbWorkOrderQtyOut, QStringLiteral("WorkOrderQtyOutChecked"),
             QStringLiteral("WorkOrderQtyOut"), code(cmbWorkOrderQtyOut), QStringLiteral("1"),
             unmarked);
    saveShownFlag(cbDefOrdFixPrice, "DefaultOrdFixPrice", unmarked);
    saveShownFlag(cbBulkCancelOnTop, "BulkCancelAlwaysOnTop", marked);
    saveShownFlag(cbPrcEditorContChg, "PrcEdtAutoInc", marked);
    saveShownFlag(cbQtyEditorContChg, "QtyEdtAutoInc", marked);
    saveShownFlag(cbPerSize, "PerSizeChecked", marked);

    // The state of the panel is stored on every save and does not set marked, so opening or
    // folding it raises no event.
    config.StoreIniValue(kPreference, QStringLiteral("EditQtyGrpBtnInOEChecked"),
                         cbEditQtyGrpBtnInOE->isChecked());
    config.StoreIniValue(kPreference, QStringLiteral("ShowQtyGrpBtnBoxInOE"),
                         !gbQtyGrpBtnInOE->isHidden());
    auto caption = [&](const QString& section, QLineEdit* e, int i) {
        const QString key = QStringLiteral("Btn%1").arg(i + 1);
        // The trimmed text is what is compared and stored, so added blanks alone neither write the
        // key nor raise the event.
        const QString text = e->text().trimmed();
        if (text == config.GetStrValue(section, key))
            return;
        config.StoreIniValue(section, key, text);
        marked = true;
    };
    // The captions are written only while their box is ticked for editing.
    if (cbEditQtyGrpBtnInOE->isChecked())
        for (int i = 0; i < 10; ++i)
            caption(kOEButtons, edtQtyBtnInOE[i], i);
    // A panel the broker does not offer was never loaded: what is stored stays.
    if (m_splitShown) {
        for (int i = 0; i < 5; ++i)
            caption(kSplitButtons, edtSplitQtyByPerc[i], i);
        config.StoreIniValue(kPreference, QStringLiteral("EditSplitQtyByPercChecked"),
                             cbSplitQtyByPerc->isChecked());
        // isHidden is asked because the page may not be the one on screen when the dialog is
        // saved; isVisible would then record an open panel as folded.
        config.StoreIniValue(kPreference, QStringLiteral("ShowSplitQtyByPerc"),
                             !gbSplitQtyByPerc->isHidden());
    }
    if (m_aoShown) {
        auto quantity = [&](QCheckBox* box, const char* flag, QLineEdit* e, const char* key) {
            // The box is stored every time and without an event; only a changed quantity sets
            // marked.
            config.StoreIniValue(kPreference, QString::fromLatin1(flag), box->isChecked());
            const QString name = QString::fromLatin1(key);
            if (e->text().trimmed() == config.GetStrValue(kAOQty, name))
                return;
            config.StoreIniValue(kAOQty, name, e->text().trimmed());
            marked = true;
        };
        quantity(cbEditBuyQty, "EditAOBuyQtyChecked", edtBuyQty, "AOBuyQty");
        quantity(cbEditSellQty, "EditAOSellQtyChecked", edtSellQty, "AOSellQty");
    }
    saveShownFlag(cbEnableMouseWheel, "EnableMouseWheel", marked);
    // Raised once, after the last setting has been stored, so a listener that reads the settings
    // does not meet a half-saved page.
    if (marked)
        fire(OnOrderEntryPref);
}

// --- input rules ---

bool TKx2UserPreferenceFrm::CheckIntegerText(const QString& text) {
    // Only reports the error. The caller has to reset the text to 0 as the message says and return
    // the focus, as the exit checks in buildOrderEntriesPage do.
    int value = 0;
    if (rt::TryStrToInt(text, value))
        return true;
    KX2MessageDlg(QStringLiteral("Invalid Integer, Reset to 0!"), rt::mtWarning, rt::mbOK, 0);
    return false;
}

bool TKx2UserPreferenceFrm::CheckFloatText(const QString& text) {
    double value = 0;
    // The explicit test refuses an empty text whatever the conversion makes of it. As with
    // CheckIntegerText, resetting the edit is left to the caller.
    if (rt::TryStrToFloat(text, value) && !text.isEmpty())
        return true;
    KX2MessageDlg(QStringLiteral("Invalid Float, Reset to 0!"), rt::mtWarning, rt::mbOK, 0);
    return false;
}

void TKx2UserPreferenceFrm::checkDeviationPrice() {
    // The untrimmed text is kept for the message, so the user sees exactly what was entered, while
    // the trimmed copy is the one converted. 0 is accepted; a negative price gets its own message.
    const QString typed = editPrice->text();
    double value = 0;
    const QString text = typed.trimmed();
    if (text.isEmpty() || !rt::TryStrToFloat(text, value)) {
        KX2MessageDlg(rt::moduleText(QStringLiteral("Invalid checking price %1!")).arg(typed),
                      rt::mtWarning, rt::mbOK, 0);
        refocus(editPrice);
    } else if (value < 0) {
        KX2MessageDlg(QStringLiteral("Deviation price should not be negative!"), rt::mtWarning,
                      rt::mbOK, 0);
        refocus(editPrice);
    }
}

void TKx2UserPreferenceFrm::checkGTDLimit() {
    int value = 0;
    if (!rt::TryStrToInt(eGTDDateAmoutLimit->text().trimmed(), value)) {
        KX2MessageDlg(QStringLiteral("Input value should be integer"), rt::mtWarning, rt::mbOK, 0);
        refocus(eGTDDateAmoutLimit);
    } else if (m_gtdLimit != 0 && value > m_gtdLimit) {
        KX2MessageDlg(
            rt::moduleText(
                QStringLiteral("Input value out of max date limit [%1], set max as value"))
                .arg(m_gtdLimit),
            rt::mtWarning, rt::mbOK, 0);
        eGTDDateAmoutLimit->setText(QString::number(m_gtdLimit));
        refocus(eGTDDateAmoutLimit);
    }
}

void TKx2UserPreferenceFrm::CheckPrecisionEdit(QLineEdit* edit) {
    int value = 0;
    // "9" passes and "10" is reported and gets the focus back with its text unchanged. Text that
    // does not convert is not judged here.
    if (rt::TryStrToInt(edit->text(), value) && value > 9) {
        KX2MessageDlg(QStringLiteral("The Precision cannot more than 9!"), rt::mtWarning, rt::mbOK,
                      0);
        refocus(edit);
    }
}

void TKx2UserPreferenceFrm::checkAutoLockInterval() {
    const QString typed = eAutoLockInterval->text();
    int value = 0;
    // The conversion is tested first, so that text such as "abc" is reported as not an integer and
    // 0 or -5 as not positive. In both cases the text stays for the user to correct.
    if (!rt::TryStrToInt(typed, value)) {
        KX2MessageDlg(
            rt::moduleText(QStringLiteral("Invalid lock interval [%1], should be integer!"))
                .arg(typed),
            rt::mtError, rt::mbOK, 0);
        refocus(eAutoLockInterval);
    } else if (value <= 0) {
        KX2MessageDlg(rt::moduleText(
                          QStringLiteral("Invalid lock interval [%1], should be positive integer!"))
                          .arg(typed),
                      rt::mtError, rt::mbOK, 0);
        refocus(eAutoLockInterval);
    }
}

void TKx2UserPreferenceFrm::checkInsufficientMargin() {
    double value = 0;
    const QString text = edtInsufficientMargin->text().trimmed();
    // Zero and fractions are accepted; empty, negative or non-numeric text falls through to the
    // reset.
    if (!text.isEmpty() && rt::TryStrToFloat(text, value) && value >= 0)
        return;
    edtInsufficientMargin->clear();
    KX2MessageDlg(QStringLiteral("Invalid Value, Reset to 1.2!"), rt::mtWarning, rt::mbOK, 0);
    edtInsufficientMargin->setText(QStringLiteral("1.2"));
    // The replacement is left unselected, unlike in the other checks, so typing adds to "1.2" and
    // does not overwrite it.
    refocus(edtInsufficientMargin, false);
}

void TKx2UserPreferenceFrm::CheckEntryQtyButton(QLineEdit* edit) {
    QString text = edit->text().trimmed();
    // An empty edit is valid and means a button without a quantity.
    if (text.isEmpty())
        return;
    // One trailing letter is taken off before the conversion: "5K" is tested as "5" and passes,
    // while "5KK" is tested as "5K", fails and is cleared. Only the local copy is shortened; the
    // edit keeps its letter.
    if (isQtyLetter(text.back()))
        text.chop(1);
    int value = 0;
    if (rt::TryStrToInt(text, value))
        return;
    edit->clear();
    KX2MessageDlg(QStringLiteral("Input value should be integer"), rt::mtWarning, rt::mbOK, 0);
}

void TKx2UserPreferenceFrm::checkAOQty(QLineEdit* edit, const char* key) {
    int value = 0;
    if (rt::TryStrToInt(edit->text(), value))
        return;
    KX2ShowMessage(QStringLiteral("Invalid quantity."));
    // The last stored quantity comes back instead of a 0, and the focus is not returned since the
    // edit now holds its old value.
    edit->setText(store().GetStrValue(kAOQty, QString::fromLatin1(key)));
}

bool TKx2UserPreferenceFrm::FilterQtyButtonKey(QLineEdit* edit, QChar key, QChar& accepted) {
    // The result says whether the key may be typed, and accepted is the character to enter, which
    // can differ from the key. QChar(8) is backspace.
    accepted = key;
    if (key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return true;
    if (!isQtyLetter(key))
        return false;
    // A letter only multiplies digits, and only once.
    const QString text = edit->text().trimmed();
    // After "10", a "k" is allowed and becomes "K"; after "10K", an "m" is refused. The test looks
    // at the end of the text and not at the cursor.
    if (text.isEmpty() || isQtyLetter(text.back()))
        return false;
    accepted = key.toUpper();
    return true;
}

void TKx2UserPreferenceFrm::onExit(QLineEdit* edit, std::function<void()> check) {
    // An edit has one check, so a second call for the same edit replaces the first. The filter
    // installed with it is what brings the focus event to EditExit.
    m_exitChecks.insert(edit, std::move(check));
    edit->installEventFilter(this);
}

void TKx2UserPreferenceFrm::EditExit(QLineEdit* edit) {
    // An edit without a registered check is simply left, as happens with the split percentages.
    const auto it = m_exitChecks.constFind(edit);
    if (it != m_exitChecks.constEnd())
        (*it)();
}

void TKx2UserPreferenceFrm::refocus(QLineEdit* edit, bool selectAll) {
    // An edit on a page that is not showing, or one that has been disabled, is left alone: Qt
    // would remember the request and move the focus there when the edit appears.
    if (!edit->isVisible() || !edit->isEnabled() || edit->focusPolicy() == Qt::NoFocus)
        return;
    edit->setFocus();
    // The edit's own focus-out handling, which runs after the check, drops a selection: the
    // text is selected once it is done.
    if (selectAll)
        QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
}

// Handles two events for the edits it is installed on: leaving one runs its check, and a key press
// is filtered before the edit sees it. Returning true swallows the event; a focus change is never
// swallowed, because the edit still has to process it.
bool TKx2UserPreferenceFrm::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusOut) {
        // A message box or a menu taking the focus is not the user leaving the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            EditExit(edit);
    } else if (edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Enter runs the check in place and is swallowed, so it does not travel on to the parent
        // widgets. For other keys the returned value is the verdict itself: true drops a letter,
        // false lets "." and digits through. Backspace is not a printable character and passes by
        // this test.
        if (edit == edtInsufficientMargin) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                checkInsufficientMargin();
                return true;
            }
            // Backspace, "." and digits only.
            if (text.size() == 1 && text[0].isPrint())
                return !(text[0] == QLatin1Char('.') ||
                         (text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')));
        } else if (m_qtyKeyEdits.contains(edit) && text.size() == 1 && text[0].isPrint()) {
            // Control characters are not printable and do not get here, so shortcuts and the
            // editing keys keep working in these edits.
            QChar accepted;
            if (!FilterQtyButtonKey(edit, text[0], accepted))
                return true;
            // A lower-case letter is replaced by its capital: insert puts "K" at the cursor, over
            // any selection, and the original key is swallowed so that "k" is not entered as well.
            if (accepted != text[0]) {
                edit->insert(QString(accepted));
                return true;
            }
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}
