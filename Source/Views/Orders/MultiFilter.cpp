/*
 * Edits the conditions of a TFilterControl in a dialog. SetFilterControl stores the control and
 * has FormShow spread its "name=value" conditions over the fields; BuildMultiFilter gathers the
 * fields again and writes them back as one comma text, with commas inside a value carried as '~'.
 * Apply, Clear and the Enter key pass through BuildMultiFilter and then close the dialog, which
 * drops the filter pointer, so SetFilterControl has to be called again before the next use. An
 * event filter on the fields handles Enter and the focus colours.
 */
#include "MultiFilter.h"

#include "DialogPlacement.h"
#include "AcctEdit.h"
#include "AccountModel.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "FilterControl.h"
#include "Kx2ApplicationProfile.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "zubsymbolmap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

using Fennick::TColorCombobox;
using Fennick::TColorEdit;
using Fennick::TeButton;

namespace {

// The account field of a filter takes any text the filter reads (a list of accounts, an
// account the session has not loaded): leaving it checks nothing, unlike a ticket's.
class TFilterAccountEdit : public TAccountEdit {
public:
    using TAccountEdit::TAccountEdit;

protected:
    // Calls QLineEdit directly, so everything TAccountEdit would do on losing focus is skipped,
    // not just its check.
    void focusOutEvent(QFocusEvent* event) override { QLineEdit::focusOutEvent(event); }
};

QString schemeName(const char* section, const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QString::fromLatin1(section),
                                                     QString::fromLatin1(key));
}

// The entry background of the scheme named by CLIENT APP "color"; nothing without a scheme.
bool entryColour(bool active, rt::TColor& colour) {
    // The scheme name only decides whether a colour is given at all; the colour itself comes from
    // EntrySettings. On false the caller's variable is left as it was, so the result must be
    // tested before using it.
    QString scheme = schemeName("CLIENT APP", "color");
    if (scheme.isEmpty())
        scheme = schemeName("Preference", "Color");
    if (scheme.isEmpty())
        return false;
    colour = EntrySettings::entryColour(active);
    return true;
}

// The two Fennick controls have a colour setter of their own; other widgets go through
// EntrySettings.
void setFieldBackground(QWidget* field, rt::TColor colour) {
    if (auto* combo = qobject_cast<TColorCombobox*>(field))
        combo->SetColor(colour);
    else if (auto* edit = qobject_cast<TColorEdit*>(field))
        edit->SetColor(colour);
    else
        EntrySettings::setBackground(field, colour);
}

}  // namespace

TMultiFilterFrm::TMultiFilterFrm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("MultiFilterFrm"));
    setWindowTitle(rt::moduleText(QStringLiteral("Multi Filter")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(733, 65);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    outer->addWidget(Panel2);
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);

    // Puts a caption above its field in one grid column and appends the field to m_fields. The
    // order of the calls therefore sets the tab order, and only fields placed here are served by
    // eventFilter.
    auto place = [&](int col, const QString& label, const char* labelName, QWidget* field,
                     const char* name) {
        auto* caption = new QLabel(label, Panel2);
        caption->setObjectName(QString::fromLatin1(labelName));
        grid->addWidget(caption, 0, col);
        field->setObjectName(QString::fromLatin1(name));
        grid->addWidget(field, 1, col);
        m_fields.append(field);
        return caption;
    };
    auto combo = [&](const QStringList& items) {
        auto* c = new TColorCombobox(Panel2);
        c->setEditable(false);  // a drop-down list without free text
        c->addItems(items);
        return c;
    };

    cmbResult = combo({QStringLiteral("="), QStringLiteral("<>")});
    lResult = place(0, rt::moduleText(QStringLiteral("Result")), "lResult", cmbResult, "cmbResult");
    edAccount = new TFilterAccountEdit(Panel2);
    place(1, rt::moduleText(QStringLiteral("Account")), "lAccount", edAccount, "edAccount");
    edSymbol = new TSymbolHistoryEdit(Panel2);
    place(2, rt::moduleText(QStringLiteral("Symbol")), "lSymbol", edSymbol, "edSymbol");
    edUser = new TColorEdit(Panel2);
    place(3, rt::moduleText(QStringLiteral("User")), "lUser", edUser, "edUser");
    // The positions are data: BuildMultiFilter stores the index as ROrder_Side, 0 for Buy and 1
    // for Sell, and treats 2 as no condition. Changing the order would change the meaning of
    // stored filters.
    cbBuySell = combo({rt::moduleText(QStringLiteral("Buy")), rt::moduleText(QStringLiteral("Sell")), rt::moduleText(QStringLiteral("N/A"))});
    place(4, rt::moduleText(QStringLiteral("B / S")) + u' ', "lBuySell", cbBuySell, "cbBuySell");
    edSource = new TColorEdit(Panel2);
    place(5, rt::moduleText(QStringLiteral("Source")), "lSource", edSource, "edSource");
    edExchange = new TColorEdit(Panel2);
    edExchange->setMaxLength(15);
    place(6, rt::moduleText(QStringLiteral("Exchange")), "lExchange", edExchange, "edExchange");
    // Starts empty, because its rows come from the filter control and are filled in by FormShow.
    cbInstruct = combo({});
    place(7, rt::moduleText(QStringLiteral("Instruct")), "lInstruct", cbInstruct, "cbInstruct");

    bOK = new TeButton(Panel2);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setText(rt::moduleText(QStringLiteral("Apply")));
    bClear = new TeButton(Panel2);
    bClear->setObjectName(QStringLiteral("bClear"));
    bClear->setText(rt::moduleText(QStringLiteral("Clear")));
    // An auto-default button of a QDialog is pressed by Enter. Here eventFilter decides what Enter
    // does, and in the operator box it must not apply the filter.
    for (TeButton* b : {bOK, bClear})
        b->setAutoDefault(false);
    grid->addWidget(bOK, 0, 8, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(bClear, 1, 8, Qt::AlignTop | Qt::AlignRight);
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bClear, &QPushButton::clicked, this, [this] { bClearClick(); });

    // Tab order as the fields stand, left to right.
    for (int i = 0; i + 1 < m_fields.size(); ++i)
        setTabOrder(m_fields[i], m_fields[i + 1]);
    for (QWidget* field : std::as_const(m_fields)) {
        field->installEventFilter(this);
        // The combo boxes' keys and focus changes reach their inner edit first.
        if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }

    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(11);
    edSymbol->setFont(tahoma);
    QFont accountFont = edAccount->font();
    accountFont.setPointSize(11);
    edAccount->setFont(accountFont);
    cmbResult->setCurrentIndex(0);
    // Needs every field and button to exist, since it goes through them without null checks.
    applyColours();

    dialogplacement::PlaceDialog(this);
}

