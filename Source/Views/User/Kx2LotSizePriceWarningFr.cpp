/*
 * Edits price and lot-size rules in a list in memory, with a grid that mirrors it one row lower
 * because of the header. Loading parses the stored text into that list, Add/Change and Delete
 * alter it and redraw the grid, and only SaveRules, run by Confirm, writes it back. A rule is
 * identified by its product followed by its type code. The product groups on offer come from one
 * list per exchange; a list may complete later, through a callback that the destructor withdraws.
 */
#include "Kx2LotSizePriceWarningFr.h"

#include "Kx2ApplicationProfile.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString kLotRulesSection = QStringLiteral("Preference");
const QString kRulesKey = QStringLiteral("LotSizePrice_Warning");
const char* const kLotRuleColumns[] = {"Product", "Type", "Action", "Dev Rate(%)", "Absolute",
                                "Max Lots"};
// Bounds the loops over the captions above and over the cells array in refreshGrid, so all three
// have to change together.
constexpr int kLotRuleColumnCount = 6;
// Names this class's callbacks on a list. Adding and deleting must pass the same key and the same
// object for the removal to find its entry.
const QByteArray kGroupsComplete = "TKx2LotSizePriceWarningFr.GroupsComplete";

QLineEdit* numberEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

}  // namespace

