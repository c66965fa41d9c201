#include "Kx2CustomJoystickFrm.h"

#include "FormChild.h"
#include "KX2Dialogs.h"
#include "Kx2CustomKeyBoardFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2ShortcutBindings.h"
#include "Kx2ShortcutCatalogue.h"
#include "SoundAlert.h"
#include "rtAction.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "zubLog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct RegisterCustomJoystick {
    RegisterCustomJoystick() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            2, [] { return static_cast<TFrameKx2Base*>(new TKx2CustomJoystickFrm); });
    }
} registerCustomJoystick;


}  // namespace

TKx2CustomJoystickFrm::TKx2CustomJoystickFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CustomJoystickFrm"));
    resize(455, 320);
}

TKx2CustomJoystickFrm::~TKx2CustomJoystickFrm() {
    if (m_prototype)
        return;
    if (ShortcutBindings().SaveUserJoystickMap)
        ShortcutBindings().SaveUserJoystickMap();
    // Joystick inputs run their commands again.
    TKx2FunctionRegistry::GetInstance().OnJoyStickInput = nullptr;
}

TFrameKx2Base* TKx2CustomJoystickFrm::Clone() {
    auto* view = new TKx2CustomJoystickFrm;
    view->CreateView();
    return view;
}

void TKx2CustomJoystickFrm::CreateView() {
    m_prototype = false;
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edNewShortcut = new QComboBox(this);
    edNewShortcut->setObjectName(QStringLiteral("edNewShortcut"));
    TCommandControls c;
    BuildCommandGrid(this, grid, edNewShortcut, c);
    root->addLayout(grid, 1);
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

    // The views' own commands; a command disabled in its view is not offered.
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        TFrameKx2Base* frame = function ? function->GetFunctionFrame() : nullptr;
        if (!frame)
            continue;
        for (rt::TAction* action : frame->GetActionList()) {
            if (!action)
                continue;
            const QString tag = QString::number(action->Tag);
            if (action->Tag != -1 && action->isEnabled()) {
                auto& commands = m_categories[action->Category];
                if (!commands.contains(tag))
                    commands.insert(tag, action);
            }
            if (!m_index.contains(tag))
                m_index.insert(tag, action);
        }
    }
    {
        const QSignalBlocker block(edNewShortcut);
        edNewShortcut->addItem(QString());
        // The stick's move is shown in the user's language and known by its name.
        for (ushort code = 49; code <= 56; ++code) {
            const QString name = JoyStickToText(QChar(code));
            edNewShortcut->addItem(rt::moduleText(name), name);
        }
        edNewShortcut->setCurrentIndex(0);
    }
    // A category is listed in the session's language and found again by its own name.
    for (const QString& category : m_categories.keys()) {
        auto* item = new QListWidgetItem(rt::moduleText(category), lbCategories);
        item->setData(Qt::UserRole, category);
    }
    if (lbCategories->count() > 0)
        lbCategories->setCurrentRow(0);
    listCommands();
    OnJoystickChange = ShortcutBindings().UpdateJoyStick;
    registry.OnJoyStickInput = [view = QPointer<TKx2CustomJoystickFrm>(this)](QObject*,
                                                                            const QString& name) {
        if (view)
            view->OnJoystickCaptured(name);
    };

    connect(lbCategories, &QListWidget::itemSelectionChanged, this, [this] { lbCategoriesClick(); });
    connect(lbCommands, &QListWidget::itemSelectionChanged, this, [this] { lbCommandsClick(); });
    connect(edNewShortcut, &QComboBox::currentIndexChanged, this, [this] { edNewShortcutChange(); });
    connect(btnAssign, &QPushButton::clicked, this, [this] { btnAssignClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (TFormChild* host = TFormChild::HostOf(this))
            host->SetModalResult(rt::mrOk);
        else
            Close();
    });
}

void TKx2CustomJoystickFrm::listCommands() {
    const QSignalBlocker block(lbCommands);
    lbCommands->clear();
    if (const QListWidgetItem* category = lbCategories->currentItem()) {
        const auto commands = m_categories.value(category->data(Qt::UserRole).toString());
        for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
            auto* item = new QListWidgetItem(ShortcutCommandText(it.value().data()), lbCommands);
            item->setData(Qt::UserRole + 1, it.value() ? it.value()->Name() : QString());
            item->setData(Qt::UserRole, it.key());
        }
    }
    edCurrentShortcut->clear();
    edNewShortcut->setCurrentIndex(0);
}

void TKx2CustomJoystickFrm::lbCategoriesClick() {
    listCommands();
    btnRemove->setEnabled(false);
}

