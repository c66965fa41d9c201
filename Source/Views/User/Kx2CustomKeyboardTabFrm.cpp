/*
 * Registers and builds a tabbed keyboard editor in which an action with preset text gets a row
 * holding its key, Assign and Remove. A row only captures and parses a key; its callbacks lead to
 * the tab frame, which looks for a holder, applies the single-key rules and changes the shared
 * KeyboardMapLines. Changes reach the running session through the ShortcutBindings hooks, and rows
 * read their keys back through the same hooks. Applying a preset style or loading a file replaces
 * keys in bulk, after which the editor is marked changed and the open tab is read again. The
 * user's map is saved when a changed view closes or is destroyed, not at each assignment.
 */
#include "Kx2CustomKeyboardTabFrm.h"

#include "FormChild.h"
#include "Kx2CustomKeyBoardFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2ShortcutBindings.h"
#include "Kx2ShortcutCatalogue.h"
#include "Kx2Utils.h"
#include "KX2Dialogs.h"
#include "UserConfigMgr.h"
#include "rtAction.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "zubLog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The constructor of the global object runs during static initialisation, so the view is
// registered before main starts. The registry gets a factory, not a view.
struct RegisterCustomKeyboardTab {
    RegisterCustomKeyboardTab() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            2, [] { return static_cast<TFrameKx2Base*>(new TKx2CustomKeyboardTabFrm); });
    }
} registerCustomKeyboardTab;

bool tabClientFlag(const char* key) {
    return TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                         QLatin1String(key));
}

// Both the fixed height of a row and the unit of the column arithmetic in BuildPages, so the two
// cannot drift apart.
constexpr int kTabRowHeight = 28;

// A preset key's text in the user's language. The name of a language entry cannot hold "=",
// so a text with one ("Bid Prc(When Prc=0)+Focus on Qty") is looked up with " is " there.
QString presetText(const QString& text) {
    if (!text.contains(u'='))
        return rt::moduleText(text);
    // The example above is looked up as "Bid Prc(When Prc is 0)+Focus on Qty". The replacement
    // works on a temporary, so the second argument still carries the text with its "=".
    return rt::moduleTextOf(QString(text).replace(u'=', QStringLiteral(" is ")), text);
}

}  // namespace

// --- one row ---