TKx2LotSizePriceWarningFr::TKx2LotSizePriceWarningFr(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2LotSizePriceWarningFr"));
    resize(546, 372);
    auto* root = new QVBoxLayout(this);
    gbTop = new QGroupBox(this);
    auto* top = new QGridLayout(gbTop);
    // Each logical row takes two grid rows, the caption above its control: row 1 puts its caption
    // on grid row 2 and its edit on grid row 3.
    const auto labelled = [&](int col, int row, const char* caption, QWidget* control) {
        top->addWidget(new QLabel(QString::fromLatin1(caption), gbTop), row * 2, col);
        top->addWidget(control, row * 2 + 1, col);
    };
    cmbExch = new QComboBox(gbTop);
    cmbExch->setObjectName(QStringLiteral("cmbExch"));
    cmbProductGroup = new QComboBox(gbTop);
    cmbProductGroup->setObjectName(QStringLiteral("cmbProductGroup"));
    // Lets the user type a group that no list offers. btnAddChangeClick and gGridSelectCell both
    // rely on the combo being editable.
    cmbProductGroup->setEditable(true);
    cmbProductType = new QComboBox(gbTop);
    cmbProductType->setObjectName(QStringLiteral("cmbProductType"));
    cmbAction = new QComboBox(gbTop);
    cmbAction->setObjectName(QStringLiteral("cmbAction"));
    eDevRate = numberEdit("eDevRate", gbTop);
    eAbsolute = numberEdit("eAbsolute", gbTop);
    eMaxLots = numberEdit("eMaxLots", gbTop);
    labelled(0, 0, "Exchange", cmbExch);
    labelled(1, 0, "Product Group", cmbProductGroup);
    labelled(2, 0, "Product Type", cmbProductType);
    labelled(3, 0, "Action", cmbAction);
    labelled(0, 1, "Dev Rate(%)", eDevRate);
    labelled(1, 1, "Absolute", eAbsolute);
    labelled(2, 1, "Max Lots", eMaxLots);
    btnAddChange = new QPushButton(QStringLiteral("Add/Change"), gbTop);
    btnAddChange->setObjectName(QStringLiteral("btnAddChange"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), gbTop);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto* addDelete = new QHBoxLayout;
    addDelete->addWidget(btnAddChange);
    addDelete->addWidget(btnDelete);
    // Grid row 3 is where the controls of logical row 1 sit, so the buttons line up with the three
    // edits.
    top->addLayout(addDelete, 3, 3);
    root->addWidget(gbTop);

    pnlGrid = new QWidget(this);
    auto* gridBox = new QVBoxLayout(pnlGrid);
    gridBox->setContentsMargins(0, 0, 0, 0);
    gGrid = new rt::TStringGrid(pnlGrid);
    gGrid->setObjectName(QStringLiteral("gGrid"));
    gGrid->setColCount(kLotRuleColumnCount);
    gGrid->setRowCount(2);
    gGrid->setFixedCols(0);
    gGrid->setFixedRows(1);
    gGrid->setDefaultRowHeight(21);
    gGrid->setMultiSelect(true);
    gGrid->setColSizing(true);
    for (int c = 0; c < kLotRuleColumnCount; ++c)
        gGrid->setCells(c, 0, QString::fromLatin1(kLotRuleColumns[c]));
    gridBox->addWidget(gGrid);
    root->addWidget(pnlGrid, 1);

    auto* bottom = new QHBoxLayout;
    btnConfirm = new QPushButton(QStringLiteral("Confirm"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addStretch();
    bottom->addWidget(btnConfirm);
    bottom->addWidget(btnCancel);
    bottom->addStretch();
    root->addLayout(bottom);

    // These texts pass through LotSizePriceTypeCode for the key and the stored text, and
    // gGridSelectCell looks them up by exact match, so a caption changed here must still agree
    // with both conversions.
    cmbProductType->addItems({QStringLiteral("Futures"), QStringLiteral("Options"),
                              QStringLiteral("For all")});
    // The action is not part of the stored rule; LoadRules fills in this same text for each one.
    cmbAction->addItem(QStringLiteral("Warning"));

    connect(btnAddChange, &QPushButton::clicked, this, [this] { btnAddChangeClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(cmbExch, &QComboBox::currentIndexChanged, this, [this] { cmbExchChange(); });
    gGrid->OnSelectCell = [this](int, int row, bool&) { gGridSelectCell(row); };
    for (QLineEdit* edit : {eDevRate, eAbsolute, eMaxLots})
        edit->installEventFilter(this);

    // Selected rows in the scheme's own colours.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The value read here is itself the name of the section with the colours. Without one the grid
    // keeps its own selection colours.
    const QString scheme = store.GetStrValue(kLotRulesSection, QStringLiteral("Color"));
    if (!scheme.isEmpty())
        gGrid->setSelectedCellColors(store.GetIntValue(scheme, QStringLiteral("coSelectedBground")),
                                     store.GetIntValue(scheme, QStringLiteral("DataColor")));
    // These two calls come last because they write to the combos and the grid created above.
    fillExchanges();
    LoadRules();
}

TKx2LotSizePriceWarningFr::~TKx2LotSizePriceWarningFr() {
    // The waiting callbacks capture this object, so they are withdrawn before it goes; a list that
    // completed later would otherwise call into a destroyed frame. The lists themselves are not
    // deleted here.
    for (TsubList* list : m_pending)
        list->DeleteOnComplete(kGroupsComplete, this);
}

void TKx2LotSizePriceWarningFr::fillExchanges() {
    // The application profile decides first; the user's own exchange list is used just when the
    // profile gives none.
    QStringList exchanges = rt::splitCommaText(
        TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                       QStringLiteral("exchangeList")));
    if (exchanges.isEmpty()) {
        if (const rt::TStringList* list = TUserConfigMgr::GetInstance().ExchangeList)
            exchanges = list->toStringList();
    }
    TsubMgr* manager = TsubMgr::last();
    for (const QString& exchange : exchanges) {
        // Without a manager the exchanges still go into the combo, but no product groups are
        // fetched.
        if (!manager)
            break;
        TsubList* list = manager->listOf(exchange, true);
        if (!list)
            continue;
        // A list in state 1 is read at once. At this point the combo is still empty, so its groups
        // are merely stored, and the closing cmbExchChange call shows them.
        if (list->state == 1) {
            groupListComplete(list, exchange);
        } else {
            // Recorded before the callback is registered, so that the destructor and the callback
            // both find the list here.
            m_pending << list;
            list->AddOnComplete(kGroupsComplete, this, [this, list, exchange](void*) {
                list->DeleteOnComplete(kGroupsComplete, this);
                m_pending.removeAll(list);
                groupListComplete(list, exchange);
            });
        }
    }
    // Filling the combo would fire the change signal; it is held back so that the groups load
    // once, through the explicit call below.
    const QSignalBlocker block(cmbExch);
    cmbExch->addItems(exchanges);
    cmbExch->setCurrentIndex(exchanges.isEmpty() ? -1 : 0);
    cmbExchChange();
}

void TKx2LotSizePriceWarningFr::groupListComplete(TsubList* list, const QString& exchange) {
    QStringList groups;
    // Trims the names and drops blanks and repeats while keeping the order: " A ", "A", "" and "B"
    // leave "A" and "B".
    for (const QString& group : list->toStringList())
        if (!group.trimmed().isEmpty() && !groups.contains(group.trimmed()))
            groups << group.trimmed();
    m_groups.insert(exchange, groups);
    // A group listed under two exchanges points to the one whose list was handled last.
    for (const QString& group : groups)
        m_groupExchange.insert(group, exchange);
    // Refills the group combo just for the exchange on display, since a refill resets the user's
    // choice. Groups of other exchanges wait in m_groups until one is picked.
    if (cmbExch->currentText() == exchange)
        loadGroups(exchange);
}

void TKx2LotSizePriceWarningFr::loadGroups(const QString& exchange) {
    cmbProductGroup->clear();
    // An exchange whose list has not completed has no entry and gives an empty list, so the combo
    // stays blank until groupListComplete fills it.
    cmbProductGroup->addItems(m_groups.value(exchange));
    cmbProductGroup->setCurrentIndex(cmbProductGroup->count() > 0 ? 0 : -1);
}

void TKx2LotSizePriceWarningFr::cmbExchChange() {
    loadGroups(cmbExch->currentText());
}

int TKx2LotSizePriceWarningFr::indexOfKey(const QString& key) const {
    for (int i = 0; i < m_rules.size(); ++i)
        if (m_rules[i].Product + LotSizePriceTypeCode(m_rules[i].Type) == key)
            return i;
    return -1;
}

void TKx2LotSizePriceWarningFr::LoadRules() {
    m_rules.clear();
    const QString text = TUserConfigMgr::GetInstance().GetStrValue(kLotRulesSection, kRulesKey);
    for (const TLotSizePriceRule& rule : ParseLotSizePriceRules(text)) {
        // All five fields come back, so a later Confirm writes each rule as it was.
        const int at = indexOfKey(rule.Key());
        TMonitorItem item{rule.Product, LotSizePriceTypeText(rule.TypeCode),
                          QStringLiteral("Warning"), rule.DevRate, rule.Absolute, rule.MaxLots};
        // A repeated key overwrites the earlier rule in its place: A, B and a second A load as the
        // second A, then B.
        if (at >= 0)
            m_rules[at] = item;
        else
            m_rules << item;
    }
    refreshGrid();
}

void TKx2LotSizePriceWarningFr::SaveRules() {
    TLotSizePriceRules rules;
    for (const TMonitorItem& item : m_rules)
        rules << TLotSizePriceRule{item.Product, LotSizePriceTypeCode(item.Type), item.DevRate,
                                   item.Absolute, item.MaxLots};
    const QString text = LotSizePriceRulesText(rules);
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // Compares the finished text with the stored one, so confirming without a change writes
    // nothing.
    if (text != store.GetStrValue(kLotRulesSection, kRulesKey))
        store.StoreIniValue(kLotRulesSection, kRulesKey, text);
}

void TKx2LotSizePriceWarningFr::refreshGrid() {
    // The selection is held as row numbers, which may stand for other rules once the list has
    // changed.
    gGrid->clearSelection();
    // Keeps one data row under the header even with no rules: 0 and 1 rules both give 2 rows, 5
    // rules give 6.
    gGrid->setRowCount(std::max<int>(2, m_rules.size() + 1));
    // Wipes the old text first, because the row kept for an empty list is not written by the loop
    // below.
    for (int r = 1; r < gGrid->RowCount(); ++r)
        gGrid->clearRow(r);
    for (int i = 0; i < m_rules.size(); ++i) {
        const TMonitorItem& item = m_rules[i];
        const QString cells[] = {item.Product, item.Type,     item.Action,
                                 item.DevRate, item.Absolute, item.MaxLots};
        for (int c = 0; c < kLotRuleColumnCount; ++c)
            gGrid->setCells(c, i + 1, cells[c]);
    }
}

void TKx2LotSizePriceWarningFr::btnAddChangeClick() {
    const struct {
        QComboBox* combo;
        const char* message;
    } required[] = {{cmbProductGroup, "Product group cannot be null!"},
                    {cmbProductType, "Product type cannot be null!"},
                    {cmbAction, "Action cannot be null!"}};
    // Stops at the first blank combo, so the user gets one message and the focus lands on the
    // field it speaks of.
    for (const auto& r : required) {
        if (r.combo->currentText().trimmed().isEmpty()) {
            rt::MessageDlg(QString::fromLatin1(r.message), rt::mtWarning, rt::mbOK);
            r.combo->setFocus();
            // Only an editable combo has a line edit; for the others the pointer is null.
            if (r.combo->lineEdit())
                r.combo->lineEdit()->selectAll();
            return;
        }
    }
    // The checks stop at the first refused field, so there is one message at a time. They run
    // again here because a field can be refused on leaving it and still hold its text.
    if (!eDevRateExit() || !eAbsoluteExit() || !eMaxLotsExit())
        return;
    // Blanks, commas, semicolons and quotes would split the stored text differently.
    const auto clean = [](QString text) {
        text = text.trimmed();
        // Also removes blanks inside the name: "A B;1" becomes "AB1".
        text.remove(QRegularExpression(QStringLiteral("[\\s,;\"]")));
        return text;
    };
    TMonitorItem item{clean(cmbProductGroup->currentText()), cmbProductType->currentText().trimmed(),
                      cmbAction->currentText().trimmed(), eDevRate->text().trimmed(),
                      eAbsolute->text().trimmed(), eMaxLots->text().trimmed()};
    // Looks up the cleaned name, the form in which the rule is kept. A known product and type is
    // overwritten in place; changing either of them for a selected rule adds a second rule and
    // leaves the first.
    const int at = indexOfKey(item.Product + LotSizePriceTypeCode(item.Type));
    if (at >= 0)
        m_rules[at] = item;
    else
        m_rules << item;
    refreshGrid();
}

void TKx2LotSizePriceWarningFr::btnDeleteClick() {
    QList<int> rows = gGrid->Selection();
    // With no marked rows the current row is taken, unless it is the header.
    if (rows.isEmpty() && gGrid->Row() > 0)
        rows << gGrid->Row();
    // Keys are collected before anything is removed, since each removal shifts the later
    // positions. With A, B and C and rows 1 and 2 marked, removing by index would take A and then
    // C; by key it takes A and B.
    QStringList keys;
    for (int row : rows)
        if (row > 0)
            keys << gGrid->Cells(0, row) + LotSizePriceTypeCode(gGrid->Cells(1, row));
    for (const QString& key : keys)
        if (const int at = indexOfKey(key); at >= 0)
            m_rules.removeAt(at);
    refreshGrid();
}

void TKx2LotSizePriceWarningFr::btnConfirmClick() {
    SaveRules();
    Close();
}

void TKx2LotSizePriceWarningFr::btnCancelClick() {
    Close();
}

void TKx2LotSizePriceWarningFr::gGridSelectCell(int row) {
    // Row 0 is the header, and the blank row of an empty list lies beyond the last rule; neither
    // has anything to show.
    if (row < 1 || row > m_rules.size())
        return;
    const TMonitorItem& item = m_rules[row - 1];
    const QString exchange = m_groupExchange.value(item.Product);
    // The exchange is unknown for a group that was typed by hand or whose list is still pending;
    // the exchange combo then stays as it is.
    if (const int at = cmbExch->findText(exchange); !exchange.isEmpty() && at >= 0) {
        // Without the block a changed index would load the groups here and again in the next call.
        // That call has to come before the product is selected, because loading resets the group
        // combo.
        const QSignalBlocker block(cmbExch);
        cmbExch->setCurrentIndex(at);
        loadGroups(exchange);
    }
    if (const int at = cmbProductGroup->findText(item.Product); at >= 0)
        cmbProductGroup->setCurrentIndex(at);
    else
        cmbProductGroup->setEditText(item.Product);
    if (const int at = cmbProductType->findText(item.Type); at >= 0)
        cmbProductType->setCurrentIndex(at);
    if (const int at = cmbAction->findText(item.Action); at >= 0)
        cmbAction->setCurrentIndex(at);
    eDevRate->setText(item.DevRate);
    eAbsolute->setText(item.Absolute);
    eMaxLots->setText(item.MaxLots);
}

bool TKx2LotSizePriceWarningFr::checkNumber(QLineEdit* edit, bool integer,
                                            const QString& invalid, const QString& negative) {
    const QString text = edit->text().trimmed();
    // A blank field passes and is kept as blank text in the rule.
    if (text.isEmpty())
        return true;
    double value = 0;
    int whole = 0;
    const bool ok = integer ? rt::TryStrToInt(text, whole) : rt::TryStrToFloat(text, value);
    // Copies the whole number over so that one sign test serves both kinds: "-1" gets the negative
    // message, "abc" the invalid one, and "0" passes.
    if (integer)
        value = whole;
    if (!ok || value < 0) {
        rt::MessageDlg(ok ? negative : invalid, rt::mtWarning, rt::mbOK);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

bool TKx2LotSizePriceWarningFr::eDevRateExit() {
    return checkNumber(eDevRate, false, QStringLiteral("Invalid deviation rate!"),
                       QStringLiteral("Deviation rate should not be negative!"));
}

bool TKx2LotSizePriceWarningFr::eAbsoluteExit() {
    return checkNumber(eAbsolute, false, QStringLiteral("Invalid absolute value!"),
                       QStringLiteral("Deviation price should not be negative!"));
}

bool TKx2LotSizePriceWarningFr::eMaxLotsExit() {
    return checkNumber(eMaxLots, true, QStringLiteral("Invalid max lot size!"),
                       QStringLiteral("Max lot size should not be negative!"));
}

bool TKx2LotSizePriceWarningFr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == eDevRate)
            eDevRateExit();
        else if (watched == eAbsolute)
            eAbsoluteExit();
        else if (watched == eMaxLots)
            eMaxLotsExit();
    }
    // The event is passed on even after a refused value, so the edit still handles its own loss of
    // focus.
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2LotSizePriceWarningFr::SetReadOnly(bool readOnly) {
    // Confirm and Cancel sit outside both panels, so they stay usable in read-only mode.
    gbTop->setEnabled(!readOnly);
    pnlGrid->setEnabled(!readOnly);
}

void TKx2LotSizePriceWarningFr::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    // Equal columns across the grid's client width.
    const int client = gGrid->width();
    for (int c = 0; c < kLotRuleColumnCount; ++c)
        gGrid->setColWidths(c, std::max(20, client / kLotRuleColumnCount - 1));
}