rt::TAction* TKx2CustomJoystickFrm::SelectedAction() const {
    const QListWidgetItem* item = lbCommands ? lbCommands->currentItem() : nullptr;
    return item ? m_index.value(item->data(Qt::UserRole).toString()).data() : nullptr;
}

void TKx2CustomJoystickFrm::lbCommandsClick() {
    rt::TAction* action = SelectedAction();
    if (!action)
        return;
    edCurrentShortcut->clear();
    edNewShortcut->setCurrentIndex(0);
    lblDescription->setText(action->toolTip() == action->text() ? QString() : action->toolTip());
    const int code = ShortcutBindings().GetJoyStick
                         ? ShortcutBindings().GetJoyStick(QString::number(action->Tag))
                         : 0;
    if (code != 0)
        edCurrentShortcut->setText(JoyStickToText(QChar(ushort(code))));
    btnRemove->setEnabled(true);
    edNewShortcut->setFocus();
}

void TKx2CustomJoystickFrm::edNewShortcutChange() {
    const bool any = !edNewShortcut->currentText().isEmpty();
    btnAssign->setEnabled(any);
    if (!any) {
        lblCurrent->hide();
        lblAssignedTo->hide();
    }
}

void TKx2CustomJoystickFrm::OnJoystickCaptured(const QString& name) {
    const int at = edNewShortcut->findText(name);
    if (at <= 0)
        return;
    edNewShortcut->setCurrentIndex(at);
    edNewShortcutChange();
}

int TKx2CustomJoystickFrm::lineOf(const QString& text) {
    return MapLineOf(JoystickMapLines, text);
}

void TKx2CustomJoystickFrm::btnAssignClick() {
    const QString name = edNewShortcut->currentData().toString();
    rt::TAction* action = SelectedAction();
    if (name.isEmpty() || !action)
        return;
    const int code = TextToJoyStick(name).unicode();
    if (code == 0) {
        QApplication::beep();
        edNewShortcut->setFocus();
        return;
    }
    const QString tag = QString::number(action->Tag);
    if (const int line = lineOf(name); line >= 0) {
        const QString holder = JoystickMapLines[line].section(u'=', -1);
        if (holder != tag && m_index.contains(holder)) {
            const rt::TAction* other = m_index.value(holder).data();
            KX2ShowMessage(
                (rt::moduleText(QStringLiteral("Key already assigned to [%1 -> %2]")) + u' ')
                    .arg(other ? rt::moduleText(other->Category) : QString(),
                         other ? ShortcutCommandText(other) : holder));
        }
        // Held by this command already, or by one this view does not list: left as it is.
        return;
    }
    const int old = ShortcutBindings().GetJoyStick ? ShortcutBindings().GetJoyStick(tag) : 0;
    if (old != 0) {
        if (const int line = lineOf(JoyStickToText(QChar(ushort(old)))); line >= 0) {
            JoystickMapLines.removeAt(line);
            if (OnJoystickChange)
                OnJoystickChange(tag, false, old);
        }
    }
    if (OnJoystickChange)
        OnJoystickChange(tag, true, code);
    JoystickMapLines << name + u'=' + tag;
    zubLogMsg(QStringLiteral("JoyStick mapping key %1 assigned to [%2->%3]")
                  .arg(name, action->Category, action->Name()),
              zubLogInfo);
    edCurrentShortcut->setText(name);
}

void TKx2CustomJoystickFrm::btnRemoveClick() {
    rt::TAction* action = SelectedAction();
    const QString name = edCurrentShortcut->text();
    if (name.isEmpty() || !action)
        return;
    const QString tag = QString::number(action->Tag);
    const int code = ShortcutBindings().GetJoyStick ? ShortcutBindings().GetJoyStick(tag) : 0;
    if (OnJoystickChange)
        OnJoystickChange(tag, false, code);
    if (const int line = lineOf(name); line >= 0)
        JoystickMapLines.removeAt(line);
    edCurrentShortcut->clear();
    zubLogMsg(QStringLiteral("JoyStick mapping key %1 removed for %2").arg(name, action->Name()),
              zubLogInfo);
}

void TKx2CustomJoystickFrm::btnSaveClick() {
    if (ShortcutBindings().ExportJoystickMap)
        ShortcutBindings().ExportJoystickMap();
}

void TKx2CustomJoystickFrm::btnLoadClick() {
    if (ShortcutBindings().ImportJoystickMap && !ShortcutBindings().ImportJoystickMap().isEmpty())
        lbCommandsClick();
}
