/*
 * Declares a keyboard editor made of rows, tabs and a style selector, which one window holds by
 * pointer. A row hands its work out through std::function hooks, and their signatures match
 * ConfirmOverride, ValidateShortcut, AssignShortcut and RemoveShortcut of the tab frame. The tab
 * frame finds its rows by integer tag and keeps the changed flag; its own hook passes a tag, an
 * assign flag and a key outwards.
 */
#pragma once

#include "FrameKx2Base.h"
#include "rtAction.h"
#include "rtShortCut.h"

#include <QFrame>
#include <QHash>
#include <QMap>
#include <QPointer>

#include <functional>

// Forward declarations are enough for the pointers below; a source that calls into these widgets
// has to include their headers itself.
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace rt {
class TAction;
}

// One command on a tab: its preset text, a key field, Assign and Remove.
class TKx2Shortcutfrme : public QFrame {
    Q_OBJECT
public:
    explicit TKx2Shortcutfrme(QWidget* parent = nullptr);
    void SetAction(rt::TAction* action);
    rt::TAction* Action() const { return m_action; }
    rt::TShortCut GetCurrentShortcut() const;
    void btnAssignClick();
    void btnRemoveClick();

    // Calling an empty std::function throws std::bad_function_call, so each of these four hooks
    // has to be set, or tested, before use.
    std::function<bool(const QString& text, QString& message)> OnConflictCheck;
    std::function<bool(rt::TAction* action, rt::TShortCut shortCut)> OnValidateShortcut;
    std::function<void(TKx2Shortcutfrme* row, rt::TShortCut shortCut)> OnAssignShortcut;
    std::function<bool(TKx2Shortcutfrme* row, rt::TShortCut shortCut)> OnRemoveShortcut;
    QString Style;  // the style whose capture rules apply

    QLabel* lbl1 = nullptr;
    QLineEdit* edt1 = nullptr;
    QPushButton *btnAssign = nullptr, *btnRemove = nullptr;

protected:
    // Receives events just from objects that had this row installed as their filter; returning
    // true keeps an event from the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // QPointer turns null by itself when the action is destroyed, so Action() can return null even
    // after SetAction was given a live one.
    QPointer<rt::TAction> m_action;
};

// The tabs of commands, one per category, and the map edits they make.
class TKx2ShortcutTabFrme : public QFrame {
    Q_OBJECT
public:
    explicit TKx2ShortcutTabFrme(QWidget* parent = nullptr);
    void BuildPages(int width, int height);
    void RefreshRows();
    void SaveIfChanged();
    bool Changed() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    // An unknown tag gives a null pointer and adds no entry to the hash.
    TKx2Shortcutfrme* Row(int tag) const { return m_rows.value(tag); }

    bool ConfirmOverride(const QString& text, QString& message);
    bool ValidateShortcut(rt::TAction* action, rt::TShortCut shortCut);
    void AssignShortcut(TKx2Shortcutfrme* row, rt::TShortCut shortCut);
    bool RemoveShortcut(TKx2Shortcutfrme* row, rt::TShortCut shortCut);

    std::function<void(const QString& tag, bool assign, rt::TShortCut shortCut)> OnShortcutChange;
    QGroupBox* gbManual = nullptr;
    QTabWidget* pgc1 = nullptr;
    // Held by value apart from the Style of each row, so assigning one leaves the others as they
    // were.
    QString Style;

private:
    enum class Holder { None, Shown, Hidden };
    Holder FindRowByShortcut(const QString& text, int& tag) const;
    static int lineOf(const QString& text);

    QHash<int, TKx2Shortcutfrme*> m_rows;
    bool m_changed = false;
    bool m_newCategoryStyle = false, m_splitOrder = false, m_lockShortCut = false,
         m_aoBuySellQty = false;
};

// The style selector at the top of the tabbed view.
class TKx2PresetShortcutFrme : public QFrame {
    Q_OBJECT
public:
    explicit TKx2PresetShortcutFrme(QWidget* parent = nullptr);
    void LoadStyles();
    void btnApplyStyleClick();
    void btnPreviewClick();
    std::function<void(const QString& style)> OnApplyStyle;
    QComboBox* cbbStyle = nullptr;
    QPushButton *btnPreview = nullptr, *btnApplyStyle = nullptr;
};

// "Customize Keyboard" where the tabbed layout is chosen: every command on its category's
// tab with its own key field. The user's map is saved on closing after a change.
class TKx2CustomKeyboardTabFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CustomKeyboardTabFrm(QWidget* owner = nullptr);
    ~TKx2CustomKeyboardTabFrm() override;

    QString GetFrameName() const override { return QStringLiteral("CustomKeyBoardTab"); }
    int GetFrameCategory() const override { return 2; }
    QString GetMenuCaption() const override { return QStringLiteral("Customize Keyboard"); }
    // Goes through the virtual call, so a subclass that overrides the menu caption changes the
    // title with it.
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 850, 630); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void ProcessCloseEvent(QObject* sender) override;

    void BuildView();
    void ApplyPresetStyle(const QString& style);
    void btnSaveClick();
    void btnLoadClick();

    TKx2PresetShortcutFrme* Preset = nullptr;
    TKx2ShortcutTabFrme* Editor = nullptr;
    QWidget* pnl1 = nullptr;
    QPushButton *btnSave = nullptr, *btnLoad = nullptr;

private:
    bool m_prototype = true;
};
