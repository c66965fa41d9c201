#pragma once

#include "ChangeNotifier.h"
#include "eColorManager.h"
#include "rtColor.h"
#include "rtShortCut.h"

#include <QLineEdit>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;
namespace Fennick {
class TColorEdit;
class TeButton;
}  // namespace Fennick
namespace rt {
class ClockTimer;
}

// A preset or button caption as a quantity: "1,500", "20K", "5M" or a plain number, upper
// case and trimmed first. False when it reads as no 32-bit quantity ("1.5K" among them).
bool ParsePresetQuantity(const QString& caption, int& quantity);

// What both quantity edits share: the value read from and written to a text, the lot
// stepping, the K and M multipliers, the ten presets and their shortcut map.
class TQuantityRules {
public:
    // The key bound to a shortcut tag: the main window's key table, which installs this
    // lookup; no key while none is installed.
    static std::function<rt::TShortCut(const QString& tag)> ShortCutOfTag;

    int LotSize = 1000;
    int MinValue = 0, MaxValue = 0;
    // The most lots a quantity may hold (0 for no such limit): the largest quantity grows
    // with the lot size.
    int MaxLotCount = 0;
    int Increment = 1;
    bool SupportFraction = false;
    int FractionDecimal = 5;
    double FractionIncrement = 0;
    bool PerSizeChecked = false;
    bool MultiplierKeys = false;
    bool PresetKeys = true;
    // The inner edit of the composite reads every digit, the point included.
    bool DigitsPastPoint = false;
    QString ValueMask = QStringLiteral("#,##0");
    // Preset tag "1501".."1510" -> text; shortcut text -> tag (absent until first used).
    QStringList PresetTexts;
    std::unique_ptr<QStringList> ShortcutMap;

    std::function<QString()> text;
    std::function<void(const QString&)> setText;

    // -1 for a text that is no quantity (digits that overflow a 32-bit quantity, letters,
    // a sign): every ticket refuses a quantity of 0 or below, and the edit keeps the text
    // on leaving so the user sees what was refused.
    int GetValue() const;
    bool Readable() const;
    double GetDoubleValue() const;
    void SetValue(int value);
    void SetDoubleValue(double value);
    int CheckValue(int value) const;
    double CheckValue(double value) const;
    // One step up or down by lot (or by FractionIncrement).
    void Step(bool up);
    // K, space or M: times a thousand (M twice while it stays small enough).
    bool Multiply(int key);
    int GetQtyMapValue(const QString& tag) const;
    void SetShortcutMap(const QString& tag, rt::TShortCut shortcut, bool assign);
    void InitialShortcutMap();
    void UpdateQtyMap();
    // The preset tag bound to the key event, empty when none.
    QString TagOfKey(const QKeyEvent* event) const;
    // Applies the key steps of the edits (arrows excluded): multipliers and presets; true
    // when the caret should go to the end.
    bool ApplyKey(QKeyEvent* event);
    // Keeps the shortcut map in step with the program's shortcut tables.
    [[nodiscard]] TNotifyHandle ListenShortcuts(QObject* owner);
};

