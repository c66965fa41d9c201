#pragma once

#include "ChangeNotifier.h"
#include "eColorManager.h"
#include "rtColor.h"

#include <QLineEdit>

#include <functional>
#include <memory>

class QKeyEvent;
class QWheelEvent;
class TSpreadTable;
namespace Fennick {
class TeButton;
}
namespace rt {
class ClockTimer;
}

// The bond price texts: whole, blank and n/m in style 1 ("99 1/2"), else whole, "-", ticks
// in 1/denominator and an optional blank and fraction ("99-16 1/2").
namespace BondPriceText {
double genBondValueByStr(const QString& text, int denominator);
QString BondFormatFloat(int denominator, double value);
bool isBondValueValid(const QString& text);
}  // namespace BondPriceText

// What both price edits share: the value rules (reading, writing, clamping, stepping by the
// tick table or the increment, bond texts and the price multiplier) on a text held by the
// control, and the negative-value question.
class TPriceEntryRules {
public:
    double Increment = 1;
    double MinValue = -2000000000.0, MaxValue = 2000000000.0;
    bool Negative = false;
    bool isBondFormatPrice = false;
    int Denominator = 0;
    QString Symbol;
    bool NeedToCheckProdType = true;
    double BaseValue = 0;
    bool DirectAdd = true;
    TSpreadTable* Spread = nullptr;

    std::function<QString()> text;
    std::function<void(const QString&)> setText;
    // The invalid-bond box has been shown; the control takes the focus back.
    std::function<void()> onInvalidBond;
    // Stops the press-and-hold timer before a question.
    std::function<void()> stopRepeat;

    double GetValueWithoutWarn() const;
    double GetValue();
    void SetValue(double value);
    double ValidateValue(double value);
    double CheckValue(double value) const;
    // One step: 38 up, 40 down.
    void AdjustValue(int key);
    // Leaving the field: the text is written again from its value, and an empty text becomes
    // 0 unless autoFill is off.
    void Reformat(bool autoFill);
    bool bondActive() const { return isBondFormatPrice && Denominator != 0 && Denominator != -1; }

private:
    // The question is asked once per text; while it is open, nested reads keep the value.
    bool m_asking = false;
    QString m_answeredText;
    bool m_answerReset = false;
};

// What both price edits do with the user's input, on the line edit that holds the text.
namespace PriceEntryInput {
// Blank, "-", "/", digits, the decimal point and control characters but Enter; with the
// editor locked, only control characters but backspace.
bool IsValidChar(QChar ch, bool editorEnabled);
// The step a key press asks for (38 up, 40 down), 0 for any other key and for the cursor
// keys while the buttons wait for a tick table.
int StepKey(const QKeyEvent* event, bool spreadButtonVisible, bool haveTable);
// A key the edit must not see: paste and cut of a locked or read-only editor, backspace of a
// locked one, line feed and the characters IsValidChar refuses.
bool Refuses(const QKeyEvent* event, bool editorEnabled, bool readOnly);
// Refuses beside the field a typed character it cannot take (not the keys the form acts on).
void SignRefusedKey(QWidget* field, const QKeyEvent* event, bool editorEnabled, bool readOnly);
// A spin step on the edit: a beep when it is read-only, else one step; then the click event
// and the focus with the text selected.
void Spin(TPriceEntryRules& rules, QLineEdit* edit, bool up, QObject* sender,
          const std::function<void(QObject*)>& onButtonClick);
}  // namespace PriceEntryInput

// The wheel switch and the press-and-hold timer of a price edit, from the user's settings.
class TPriceEntryRepeat {
public:
    ~TPriceEntryRepeat();
    // EnableMouseWheel, PrcEdtAutoInc and PrcEdtAutoIncInterval, read again; holding ends.
    void Update(std::function<void()> tick);
    // 1 up, 2 down; 0 on release.
    void Hold(int direction);
    void Stop();
    int Direction() const { return m_direction; }
    bool MouseWheel() const { return m_mouseWheel; }
    rt::ClockTimer* Timer() const { return m_timer.get(); }

private:
    std::unique_ptr<rt::ClockTimer> m_timer;
    int m_direction = 0;
    bool m_mouseWheel = false;
};

