#pragma once

#include "FrameKx2Base.h"
#include "rtShortCut.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace rt {
class TAction;
class TStringGrid;
}

class QKeyEvent;

// The key capture of a shortcut field: Backspace empties it, a key the capture filter takes
// shows as its shortcut text, everything else (typed characters among them) is swallowed.
// Esc empties the field (escClears) or is left to the window. True when the event was taken;
// captured tells that a key landed in the field.
bool CaptureShortcutKey(QLineEdit* field, QKeyEvent* event, const QString& style, bool escClears,
                        bool& captured);

class QBoxLayout;
class QGridLayout;

// The command picker that the classic keyboard view and the joystick view share: the two
// lists, the key fields, Assign, Remove, the file buttons and the holder labels, laid out on a
// grid around the view's own new-key field; then the description and Close below.
struct TCommandControls {
    QListWidget *lbCategories = nullptr, *lbCommands = nullptr;
    QLineEdit* edCurrentShortcut = nullptr;
    QPushButton *btnAssign = nullptr, *btnRemove = nullptr, *btnSave = nullptr, *btnLoad = nullptr,
                *btnClose = nullptr;
    QLabel *lblCurrent = nullptr, *lblAssignedTo = nullptr, *lblDescription = nullptr;
};
void BuildCommandGrid(QWidget* parent, QGridLayout* grid, QWidget* newKey, TCommandControls& c);
void BuildDescriptionAndClose(QWidget* parent, QBoxLayout* root, TCommandControls& c);

// The preview of a preset style: its action names (or their preset texts) and keys.
class TKx2ShortCutPreviewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ShortCutPreviewFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("ShortCutPreview"); }
    QString GetTitleCaption() const override { return QStringLiteral("Shortcut Preview"); }
    bool GetIsDialog() const override { return true; }
    bool GetIsMenuOffered() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 270, 500); }
    void ShowStyle(const QString& name);
    rt::TStringGrid* StringAlignGrid1 = nullptr;
};

// "Customize Keyboard" (the classic view): a preset style to apply, or a command picked by
// category and a key pressed for it. Every change goes straight into the session's map and
// the registry; the map is saved to the user's file when the view goes.
class TKx2CustomKeyBoardFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CustomKeyBoardFrm(QWidget* owner = nullptr);
    ~TKx2CustomKeyBoardFrm() override;

    QString GetFrameName() const override { return QStringLiteral("CustomKeyBoard"); }
    int GetFrameCategory() const override { return 2; }
    QString GetMenuCaption() const override { return QStringLiteral("Customize Keyboard"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 455, 395); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    // Collects the commands of every entitled view and the registry's own.
    void CreateView();
    void lbCategoriesClick();
    void lbCommandsClick();
    void btnAssignClick();
    void btnRemoveClick();
    void btnApplyStyleClick();
    void btnPreviewClick();
    void btnSaveClick();
    void btnLoadClick();

    // The selected command, nullptr when none.
    rt::TAction* SelectedAction() const;
    QStringList Categories() const { return m_categories.keys(); }

    std::function<void(const QString& tag, bool assign, rt::TShortCut shortCut)> OnShortcutChange;

    QComboBox* cmbStyle = nullptr;
    QPushButton *btnApplyStyle = nullptr, *btnPreview = nullptr, *btnAssign = nullptr,
                *btnRemove = nullptr, *btnSave = nullptr, *btnLoad = nullptr, *btnClose = nullptr;
    QListWidget *lbCategories = nullptr, *lbCommands = nullptr;
    QLineEdit *edNewShortcut = nullptr, *edCurrentShortcut = nullptr;
    QLabel *lblCurrent = nullptr, *lblAssignedTo = nullptr, *lblDescription = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addAction(rt::TAction* action);
    void listCommands();
    void edNewShortcutChange();
    void showHolder();
    QString holderText(const QString& tag) const;
    // The line of KeyboardMapLines named by a shortcut text, -1 when none.
    static int lineOf(const QString& text);

    // Category -> (tag text -> action), both in text order.
    QMap<QString, QMap<QString, QPointer<rt::TAction>>> m_categories;
    QMap<QString, QPointer<rt::TAction>> m_index;  // tag text -> action
    QString m_style;
    bool m_captured = false;
    bool m_prototype = true;
};