TMultiFilterFrm::~TMultiFilterFrm() = default;

void TMultiFilterFrm::applyColours() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = schemeName("Preference", "Color");
    // Without a colour scheme the dialog keeps its default look.
    if (scheme.isEmpty())
        return;
    const auto c = [&](const char* key) { return store.GetColorValue(scheme, QLatin1String(key)); };
    QPalette back = palette();
    back.setColor(QPalette::Window, rt::toQColor(c("BackColor")));
    setPalette(back);
    Panel2->setAutoFillBackground(true);
    Panel2->setPalette(back);
    // The captions are searched for because only lResult is kept in a member.
    for (QLabel* label : Panel2->findChildren<QLabel*>()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, rt::toQColor(c("LabelFontColor")));
        label->setPalette(p);
    }
    rt::TColor inactive = 0;
    // Fetched once for all the fields. It may be missing or follow another scheme than the one
    // above, because entryColour asks "CLIENT APP" before "Preference".
    const bool haveEntry = entryColour(false, inactive);
    for (TColorCombobox* box : {cmbResult, cbBuySell, cbInstruct, static_cast<TColorCombobox*>(edSymbol)}) {
        box->SetFontColor(c("DataColor"));
        box->SetBorderColor(c("coBorderColor"));
        box->SetArrowColor(c("coArrowColor"));
        if (haveEntry)
            box->SetColor(inactive);
    }
    for (TColorEdit* edit : {edUser, edSource, edExchange}) {
        edit->SetFontColor(c("DataColor"));
        edit->SetBorderColor(c("coBorderColor"));
        if (haveEntry)
            edit->SetColor(inactive);
    }
    EntrySettings::setTextColour(edAccount, c("DataColor"));
    if (haveEntry)
        EntrySettings::setBackground(edAccount, inactive);
    for (TeButton* b : {bOK, bClear}) {
        b->SetColor(c("ButtonBackColor"));
        b->SetFontColor(c("ButtonFontColor"));
    }
}

void TMultiFilterFrm::editEnter(QWidget* field) {
    rt::TColor colour = 0;
    if (entryColour(true, colour))
        setFieldBackground(field, colour);
}

void TMultiFilterFrm::editExit(QWidget* field) {
    rt::TColor colour = 0;
    if (entryColour(false, colour))
        setFieldBackground(field, colour);
}

QString TMultiFilterFrm::symbolText() const {
    return edSymbol->currentText();
}

void TMultiFilterFrm::setSymbolText(const QString& text) {
    edSymbol->setSymbol(text);
}

void TMultiFilterFrm::SetFilterControl(TFilterControl* filter) {
    // The pointer is borrowed, so the control must outlive its use here, which ends when the
    // dialog closes.
    m_filter = filter;
    FormShow();
}