// What both price edits are beside their widget: the value rules, the two spin buttons that
// follow the tick table, press-and-hold, and the frame and button colours.
class TPriceEntryParts {
public:
    virtual ~TPriceEntryParts();

    double Value() { return GetValue(); }
    double GetValue() { return m_rules.GetValue(); }
    void SetValue(double value) { m_rules.SetValue(value); }
    double GetValueWithoutWarn() const { return m_rules.GetValueWithoutWarn(); }
    double ValidateValue(double value) { return m_rules.ValidateValue(value); }
    double CheckValue(double value) const { return m_rules.CheckValue(value); }
    void ClearView() { m_rules.setText(QStringLiteral("0.0")); }
    void AdjustValue(int key) { m_rules.AdjustValue(key); }
    TPriceEntryRules& Rules() { return m_rules; }

    TSpreadTable* Spread() const { return m_rules.Spread; }
    void SetSpread(TSpreadTable* table);
    void SetButtonVisible(bool show);
    bool EditorEnabled = true;
    bool SpreadButtonVisible = true;

    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor colour);
    rt::TColor ButtonColor() const { return m_buttonColor; }
    void SetButtonColor(rt::TColor colour);
    rt::TColor ArrowColor() const { return m_arrowColor; }
    void SetArrowColor(rt::TColor colour);

    std::function<void(QObject* sender)> OnButtonClick;

    // The spin buttons' clicks, also run by the cursor keys and the wheel.
    virtual void UpClick() = 0;
    virtual void DownClick() = 0;
    bool IsValidChar(QChar ch) const { return PriceEntryInput::IsValidChar(ch, EditorEnabled); }
    Fennick::TeButton* UpButton() const { return m_up; }
    Fennick::TeButton* DownButton() const { return m_down; }
    rt::ClockTimer* RepeatTimer() const { return m_repeat.Timer(); }

protected:
    // The buttons on owner; a click runs step, holding runs the repeat timer.
    void createButtons(QWidget* owner, std::function<void(bool up)> step);
    // A wheel turn steps while the user's settings allow it; false leaves the event alone.
    bool wheelSteps(QWheelEvent* event);
    // After the buttons showed or hid.
    virtual void buttonsChanged() {}
    // After a colour changed: the frame takes the border colour and repaints.
    virtual void coloursChanged() = 0;
    // The scheme's colours, without the change events.
    void takeSchemeColours();
    void recolourButtons();

    TPriceEntryRules m_rules;
    Fennick::TeButton* m_up = nullptr;
    Fennick::TeButton* m_down = nullptr;
    bool m_buttonVisible = true;
    TPriceEntryRepeat m_repeat;
    rt::TColor m_borderColor = rt::TColor(0xFBCEB6);  // RGB 182, 206, 251
    rt::TColor m_buttonColor = rt::clWindow;
    rt::TColor m_arrowColor = rt::TColor(0x85614D);  // RGB 77, 97, 133
};

// The order price field: an edit with two spin buttons inside its right edge.
class TPriceEntryEdit : public QLineEdit, public TPriceEntryParts {
    Q_OBJECT
public:
    explicit TPriceEntryEdit(QWidget* owner = nullptr);
    ~TPriceEntryEdit() override;

    bool AutoFillNullToZero = true;

    void UpClick() override;
    void DownClick() override;
    void UpdateColor(void* data = nullptr, void* custom = nullptr);
    void UpdatePriceEditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void buttonsChanged() override { layoutButtons(); }
    void coloursChanged() override { update(); }

private:
    void layoutButtons();
    void repeatTick();

    Fennick::ColorUpdateRegistration m_colourRegistration;
    TNotifyHandle m_prefHandle;
};
