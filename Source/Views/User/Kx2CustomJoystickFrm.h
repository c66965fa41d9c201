#pragma once

#include "FrameKx2Base.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace rt {
class TAction;
}

// "Customize Joystick": binds the four buttons and four moves of the joystick to the views'
// commands. While it is open a joystick input selects that input here instead of running
// its command; the map is saved to the user's file when the view goes.
class TKx2CustomJoystickFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CustomJoystickFrm(QWidget* owner = nullptr);
    ~TKx2CustomJoystickFrm() override;

    QString GetFrameName() const override { return QStringLiteral("CustomJoyStick"); }
    int GetFrameCategory() const override { return 2; }
    int GetFrameMenuItemIndex() const override { return 1; }
    QString GetMenuCaption() const override { return QStringLiteral("Customize Joystick"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 455, 320); }
    TFrameKx2Base* Clone() override;

    void CreateView();
    void lbCategoriesClick();
    void lbCommandsClick();
    void btnAssignClick();
    void btnRemoveClick();
    void btnSaveClick();
    void btnLoadClick();
    void OnJoystickCaptured(const QString& name);

    rt::TAction* SelectedAction() const;
    QStringList Categories() const { return m_categories.keys(); }

    std::function<void(const QString& tag, bool assign, int code)> OnJoystickChange;

    QListWidget *lbCategories = nullptr, *lbCommands = nullptr;
    QComboBox* edNewShortcut = nullptr;
    QLineEdit* edCurrentShortcut = nullptr;
    QPushButton *btnAssign = nullptr, *btnRemove = nullptr, *btnSave = nullptr,
                *btnLoad = nullptr, *btnClose = nullptr;
    QLabel *lblCurrent = nullptr, *lblAssignedTo = nullptr, *lblDescription = nullptr;

private:
    void listCommands();
    void edNewShortcutChange();
    static int lineOf(const QString& name);

    QMap<QString, QMap<QString, QPointer<rt::TAction>>> m_categories;
    QMap<QString, QPointer<rt::TAction>> m_index;
    bool m_prototype = true;
};
