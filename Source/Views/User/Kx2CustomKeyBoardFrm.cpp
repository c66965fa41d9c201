#include "Kx2CustomKeyBoardFrm.h"

#include "FormChild.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2ShortcutBindings.h"
#include "Kx2ShortcutCatalogue.h"
#include "Kx2Utils.h"
#include "KX2Dialogs.h"
#include "UserConfigMgr.h"
#include "rtAction.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "zubLog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct RegisterCustomKeyBoard {
    RegisterCustomKeyBoard() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            2, [] { return static_cast<TFrameKx2Base*>(new TKx2CustomKeyBoardFrm); });
    }
} registerCustomKeyBoard;

bool newShortCutLayout() {
    return TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                         QStringLiteral("NewShortCutLayout"));
}

QString actionHint(const rt::TAction* action) {
    return action->toolTip() == action->text() ? QString() : action->toolTip();
}

// A caption whose "&" letter moves the focus to its control.
QLabel* keyboardCaption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

bool CaptureShortcutKey(QLineEdit* field, QKeyEvent* key, const QString& style, bool escClears,
                        bool& captured) {
    if (key->key() == Qt::Key_Escape) {
        if (!escClears)
            return false;
        field->clear();
        return true;
    }
    if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
        field->clear();
        return true;
    }
    const rt::TShortCut shortCut = rt::KeyEventToShortCut(key->key(), key->modifiers());
    if (shortCut != 0 && IsCapturableShortCut(shortCut, style)) {
        field->setText(ShortCutToTextEx(shortCut));
        field->setCursorPosition(field->text().size());
        captured = true;
    }
    return true;
}

void BuildCommandGrid(QWidget* parent, QGridLayout* grid, QWidget* newKey, TCommandControls& c) {
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    c.lbCategories = new QListWidget(parent);
    c.lbCommands = new QListWidget(parent);
    c.edCurrentShortcut = new QLineEdit(parent);
    c.edCurrentShortcut->setReadOnly(true);
    c.btnAssign = new QPushButton(QStringLiteral("&Assign"), parent);
    c.btnRemove = new QPushButton(QStringLiteral("&Remove"), parent);
    c.btnSave = new QPushButton(QStringLiteral("Save to file"), parent);
    c.btnLoad = new QPushButton(QStringLiteral("Load From File"), parent);
    c.lblCurrent = new QLabel(QStringLiteral("Currently assigned to:"), parent);
    c.lblAssignedTo = new QLabel(parent);
    named(c.lbCategories, "lbCategories");
    named(c.lbCommands, "lbCommands");
    named(c.edCurrentShortcut, "edCurrentShortcut");
    named(c.btnAssign, "btnAssign");
    named(c.btnRemove, "btnRemove");
    named(c.btnSave, "btnSave");
    named(c.btnLoad, "btnLoad");
    named(c.lblCurrent, "lblCurrent");
    named(c.lblAssignedTo, "lblAssignedTo");
    c.lblCurrent->hide();
    c.lblAssignedTo->hide();
    grid->addWidget(keyboardCaption(QStringLiteral("&Categories:"), c.lbCategories, parent), 0, 0);
    grid->addWidget(keyboardCaption(QStringLiteral("C&ommands:"), c.lbCommands, parent), 0, 1);
    grid->addWidget(c.lbCategories, 1, 0, 6, 1);
    grid->addWidget(c.lbCommands, 1, 1, 6, 1);
    grid->addWidget(keyboardCaption(QStringLiteral("Press &new shortcut key:"), newKey, parent), 0, 2);
    grid->addWidget(newKey, 1, 2);
    grid->addWidget(keyboardCaption(QStringLiteral("C&urrent Keys:"), c.edCurrentShortcut, parent), 2, 2);
    grid->addWidget(c.edCurrentShortcut, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c.btnAssign);
    buttons->addWidget(c.btnRemove);
    grid->addLayout(buttons, 4, 2);
    auto* files = new QHBoxLayout;
    files->addWidget(c.btnSave);
    files->addWidget(c.btnLoad);
    grid->addLayout(files, 5, 2);
    grid->addWidget(c.lblCurrent, 7, 0);
    grid->addWidget(c.lblAssignedTo, 7, 1, 1, 2);
    // The command names are the longest texts of the view.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 3);
    c.btnAssign->setEnabled(false);
    c.btnRemove->setEnabled(false);
}

void BuildDescriptionAndClose(QWidget* parent, QBoxLayout* root, TCommandControls& c) {
    auto* description = new QGroupBox(QStringLiteral(" Description "), parent);
    auto* descriptionBox = new QVBoxLayout(description);
    c.lblDescription = new QLabel(description);
    c.lblDescription->setObjectName(QStringLiteral("lblDescription"));
    c.lblDescription->setWordWrap(true);
    descriptionBox->addWidget(c.lblDescription);
    root->addWidget(description);
    c.btnClose = new QPushButton(QStringLiteral("Close"), parent);
    c.btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(c.btnClose);
    root->addLayout(bottom);
}