void TMultiFilterFrm::FormShow() {
    if (!m_filter)
        return;
    cbInstruct->clear();
    // Each line reads "name=entries" and only the name is shown. Row i must stay paired with line
    // i, because BuildMultiFilter looks the entries up by row.
    for (const QString& line : std::as_const(m_filter->FInstructFilters))
        cbInstruct->addItem(line.section(QLatin1Char('='), 0, 0));
    // Stands last, so its index equals the size of FInstructFilters, which BuildMultiFilter takes
    // as no condition.
    cbInstruct->addItem(rt::moduleText(QStringLiteral("N/A")));
    cbInstruct->setCurrentIndex(-1);
    // An internet client filters its own account only; a master user picks among its own.
    TUserProfile* profile = TUserProfile::GetInstance();
    const TKx2ApplicationProfile& app = TKx2ApplicationProfile::GetInstance();
    // The disabled state does more than block typing: the loop below then ignores a stored
    // RAccount, and bClearClick leaves the account in place.
    if (app.Mode == 1 && profile && !app.GetIsMasterLogin()) {
        edAccount->setEnabled(false);
        edAccount->setText(profile->UserID);
    }
    cbBuySell->setCurrentIndex(2);
    // An operator that is not in the list leaves the current choice standing.
    int op = cmbResult->findText(m_filter->FMultiOperator);
    if (op >= 0)
        cmbResult->setCurrentIndex(op);
    // The split is at the first '=', so a value may contain further ones. "RAccount=A1~A2" gives
    // the name RAccount and the value "A1~A2", which the field shows as "A1,A2". The side is read
    // back as a box index, and the instruct row is found from the raw value, without the change of
    // '~'.
    for (const QString& c : std::as_const(m_filter->FConditions)) {
        const QString name = c.section(QLatin1Char('='), 0, 0);
        QString value = c.section(QLatin1Char('='), 1);
        const QString plain = QString(value).replace(QLatin1Char('~'), QLatin1Char(','));
        if (name == QLatin1String("RAccount") && edAccount->isEnabled())
            edAccount->setText(plain);
        else if (name == QLatin1String("RUser"))
            edUser->setText(plain);
        else if (name == QLatin1String("RSymbol"))
            setSymbolText(plain);
        else if (name == QLatin1String("RExchange"))
            edExchange->setText(plain);
        else if (name == QLatin1String("ROrder_Source"))
            edSource->setText(plain);
        else if (name == QLatin1String("ROrder_Side"))
            cbBuySell->setCurrentIndex(value.toInt());
        else if (name == QLatin1String("ROrder_Instruct"))
            cbInstruct->setCurrentIndex(m_filter->FindInstructEntry(value));
    }
}

void TMultiFilterFrm::BuildMultiFilter() {
    if (!m_filter)
        return;
    // Set before SetMultiFilter, so the new operator is already in place when the conditions
    // arrive.
    m_filter->FMultiOperator = cmbResult->currentText();
    // Built as a list and written with comma-text quoting, so that a value with blanks
    // stays one condition.
    QStringList conditions;
    // Commas separate the conditions, so those within a value are swapped: the text "A1,A2" in the
    // account field becomes "RAccount=A1~A2". An empty field adds no condition.
    auto add = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            conditions.append(QString::fromLatin1(name) + QLatin1Char('=') +
                              QString(value).replace(QLatin1Char(','), QLatin1Char('~')));
    };
    add("RAccount", edAccount->text());
    add("RUser", edUser->text());
    add("RSymbol", symbolText());
    add("RExchange", edExchange->text());
    add("ROrder_Source", edSource->text());
    // Index 2 (N/A) and -1 (nothing chosen) both mean any side; Sell gives "ROrder_Side=1".
    if (cbBuySell->currentIndex() >= 0 && cbBuySell->currentIndex() != 2)
        conditions.append(QStringLiteral("ROrder_Side=%1").arg(cbBuySell->currentIndex()));
    const int instruct = cbInstruct->currentIndex();
    // The upper bound shuts out the N/A row, which has no line in FInstructFilters.
    if (instruct >= 0 && instruct < m_filter->FInstructFilters.size()) {
        const QString entries = m_filter->FInstructFilters[instruct].section(QLatin1Char('='), 1);
        QString value;
        // Each entry gets a leading underscore: a line "X=1,2" yields "ROrder_Instruct=_1_2".
        // Empty parts are dropped, and a line without entries adds no condition.
        for (const QString& e : entries.split(QLatin1Char(','), Qt::SkipEmptyParts))
            value += QLatin1Char('_') + e;
        if (!value.isEmpty())
            conditions.append(QStringLiteral("ROrder_Instruct=") + value);
    }
    // An empty list is passed on too, which is how Clear hands over its emptied fields.
    m_filter->SetMultiFilter(rt::joinCommaText(conditions));
}

