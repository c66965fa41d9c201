#pragma once

#include "ChangeNotifier.h"
#include "eColorManager.h"
#include "rtColor.h"

#include <QLineEdit>

#include <functional>
#include <memory>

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
    bool bondActive() const { return isBondFormatPrice && Denominator != 0 && Denominator != -1; }

private:
    // The question is asked once per text; while it is open, nested reads keep the value.
    bool m_asking = false;
    QString m_answeredText;
    bool m_answerReset = false;
};

// The order price field: an edit with two spin buttons inside its right edge.
class TPriceEntryEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPriceEntryEdit(QWidget* owner = nullptr);
    ~TPriceEntryEdit() override;

    double Value() { return GetValue(); }
    double GetValue() { return m_rules.GetValue(); }
    void SetValue(double value) { m_rules.SetValue(value); }
    double GetValueWithoutWarn() const { return m_rules.GetValueWithoutWarn(); }
    double ValidateValue(double value) { return m_rules.ValidateValue(value); }
    double CheckValue(double value) const { return m_rules.CheckValue(value); }
    void ClearView() { setText(QStringLiteral("0.0")); }
    void AdjustValue(int key) { m_rules.AdjustValue(key); }

    TSpreadTable* Spread() const { return m_rules.Spread; }
    void SetSpread(TSpreadTable* table);
    void SetButtonVisible(bool show);
    bool ButtonVisible() const { return m_buttonVisible; }

    TPriceEntryRules& Rules() { return m_rules; }
    bool AutoFillNullToZero = true;
    bool EditorEnabled = true;
    bool SpreadButtonVisible = true;

    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor colour);
    rt::TColor ButtonColor() const { return m_buttonColor; }
    void SetButtonColor(rt::TColor colour);
    rt::TColor ArrowColor() const { return m_arrowColor; }
    void SetArrowColor(rt::TColor colour);
    int ButtonWidth() const;
    void SetButtonWidth(int width);

    std::function<void(QObject* sender)> OnButtonClick;

    void UpClick();
    void DownClick();
    void UpdateColor(void* data = nullptr, void* custom = nullptr);
    void UpdatePriceEditor();
    bool IsValidChar(QChar ch) const;
    Fennick::TeButton* UpButton() const { return m_up; }
    Fennick::TeButton* DownButton() const { return m_down; }
    rt::ClockTimer* RepeatTimer() const { return m_timer.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutButtons();
    void recolourButtons();
    void repeatTick();
    void startRepeat(int direction);

    TPriceEntryRules m_rules;
    Fennick::TeButton* m_up = nullptr;
    Fennick::TeButton* m_down = nullptr;
    bool m_buttonVisible = true;
    bool m_enableMouseWheel = false;
    int m_autoIncDirection = 0;
    std::unique_ptr<rt::ClockTimer> m_timer;
    rt::TColor m_borderColor = rt::TColor(0xFBCEB6);  // RGB 182, 206, 251
    rt::TColor m_buttonColor = rt::clWindow;
    rt::TColor m_arrowColor = rt::TColor(0x85614D);  // RGB 77, 97, 133
    Fennick::ColorUpdateRegistration m_colourRegistration;
    TNotifyHandle m_prefHandle;
};