// --- preview ---

TKx2ShortCutPreviewFrm::TKx2ShortCutPreviewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    StringAlignGrid1 = new rt::TStringGrid(this);
    StringAlignGrid1->setObjectName(QStringLiteral("StringAlignGrid1"));
    StringAlignGrid1->setColCount(2);
    StringAlignGrid1->setRowCount(2);
    StringAlignGrid1->setFixedCols(0);
    StringAlignGrid1->setFixedRows(1);
    StringAlignGrid1->setColWidths(0, 140);
    StringAlignGrid1->setColWidths(1, 100);
    StringAlignGrid1->setCells(0, 0, QStringLiteral("Function"));
    StringAlignGrid1->setCells(1, 0, QStringLiteral("Shortcut Key"));
    box->addWidget(StringAlignGrid1);
}

void TKx2ShortCutPreviewFrm::ShowStyle(const QString& name) {
    if (name.isEmpty())
        return;
    const QStringList lines =
        TUserConfigMgr::GetInstance().GetSections(name).toStringList();
    StringAlignGrid1->setRowCount(lines.size() + 1);
    const bool presetTexts = newShortCutLayout();
    int widest = 140;
    for (int i = 0; i < lines.size(); ++i) {
        const int eq = lines[i].indexOf(u'=');
        const QString key = eq < 0 ? lines[i] : lines[i].left(eq);
        if (key.isEmpty())
            continue;
        QString shown = key;
        if (presetTexts) {
            const QString text = GetPresetShortCutText(GetPresetShortCutTagByName(key));
            if (!text.isEmpty())
                shown = text;
            StringAlignGrid1->setCellHint(0, i + 1, key);
        }
        StringAlignGrid1->setCells(0, i + 1, shown);
        StringAlignGrid1->setCells(1, i + 1, eq < 0 ? QString() : lines[i].mid(eq + 1));
        widest = std::max(widest, StringAlignGrid1->fontMetrics().horizontalAdvance(shown) + 8);
    }
    StringAlignGrid1->setColWidths(0, widest);
}

// --- the view ---

TKx2CustomKeyBoardFrm::TKx2CustomKeyBoardFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CustomKeyBoardFrm"));
    resize(455, 395);
}

TKx2CustomKeyBoardFrm::~TKx2CustomKeyBoardFrm() {
    // What was assigned here reaches the user's file when the view goes.
    if (!m_prototype && ShortcutBindings().SaveUserKeyboardMap)
        ShortcutBindings().SaveUserKeyboardMap();
}

bool TKx2CustomKeyBoardFrm::GetIsVisible() const {
    return !newShortCutLayout();
}

TFrameKx2Base* TKx2CustomKeyBoardFrm::Clone() {
    auto* view = new TKx2CustomKeyBoardFrm;
    view->CreateView();
    return view;
}