void TMultiFilterFrm::bOKClick() {
    if (m_filter) {
        // Switched on first, so that SetMultiFilter already runs with the filter active. It is
        // switched on even when no field is filled.
        m_filter->FMultiFilterOn = true;
        BuildMultiFilter();
    }
    // Must come last: accept ends in done, which sets m_filter to null.
    accept();
}

void TMultiFilterFrm::bClearClick() {
    for (QLineEdit* e : {static_cast<QLineEdit*>(edAccount), static_cast<QLineEdit*>(edUser),
                         static_cast<QLineEdit*>(edSource), static_cast<QLineEdit*>(edExchange)})
        if (e->isEnabled())
            e->clear();
    if (edSymbol->isEnabled())
        edSymbol->ClearView();
    cbBuySell->setCurrentIndex(2);
    cbInstruct->setCurrentIndex(-1);
    cmbResult->setCurrentIndex(0);
    BuildMultiFilter();
    // Only an empty result turns the filter off. With a locked account of 1001, "RAccount=1001"
    // remains and the flag is left alone. Commas are stripped so that a text of nothing but
    // separators counts as empty.
    if (m_filter && m_filter->GetMultiFilter().remove(QLatin1Char(',')).isEmpty())
        m_filter->FMultiFilterOn = false;
    // The filter has been changed by now, so a caller must not read the rejected result as
    // "nothing happened".
    reject();
}

QString TMultiFilterFrm::AccountOfAlias(const QString& typed) {
    TAccountModel* model = TAccountModel::GetInstance();
    TUserProfile* profile = TUserProfile::GetInstance();
    QString account;
    if (!model || !profile || typed.trimmed().isEmpty())
        return account;
    // The user's own entry comes first and wins over the one shared by all users under "***",
    // which is tried only when the first lookup leaves the account empty.
    model->GetAccountIdByShortcut(profile->UserID, typed.trimmed(), account);
    if (account.isEmpty())
        model->GetAccountIdByShortcut(QStringLiteral("***"), typed.trimmed(), account);
    return account;
}

QString TMultiFilterFrm::CompleteAccount(const QString& typed) {
    const QString account = AccountOfAlias(typed);
    // Without a match the text comes back exactly as typed, blanks included; only the lookup trims
    // it.
    return account.isEmpty() ? typed : account;
}

// Rewrites the field before applying, so that the filter stores the converted symbol or the full
// account, not the short form. Without a converter the symbol stays as typed.
void TMultiFilterFrm::SymbolAccountKeyDown(QWidget* sender) {
    if (sender == edSymbol) {
        if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
            setSymbolText(converter->GetSymbol(symbolText()));
    } else if (sender == edAccount) {
        edAccount->setText(CompleteAccount(edAccount->text()));
    }
    bOKClick();
}

bool TMultiFilterFrm::eventFilter(QObject* watched, QEvent* event) {
    // The inner edit of a combo box speaks for its box.
    QWidget* field = qobject_cast<QWidget*>(watched);
    // A line edit found in m_fields, such as edUser, stands for itself; any other one is taken for
    // the inner edit of a combo box, whose parent is the field.
    if (auto* line = qobject_cast<QLineEdit*>(watched); line && !m_fields.contains(line))
        field = line->parentWidget();
    if (!field || !m_fields.contains(field))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main key and Enter the one on the keypad; both count.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            break;
        if (field == edSymbol || field == edAccount)
            SymbolAccountKeyDown(field);
        else if (field != cmbResult)
            bOKClick();
        else
            break;
        // The key is used up: the dialog has already been accepted, and passing the key on would
        // let the field or the dialog act on it again.
        return true;
    }
    case QEvent::FocusIn:
        // Only the background changes here. The event goes on to the field, and the operator,
        // symbol and account fields are left out of the colouring.
        if (field != cmbResult && field != edSymbol && field != edAccount)
            editEnter(field);
        break;
    case QEvent::FocusOut:
        if (field != cmbResult && field != edSymbol && field != edAccount)
            editExit(field);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Closing from the title bar writes nothing to the filter. The pointer is dropped before the base
// class runs, so FilterControl() is already null for whoever reacts to this way of closing.
void TMultiFilterFrm::closeEvent(QCloseEvent* event) {
    m_filter = nullptr;
    QDialog::closeEvent(event);
}

void TMultiFilterFrm::done(int result) {
    // Closed by Apply, Clear or Escape: the dialog forgets the filter it edited.
    QDialog::done(result);
    // Cleared after the base call, so slots run by QDialog's finished, accepted or rejected
    // signals can still reach the filter through FilterControl().
    m_filter = nullptr;
}