// The order quantity field: an edit with two spin buttons, whole or decimal quantities.
class TQuantityEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQuantityEdit(QWidget* owner = nullptr);
    ~TQuantityEdit() override;

    int Value() const { return m_rules.GetValue(); }
    void SetValue(int value) { m_rules.SetValue(value); }
    double doubleValue() const { return m_rules.GetDoubleValue(); }
    void SetValue(double value) { m_rules.SetDoubleValue(value); }
    int CheckValue(int value) const { return m_rules.CheckValue(value); }
    double CheckValue(double value) const { return m_rules.CheckValue(value); }

    int LotSize() const { return m_rules.LotSize; }
    void SetLotSize(int lot) {
        if (lot > 0)
            m_rules.LotSize = lot;
    }
    void SetMinValue(int v) { m_rules.MinValue = v; }
    void SetMaxValue(int v) { m_rules.MaxValue = v; }
    void SetMaxLotCount(int lots) { m_rules.MaxLotCount = std::max(0, lots); }
    void SetSupportFraction(bool on) { m_rules.SupportFraction = on; }
    void SetFractionDecimal(int decimals) { m_rules.FractionDecimal = decimals; }
    void SetFractionIncrement(double step) { m_rules.FractionIncrement = step; }
    void SetButtonVisible(bool show);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor colour);
    void SetButtonColor(rt::TColor colour);
    void SetArrowColor(rt::TColor colour);

    bool EditorEnabled = true;
    bool EntryColorsOnFocus = true;
    std::function<void(QObject* sender)> OnButtonClick;

    void UpClick();
    void DownClick();
    bool IsValidChar(QChar ch) const;
    // Plays a shortcut into the edit; the preset keys stay on from then on.
    void SetQtyByShortcut(rt::TShortCut shortcut);
    int GetQtyMapValue(const QString& tag) const { return m_rules.GetQtyMapValue(tag); }
    void SetShortcutMap(const QString& tag, rt::TShortCut shortcut, bool assign) {
        m_rules.SetShortcutMap(tag, shortcut, assign);
    }
    void UpdateQtyEditor();
    void UpdateColor(void* data = nullptr, void* custom = nullptr);
    TQuantityRules& Rules() { return m_rules; }
    Fennick::TeButton* UpButton() const { return m_up; }
    Fennick::TeButton* DownButton() const { return m_down; }
    rt::ClockTimer* RepeatTimer() const { return m_timer.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutButtons();
    void recolourButtons();
    void repeatTick();
    // A spin button's click: one step (a beep when read-only), then focus and selection.
    void buttonClick(bool up);

    TQuantityRules m_rules;
    Fennick::TeButton* m_up = nullptr;
    Fennick::TeButton* m_down = nullptr;
    bool m_buttonVisible = true;
    int m_direction = 0;
    std::unique_ptr<rt::ClockTimer> m_timer;
    rt::TColor m_borderColor = rt::TColor(0xFBCEB6);
    rt::TColor m_buttonColor = rt::clWindow;
    rt::TColor m_arrowColor = rt::TColor(0x85614D);
    Fennick::ColorUpdateRegistration m_colourRegistration;
    TNotifyHandle m_shortcutHandle, m_prefHandle;
};

// The composite quantity field: an inner edit, two spin buttons and a caption under the
// edit; whole quantities only, and it steps on the mouse wheel.
class TQuantityEditM : public QWidget {
    Q_OBJECT
public:
    explicit TQuantityEditM(QWidget* owner = nullptr);
    ~TQuantityEditM() override;

    int Value() const { return m_rules.GetValue(); }
    void SetValue(int value) { m_rules.SetValue(value); }
    int LotSize() const { return m_rules.LotSize; }
    void SetLotSize(int lot) {
        if (lot > 0)
            m_rules.LotSize = lot;
    }
    void SetMinValue(int v) { m_rules.MinValue = v; }
    void SetMaxValue(int v) { m_rules.MaxValue = v; }
    QString Text() const;
    void SetText(const QString& text);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    Fennick::TColorEdit* Edit() const { return m_edit; }
    QLabel* CaptionLabel() const { return m_label; }

    bool EditorEnabled = true;
    std::function<void(QObject* sender)> OnButtonClick;
    // The inner edit's key and focus events, as the composite's own.
    std::function<void(QObject* sender, int key, Qt::KeyboardModifiers shift)> OnKeyDown, OnKeyUp;
    std::function<void(QObject* sender, QChar key)> OnKeyPress;
    std::function<void(QObject* sender)> OnEnter, OnExit;
    // The inner edit selects its whole text when it takes the focus.
    bool AutoSelect = true;

    // Forwarded to the inner edit.
    QFont EditFont() const;
    void SetEditFont(const QFont& font);
    int SelStart() const;
    void SetSelStart(int position);
    void UpdateCustomLabelFont(const QFont& font);

    void UpClick();
    void DownClick();
    void EditSetFocus();
    bool IsValidChar(QChar ch) const;
    void UpdateCustomLabelValue(const QString& text, bool visible);
    void UpdateQtyEditor();
    void UpdateColor(void* data = nullptr, void* custom = nullptr);
    TQuantityRules& Rules() { return m_rules; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(bool up);
    void layoutParts();
    TQuantityRules m_rules;
    Fennick::TColorEdit* m_edit = nullptr;
    Fennick::TeButton* m_up = nullptr;
    Fennick::TeButton* m_down = nullptr;
    QLabel* m_label = nullptr;
    bool m_enableMouseWheel = false;
    int m_direction = 0;
    int m_labelTop = 0, m_labelLeft = 0;
    std::unique_ptr<rt::ClockTimer> m_timer;
    Fennick::ColorUpdateRegistration m_colourRegistration;
    TNotifyHandle m_shortcutHandle, m_prefHandle;
};