void TKx2CustomKeyBoardFrm::CreateView() {
    m_prototype = false;
    auto* root = new QVBoxLayout(this);
    auto* preset = new QGroupBox(QStringLiteral("Load Preset Shortcut"), this);
    auto* presetRow = new QHBoxLayout(preset);
    presetRow->addWidget(new QLabel(QStringLiteral("Style:"), preset));
    cmbStyle = new QComboBox(preset);
    cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
    presetRow->addWidget(cmbStyle, 1);
    btnApplyStyle = new QPushButton(QStringLiteral("Apply"), preset);
    btnApplyStyle->setObjectName(QStringLiteral("btnApplyStyle"));
    btnPreview = new QPushButton(QStringLiteral("Preview"), preset);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    presetRow->addWidget(btnApplyStyle);
    presetRow->addWidget(btnPreview);
    root->addWidget(preset);

    auto* manual = new QGroupBox(QStringLiteral("Manual Set Shortcut"), this);
    auto* grid = new QGridLayout(manual);
    edNewShortcut = new QLineEdit(manual);
    edNewShortcut->setObjectName(QStringLiteral("edNewShortcut"));
    TCommandControls c;
    BuildCommandGrid(manual, grid, edNewShortcut, c);
    root->addWidget(manual, 1);
    BuildDescriptionAndClose(this, root, c);
    lbCategories = c.lbCategories;
    lbCommands = c.lbCommands;
    edCurrentShortcut = c.edCurrentShortcut;
    btnAssign = c.btnAssign;
    btnRemove = c.btnRemove;
    btnSave = c.btnSave;
    btnLoad = c.btnLoad;
    btnClose = c.btnClose;
    lblCurrent = c.lblCurrent;
    lblAssignedTo = c.lblAssignedTo;
    lblDescription = c.lblDescription;
    btnAssign->setEnabled(false);
    btnRemove->setEnabled(false);

    // The styles, the current one selected.
    m_style = CurrentShortcutStyle();
    cmbStyle->addItems(ShortcutStyleNames());
    cmbStyle->setCurrentIndex(cmbStyle->findText(m_style));

    // The commands of every entitled view, then the registry's own main-window commands.
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        TFrameKx2Base* frame = function ? function->GetFunctionFrame() : nullptr;
        if (!frame || !function->GetIsVisible())
            continue;
        for (rt::TAction* action : frame->GetActionList())
            if (action && action->Visible)
                addAction(action);
    }
    if (ShortcutBindings().RegisteredActions) {
        static const QStringList ownCategories = {QStringLiteral("Main"),
                                                  QStringLiteral("Change Order"),
                                                  QStringLiteral("OE Qty Buttons")};
        for (rt::TAction* action : ShortcutBindings().RegisteredActions())
            if (action && action->Visible && ownCategories.contains(action->Category))
                addAction(action);
    }
    // A category is listed in the session's language and found again by its own name.
    for (const QString& category : m_categories.keys()) {
        auto* item = new QListWidgetItem(rt::moduleText(category), lbCategories);
        item->setData(Qt::UserRole, category);
    }
    if (lbCategories->count() > 0)
        lbCategories->setCurrentRow(0);
    listCommands();
    OnShortcutChange = ShortcutBindings().UpdateShortCut;

    connect(lbCategories, &QListWidget::itemSelectionChanged, this, [this] { lbCategoriesClick(); });
    connect(lbCommands, &QListWidget::itemSelectionChanged, this, [this] { lbCommandsClick(); });
    connect(edNewShortcut, &QLineEdit::textChanged, this, [this] { edNewShortcutChange(); });
    connect(btnAssign, &QPushButton::clicked, this, [this] { btnAssignClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnApplyStyle, &QPushButton::clicked, this, [this] { btnApplyStyleClick(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (TFormChild* host = TFormChild::HostOf(this))
            host->SetModalResult(rt::mrOk);
        else
            Close();
    });
    edNewShortcut->installEventFilter(this);
}

void TKx2CustomKeyBoardFrm::addAction(rt::TAction* action) {
    const int tag = action->Tag;
    if (tag == -1)
        return;
    const QString tagText = QString::number(tag);
    if (action->isEnabled() || (tag >= 1501 && tag <= 1510)) {
        auto& commands = m_categories[action->Category];
        if (!commands.contains(tagText))
            commands.insert(tagText, action);
    }
    if (!m_index.contains(tagText))
        m_index.insert(tagText, action);
}

void TKx2CustomKeyBoardFrm::listCommands() {
    const QSignalBlocker block(lbCommands);
    lbCommands->clear();
    const QListWidgetItem* category = lbCategories->currentItem();
    if (category) {
        const auto commands = m_categories.value(category->data(Qt::UserRole).toString());
        for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
            auto* item = new QListWidgetItem(ShortcutCommandText(it.value().data()), lbCommands);
            item->setData(Qt::UserRole, it.key());
            item->setData(Qt::UserRole + 1, it.value() ? it.value()->Name() : QString());
        }
    }
    edCurrentShortcut->clear();
    edNewShortcut->clear();
}

void TKx2CustomKeyBoardFrm::lbCategoriesClick() {
    listCommands();
    btnRemove->setEnabled(false);
}

rt::TAction* TKx2CustomKeyBoardFrm::SelectedAction() const {
    const QListWidgetItem* item = lbCommands ? lbCommands->currentItem() : nullptr;
    return item ? m_index.value(item->data(Qt::UserRole).toString()).data() : nullptr;
}

void TKx2CustomKeyBoardFrm::lbCommandsClick() {
    rt::TAction* action = SelectedAction();
    if (!action)
        return;
    edCurrentShortcut->clear();
    edNewShortcut->clear();
    lblDescription->setText(actionHint(action));
    const rt::TShortCut current = ShortcutBindings().GetShortCut
                                      ? ShortcutBindings().GetShortCut(QString::number(action->Tag))
                                      : 0;
    if (current != 0)
        edCurrentShortcut->setText(ShortCutToTextEx(current));
    btnRemove->setEnabled(true);
    edNewShortcut->setFocus();
}

void TKx2CustomKeyBoardFrm::edNewShortcutChange() {
    const bool any = !edNewShortcut->text().isEmpty();
    btnAssign->setEnabled(any);
    if (!any) {
        lblCurrent->hide();
        lblAssignedTo->hide();
    }
}

int TKx2CustomKeyBoardFrm::lineOf(const QString& text) {
    return MapLineOf(KeyboardMapLines, text);
}