TKx2Shortcutfrme::TKx2Shortcutfrme(QWidget* parent) : QFrame(parent) {
    // The row has no layout: BuildPages places the label, field and buttons itself once it knows
    // the longest label of the column.
    setFixedHeight(kTabRowHeight);
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    btnAssign = new QPushButton(QStringLiteral("Assign"), this);
    btnAssign->setObjectName(QStringLiteral("btnAssign"));
    btnRemove = new QPushButton(QStringLiteral("Remove"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    // The filter sees key events before the line edit does, so a pressed key can become shortcut
    // text instead of typed characters.
    edt1->installEventFilter(this);
    connect(btnAssign, &QPushButton::clicked, this, [this] { btnAssignClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
}

// Also serves as the refresh of a row: the field is overwritten with the key now bound, or emptied
// when that is 0, so a key captured but not yet assigned is lost.
void TKx2Shortcutfrme::SetAction(rt::TAction* action) {
    m_action = action;
    const rt::TShortCut current = GetCurrentShortcut();
    edt1->setText(current ? ShortCutToTextEx(current) : QString());
}

// Asks the session on each call and keeps no copy, so the answer follows changes made elsewhere.
// Without an action the tag asked for is "-1"; without the hook the result is 0, which callers
// read as no key.
rt::TShortCut TKx2Shortcutfrme::GetCurrentShortcut() const {
    const QString tag = QString::number(m_action ? m_action->Tag : -1);
    return ShortcutBindings().GetShortCut ? ShortcutBindings().GetShortCut(tag) : 0;
}

bool TKx2Shortcutfrme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edt1 && event->type() == QEvent::KeyPress) {
        bool captured = false;
        // Esc is left to the window here (escClears is false). The captured flag is not needed,
        // because Assign reads the field's text later.
        return CaptureShortcutKey(edt1, static_cast<QKeyEvent*>(event), Style, false, captured);
    }
    // The release belonging to a captured press is swallowed too, so the line edit gets neither
    // half of the keystroke.
    if (watched == edt1 && event->type() == QEvent::KeyRelease)
        return true;
    return QFrame::eventFilter(watched, event);
}

// The checks run from cheap to intrusive: empty field, unchanged key, question about the present
// holder, single-key rules. Nothing is changed until all have passed, so leaving at any of them
// keeps the map as it was.
void TKx2Shortcutfrme::btnAssignClick() {
    const QString text = edt1->text().trimmed();
    if (text.isEmpty())
        return;
    const rt::TShortCut shortCut = TextToShortCutEx(text);
    if (shortCut == GetCurrentShortcut())
        return;
    QString message;
    // The question appears only when the check reports a holder and supplies a message. No is the
    // default button, and any answer but Yes, closing the box included, cancels the assignment.
    if (OnConflictCheck && OnConflictCheck(text, message) && !message.isEmpty() &&
        rt::MessageDlg(message, rt::mtWarning, rt::mbYesNo, 0, rt::mbNo) != rt::mrYes)
        return;
    if (OnValidateShortcut && !OnValidateShortcut(m_action, shortCut))
        return;
    if (OnAssignShortcut)
        OnAssignShortcut(this, shortCut);
}

void TKx2Shortcutfrme::btnRemoveClick() {
    const QString text = edt1->text().trimmed();
    if (text.isEmpty())
        return;
    const rt::TShortCut current = GetCurrentShortcut();
    // The field may show a key that was captured but never assigned. Only the key really bound to
    // this action may be removed, so the two are compared as parsed shortcuts, not as texts.
    if (current != TextToShortCutEx(text)) {
        rt::MessageDlg(QStringLiteral("Error Shortcut Key! Can not remove!"), rt::mtError, rt::mbOK);
        return;
    }
    // The field is emptied only after the owner reports the removal; without a callback it keeps
    // its text.
    if (OnRemoveShortcut && OnRemoveShortcut(this, current))
        edt1->clear();
}

// --- the tabs ---

TKx2ShortcutTabFrme::TKx2ShortcutTabFrme(QWidget* parent) : QFrame(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    gbManual = new QGroupBox(QStringLiteral("Manual Set Shortcut"), this);
    auto* inner = new QVBoxLayout(gbManual);
    pgc1 = new QTabWidget(gbManual);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setUsesScrollButtons(false);
    inner->addWidget(pgc1);
    box->addWidget(gbManual);
    // The four flags are read once per frame; a change in the configuration shows only in a view
    // built afterwards.
    m_newCategoryStyle = tabClientFlag("NewCategoryStyle");
    m_splitOrder = tabClientFlag("EnableSplitOrder");
    m_lockShortCut = tabClientFlag("GlobalEntryLockShortCut");
    m_aoBuySellQty = tabClientFlag("EnableAOBuySellQty");
    // A key change refreshes only the open tab, so the other tabs catch up when they are switched
    // to.
    connect(pgc1, &QTabWidget::currentChanged, this, [this] { RefreshRows(); });
}

// Gathers actions as category -> tag text -> action, then makes one scrollable page per category.
// Only the height steers the layout. Meant to run once per frame, since a second call would append
// its tabs to the existing ones.
void TKx2ShortcutTabFrme::BuildPages(int width, int height) {
    Q_UNUSED(width);
    QMap<QString, QMap<QString, QPointer<rt::TAction>>> categories;
    // Within a category the first action with a given tag wins, so the order of the two collecting
    // loops below matters. The keys are texts, so tags 5, 6 and 108 come out as 108, 5, 6.
    const auto take = [&](rt::TAction* action) {
        if (!action || !action->Visible || action->Tag == -1)
            return;
        auto& list = categories[action->Category];
        const QString tag = QString::number(action->Tag);
        if (!list.contains(tag))
            list.insert(tag, action);
    };
    static const QStringList ownCategories = {QStringLiteral("Main"), QStringLiteral("Change Order"),
                                              QStringLiteral("OE Qty Buttons")};
    // The registry's own actions are taken first and only from the three categories above, so they
    // keep their place when a view offers the same tag in the same category.
    if (ShortcutBindings().RegisteredActions)
        for (rt::TAction* action : ShortcutBindings().RegisteredActions())
            if (action && ownCategories.contains(action->Category))
                take(action);
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        TFrameKx2Base* frame = function ? function->GetFunctionFrame() : nullptr;
        // Functions without a frame or not visible to this user add no actions, so their commands
        // get no row.
        if (frame && function->GetIsVisible())
            for (rt::TAction* action : frame->GetActionList())
                take(action);
    }
    // These tags get no row even though they may have preset text. They are then missing from
    // m_rows, and a key bound to one is reported as Holder::Hidden.
    static const QList<int> noRow = {9, 10, 112, 113, 209, 210, 308, 309, 1610, 1611};
    // With a height of 500 this gives 500 / 28 - 3 = 14 rows. The split test further down compares
    // with 500 - 84 = 416: 14 rows need 392 and stay in one column, 15 need 420 and the fifteenth
    // moves to the right. The lower bound of 1 covers very small heights.
    const int rowsPerColumn = std::max(1, height / kTabRowHeight - 3);
    for (auto category = categories.cbegin(); category != categories.cend(); ++category) {
        auto* page = new QWidget;
        QString caption = category.key();
        QList<TKx2Shortcutfrme*> rows;
        for (const QPointer<rt::TAction>& action : category.value()) {
            if (!action)
                continue;
            const int tag = action->Tag;
            // Done before the row is decided on, so a tag without a row can still name the tab. If
            // several tags give a title, the last one stands; if none does, the category's own
            // name remains.
            const QString title = GetShortcutCategoryText(tag, m_newCategoryStyle);
            if (!title.isEmpty())
                caption = title;
            const QString text = GetPresetShortCutText(tag);
            if (text.isEmpty() || noRow.contains(tag))
                continue;
            auto* row = new TKx2Shortcutfrme(page);
            row->lbl1->setText(presetText(text));
            // The label's hint says what the key does in words the user reads: the
            // action's own hint (its program name is no text for a trader), and for the
            // keys that also take the best price, which one.
            // The actions are made with the views' prototypes, before the user picked a
            // language: their hint is read in the user's language here.
            QString hint = action->toolTip().trimmed();
            hint = hint.isEmpty() || hint == action->Name() ? presetText(text) : presetText(hint);
            if (tag == 5 || tag == 108 || tag == 205 || tag == 304)
                hint += QStringLiteral(" / ") + rt::moduleText(QStringLiteral("Sell Best Ask"));
            else if (tag == 6 || tag == 109 || tag == 206 || tag == 305)
                hint += QStringLiteral(" / ") + rt::moduleText(QStringLiteral("Buy Best Bid"));
            row->lbl1->setToolTip(hint);
            row->Style = Style;
            row->SetAction(action);
            // A hidden row is still created and stays in rows and m_rows: it keeps its slot in the
            // column, and a key it holds can still be found, named in the question and taken over.
            const bool hidden = ((tag >= 919 && tag <= 921) && !m_lockShortCut) ||
                                (tag == 922 && !m_splitOrder) ||
                                ((tag == 923 || tag == 924) && !m_aoBuySellQty);
            row->setVisible(!hidden);
            // The row knows nothing of the map or the other rows, so every decision that needs
            // them comes back to this frame through these callbacks.
            row->OnConflictCheck = [this](const QString& t, QString& m) { return ConfirmOverride(t, m); };
            row->OnValidateShortcut = [this](rt::TAction* a, rt::TShortCut s) {
                return ValidateShortcut(a, s);
            };
            row->OnAssignShortcut = [this](TKx2Shortcutfrme* r, rt::TShortCut s) { AssignShortcut(r, s); };
            row->OnRemoveShortcut = [this](TKx2Shortcutfrme* r, rt::TShortCut s) {
                return RemoveShortcut(r, s);
            };
            // Keyed by tag alone, whatever the category, so the tag in a map line leads straight
            // to its row.
            m_rows.insert(tag, row);
            rows << row;
        }
        // Two label widths, one per column, so every key field starts clear of its column's
        // longest label and the right column stays inside the tab.
        const bool split = rows.size() * kTabRowHeight > height - 3 * kTabRowHeight;
        // There are never more than two columns: whatever exceeds the first goes into the second,
        // however long that gets.
        const auto column = [&](int i) { return split && i >= rowsPerColumn ? 1 : 0; };
        int labelWidth[2] = {0, 0};
        for (int i = 0; i < rows.size(); ++i)
            labelWidth[column(i)] = std::max(labelWidth[column(i)], rows[i]->lbl1->sizeHint().width());
        int leftWidth = 0;
        for (int i = 0; i < rows.size(); ++i) {
            TKx2Shortcutfrme* row = rows[i];
            const int label = labelWidth[column(i)];
            // With a label width of 120 the field spans 130 to 240, Assign 245 to 305 and Remove
            // 310 to 370, which is the row width of label + 250. Changing one offset means
            // changing those after it and the width.
            row->lbl1->setGeometry(0, 3, label, 22);
            row->edt1->setGeometry(label + 10, 3, 110, 22);
            row->btnAssign->setGeometry(label + 125, 3, 60, 22);
            row->btnRemove->setGeometry(label + 190, 3, 60, 22);
            const int rowWidth = label + 250;
            row->resize(rowWidth, kTabRowHeight);
            if (column(i) == 0)
                leftWidth = std::max(leftWidth, rowWidth);
        }
        // Positions need a pass of their own, because the right column starts 5 pixels after the
        // widest left row, known only once all rows are sized.
        for (int i = 0; i < rows.size(); ++i) {
            const bool right = split && i >= rowsPerColumn;
            const int index = right ? i - rowsPerColumn : i;
            rows[i]->move(right ? leftWidth + 5 : 0, index * kTabRowHeight);
        }
        // Long preset texts can make two columns wider than the tab: the page scrolls then.
        int pageWidth = 0, pageHeight = 0;
        for (const TKx2Shortcutfrme* row : rows) {
            pageWidth = std::max(pageWidth, row->x() + row->width());
            pageHeight = std::max(pageHeight, row->y() + row->height());
        }
        // The scroll area does not resize its widget by default and the page has no layout, so the
        // page must be given the extent of its rows here.
        page->resize(pageWidth, pageHeight);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership of the page. RefreshRows relies on this link to tell
        // which rows belong to the open tab.
        scroll->setWidget(page);
        // The category names the views it keys, in the session's language as their titles.
        pgc1->addTab(scroll, rt::moduleText(caption));
    }
    if (pgc1->count() > 0)
        pgc1->setCurrentIndex(0);
}

// Reads again the keys of the rows whose parent is the open page. Until something has changed
// there is nothing to do, as each row was filled when it was made; callers must therefore set
// m_changed first.
void TKx2ShortcutTabFrme::RefreshRows() {
    const auto* scroll = qobject_cast<QScrollArea*>(pgc1->currentWidget());
    if (!m_changed || !scroll)
        return;
    for (TKx2Shortcutfrme* row : m_rows)
        if (row->parentWidget() == scroll->widget())
            row->SetAction(row->Action());
}

// Leaves m_changed set, so a second call would save again; the view guards against that with
// m_prototype.
void TKx2ShortcutTabFrme::SaveIfChanged() {
    if (m_changed && ShortcutBindings().SaveUserKeyboardMap)
        ShortcutBindings().SaveUserKeyboardMap();
}

int TKx2ShortcutTabFrme::lineOf(const QString& text) {
    return MapLineOf(KeyboardMapLines, text);
}

// Tells who holds a key: nobody, an action with a row, or one without. The tag is written only
// when a holder is found, so callers must not read it after Holder::None.
TKx2ShortcutTabFrme::Holder TKx2ShortcutTabFrme::FindRowByShortcut(const QString& text,
                                                                  int& tag) const {
    const int line = lineOf(text);
    if (line < 0)
        return Holder::None;
    // A map line is the shortcut text, "=" and the tag: "F5=108" yields 108.
    tag = KeyboardMapLines[line].section(u'=', 1).toInt();
    return m_rows.contains(tag) ? Holder::Shown : Holder::Hidden;
}

// Asks nothing itself: true means the key is taken and message holds the question, which the row
// then shows.
bool TKx2ShortcutTabFrme::ConfirmOverride(const QString& text, QString& message) {
    int tag = 0;
    const Holder holder = FindRowByShortcut(text, tag);
    if (holder == Holder::None)
        return false;
    const QString holderText =
        holder == Holder::Shown
            ? GetShortcutCategoryText(tag, m_newCategoryStyle) + QStringLiteral("->") +
                  m_rows.value(tag)->lbl1->text()
            : QStringLiteral("invisible action");
    message = QStringLiteral("%1 has been assinged to %2. Do you want to override it?")
                  .arg(text, holderText);
    return true;
}

bool TKx2ShortcutTabFrme::ValidateShortcut(rt::TAction* action, rt::TShortCut shortCut) {
    // An empty refusal text means the key is allowed; otherwise the text itself is shown to the
    // user.
    const QString refusal =
        CheckSingleKeyRules(action, action ? action->Tag : -1, shortCut, Style, true);
    if (refusal.isEmpty())
        return true;
    KX2ShowMessage(refusal);
    return false;
}

// A key has one holder at a time, so the old one is released before the new line is written. The
// holder is looked up afresh here instead of being handed over from the earlier question.
void TKx2ShortcutTabFrme::AssignShortcut(TKx2Shortcutfrme* row, rt::TShortCut shortCut) {
    rt::TAction* action = row->Action();
    if (!action)
        return;
    const QString text = ShortCutToTextEx(shortCut);
    int holderTag = 0;
    switch (FindRowByShortcut(text, holderTag)) {
    case Holder::Shown:
        // Skipped when the holder is the row itself, which has nothing to give up to itself.
        if (TKx2Shortcutfrme* holder = m_rows.value(holderTag); holder && holder != row)
            RemoveShortcut(holder, shortCut);
        break;
    case Holder::Hidden:
        // There is no row to go through, so the line is taken out directly and the session is told
        // under the holder's tag. The lookup just above has found this text, so the index is
        // valid.
        KeyboardMapLines.removeAt(lineOf(text));
        if (OnShortcutChange)
            OnShortcutChange(QString::number(holderTag), false, shortCut);
        break;
    case Holder::None:
        break;
    }
    AssignKeyboardLine(action, shortCut, OnShortcutChange);
    // Must come before RefreshRows, which returns at once while nothing is marked changed. The
    // refresh also updates a former holder shown on the same tab.
    m_changed = true;
    RefreshRows();
}

// Does not refresh the row: after the Remove button the row clears its own field, and
// AssignShortcut refreshes the tab itself.
bool TKx2ShortcutTabFrme::RemoveShortcut(TKx2Shortcutfrme* row, rt::TShortCut shortCut) {
    RemoveKeyboardLine(row->Action(), shortCut, OnShortcutChange);
    m_changed = true;
    return true;
}

// --- the style selector ---

TKx2PresetShortcutFrme::TKx2PresetShortcutFrme(QWidget* parent) : QFrame(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("Load Preset Shortcut"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Style:"), group));
    cbbStyle = new QComboBox(group);
    cbbStyle->setObjectName(QStringLiteral("cbbStyle"));
    btnPreview = new QPushButton(QStringLiteral("Preview"), group);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnApplyStyle = new QPushButton(QStringLiteral("Apply"), group);
    btnApplyStyle->setObjectName(QStringLiteral("btnApplyStyle"));
    row->addWidget(cbbStyle, 1);
    row->addWidget(btnPreview);
    row->addWidget(btnApplyStyle);
    box->addWidget(group);
    connect(btnApplyStyle, &QPushButton::clicked, this, [this] { btnApplyStyleClick(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
}

void TKx2PresetShortcutFrme::LoadStyles() {
    cbbStyle->clear();
    cbbStyle->addItems(ShortcutStyleNames());
    // findText gives -1 when the current style is not in the list; the box then shows no
    // selection, and Apply asks for a style.
    cbbStyle->setCurrentIndex(cbbStyle->findText(CurrentShortcutStyle()));
}

void TKx2PresetShortcutFrme::btnApplyStyleClick() {
    const QString style = cbbStyle->currentText();
    if (style.isEmpty()) {
        rt::MessageDlg(QStringLiteral("Please select a shortcut style"), rt::mtWarning, rt::mbOK);
        return;
    }
    if (!OnApplyStyle)
        return;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The preference is written only if it differs, ignoring case. The style is applied either
    // way, so choosing the current one again puts its preset keys back.
    if (store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("KeyBoard"))
            .compare(style, Qt::CaseInsensitive) != 0)
        store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("KeyBoard"), style);
    OnApplyStyle(style);
}

// Works on the style selected in the box, applied or not. Each click makes a new preview window.
void TKx2PresetShortcutFrme::btnPreviewClick() {
    auto* preview = new TKx2ShortCutPreviewFrm;
    preview->ShowStyle(cbbStyle->currentText());
    auto* host = new TFormChild(window(), preview);
    host->resize(500, 500);
    host->setWindowTitle(QStringLiteral("Shortcut Preview"));
    host->ShowDefault();
}

// --- the view ---

TKx2CustomKeyboardTabFrm::TKx2CustomKeyboardTabFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // The plain constructor makes no controls, so a registered prototype stays cheap; Clone adds
    // them through BuildView.
    setObjectName(QStringLiteral("Kx2CustomKeyboardTabFrm"));
    resize(850, 630);
}

TKx2CustomKeyboardTabFrm::~TKx2CustomKeyboardTabFrm() {
    // A view freed without its close event still keeps what was changed in it.
    if (!m_prototype && Editor)
        Editor->SaveIfChanged();
}

bool TKx2CustomKeyboardTabFrm::GetIsVisible() const {
    return tabClientFlag("NewShortCutLayout");
}

TFrameKx2Base* TKx2CustomKeyboardTabFrm::Clone() {
    auto* view = new TKx2CustomKeyboardTabFrm;
    view->BuildView();
    return view;
}

void TKx2CustomKeyboardTabFrm::ProcessCloseEvent(QObject* sender) {
    TFrameKx2Base::ProcessCloseEvent(sender);
    if (Editor)
        Editor->SaveIfChanged();
    m_prototype = true;  // saved once
}

void TKx2CustomKeyboardTabFrm::BuildView() {
    // From here on this is a working view whose changes are to be saved.
    m_prototype = false;
    auto* root = new QVBoxLayout(this);
    Preset = new TKx2PresetShortcutFrme(this);
    Preset->OnApplyStyle = [this](const QString& style) { ApplyPresetStyle(style); };
    Preset->LoadStyles();
    Editor = new TKx2ShortcutTabFrme(this);
    // The style and the change hook are set before BuildPages, which hands the style on to each
    // row.
    Editor->Style = CurrentShortcutStyle();
    Editor->OnShortcutChange = ShortcutBindings().UpdateShortCut;
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto* bottom = new QHBoxLayout(pnl1);
    btnSave = new QPushButton(QStringLiteral("Save to File"), pnl1);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnLoad = new QPushButton(QStringLiteral("Load from File"), pnl1);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnLoad);
    root->addWidget(Preset);
    root->addWidget(Editor, 1);
    root->addWidget(pnl1);
    // The view has not been laid out yet, so the size set in the constructor is used in place of a
    // real one. Both size hints count the children, so the selector and the button bar must be
    // complete by now.
    Editor->BuildPages(850, 630 - Preset->sizeHint().height() - pnl1->sizeHint().height());
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
}

// Replaces the whole map: the session is first given an empty list, then the lines made from the
// style's configuration section. Keys the user assigned before do not survive.
void TKx2CustomKeyboardTabFrm::ApplyPresetStyle(const QString& style) {
    KeyboardMapLines.clear();
    if (ShortcutBindings().LoadShortCut)
        ShortcutBindings().LoadShortCut({}, true);
    KeyboardMapLines =
        StyleToKeyboardMapLines(TUserConfigMgr::GetInstance().GetSections(style).toStringList());
    if (ShortcutBindings().LoadShortCut)
        ShortcutBindings().LoadShortCut(KeyboardMapLines, false);
    Editor->Style = style;
    // Marking the change lets RefreshRows run and has the new map saved on closing. Tabs not open
    // now read their keys when switched to.
    Editor->SetChanged();
    Editor->RefreshRows();
}

void TKx2CustomKeyboardTabFrm::btnSaveClick() {
    if (ShortcutBindings().ExportKeyboardMap)
        ShortcutBindings().ExportKeyboardMap();
}

void TKx2CustomKeyboardTabFrm::btnLoadClick() {
    if (ShortcutBindings().ImportKeyboardMap)
        ShortcutBindings().ImportKeyboardMap();
    // The import returns nothing that is looked at here, so the editor is marked changed in any
    // case; without the mark the refresh would do nothing.
    Editor->SetChanged();
    Editor->RefreshRows();
}