QString TKx2CustomKeyBoardFrm::holderText(const QString& tag) const {
    const rt::TAction* holder = m_index.value(tag).data();
    return holder ? rt::moduleText(holder->Category) + QStringLiteral("->") + ShortcutCommandText(holder)
                  : QString();
}

void TKx2CustomKeyBoardFrm::showHolder() {
    lblCurrent->show();
    lblAssignedTo->show();
    btnAssign->setEnabled(true);
    const int line = lineOf(edNewShortcut->text());
    if (line < 0)
        lblAssignedTo->setText(QStringLiteral("[Unassigned]"));
    else
        lblAssignedTo->setText(holderText(KeyboardMapLines[line].section(u'=', 1)));
    m_captured = false;
}

bool TKx2CustomKeyBoardFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edNewShortcut)
        return TFrameKx2Base::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return CaptureShortcutKey(edNewShortcut, static_cast<QKeyEvent*>(event), m_style, true,
                                  m_captured);
    if (event->type() == QEvent::KeyRelease) {
        if (m_captured)
            showHolder();
        return true;
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2CustomKeyBoardFrm::btnAssignClick() {
    const QString text = edNewShortcut->text();
    rt::TAction* action = SelectedAction();
    if (text.isEmpty() || !action)
        return;
    const rt::TShortCut shortCut = TextToShortCutEx(text);
    const QString tag = QString::number(action->Tag);
    if (shortCut == 0) {
        QApplication::beep();
        edNewShortcut->setFocus();
        return;
    }
    const QString refusal = CheckSingleKeyRules(action, action->Tag, shortCut, m_style);
    if (!refusal.isEmpty()) {
        KX2ShowMessage(refusal);
        return;
    }
    if (const int line = lineOf(text); line >= 0) {
        const QString holder = KeyboardMapLines[line].section(u'=', 1);
        if (holder == tag)
            return;
        if (m_index.contains(holder)) {
            const rt::TAction* other = m_index.value(holder).data();
            KX2ShowMessage(
                (rt::moduleText(QStringLiteral("Key already assigned to [%1 -> %2]")) + u' ')
                    .arg(other ? rt::moduleText(other->Category) : QString(),
                         other ? ShortcutCommandText(other) : holder));
            return;
        }
        // Held by a command this user is not offered: the key moves to this one.
        KeyboardMapLines.removeAt(line);
        if (OnShortcutChange)
            OnShortcutChange(holder, false, shortCut);
    }
    AssignKeyboardLine(action, shortCut, OnShortcutChange);
    edCurrentShortcut->setText(text);
}

void TKx2CustomKeyBoardFrm::btnRemoveClick() {
    rt::TAction* action = SelectedAction();
    const QString text = edCurrentShortcut->text();
    if (text.isEmpty() || !action)
        return;
    const QString tag = QString::number(action->Tag);
    const rt::TShortCut shortCut =
        ShortcutBindings().GetShortCut ? ShortcutBindings().GetShortCut(tag) : 0;
    RemoveKeyboardLine(action, shortCut ? shortCut : TextToShortCutEx(text), OnShortcutChange);
    edCurrentShortcut->clear();
}

void TKx2CustomKeyBoardFrm::btnApplyStyleClick() {
    const QString style = cmbStyle->currentText();
    if (style.isEmpty()) {
        rt::MessageDlg(QStringLiteral("Please select a shortcut style"), rt::mtWarning, rt::mbOK);
        return;
    }
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    if (store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("KeyBoard"))
            .compare(style, Qt::CaseInsensitive) != 0)
        store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("KeyBoard"), style);
    KeyboardMapLines.clear();
    if (ShortcutBindings().LoadShortCut)
        ShortcutBindings().LoadShortCut({}, true);
    for (const QString& line :
         StyleToKeyboardMapLines(store.GetSections(style).toStringList(), GetClassicShortCutTagByName))
        if (m_index.contains(line.section(u'=', -1)))
            KeyboardMapLines << line;
    if (ShortcutBindings().LoadShortCut)
        ShortcutBindings().LoadShortCut(KeyboardMapLines, false);
    m_style = style;
    lbCommandsClick();
}

void TKx2CustomKeyBoardFrm::btnPreviewClick() {
    auto* preview = new TKx2ShortCutPreviewFrm;
    preview->ShowStyle(cmbStyle->currentText());
    auto* host = new TFormChild(window(), preview);
    host->resize(270, 500);
    host->setWindowTitle(QStringLiteral("Shortcut Preview"));
    host->ShowDefault();
}

void TKx2CustomKeyBoardFrm::btnSaveClick() {
    if (ShortcutBindings().ExportKeyboardMap)
        ShortcutBindings().ExportKeyboardMap();
}

void TKx2CustomKeyBoardFrm::btnLoadClick() {
    if (ShortcutBindings().ImportKeyboardMap && !ShortcutBindings().ImportKeyboardMap().isEmpty())
        lbCommandsClick();
}
