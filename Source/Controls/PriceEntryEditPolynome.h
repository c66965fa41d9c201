#pragma once

#include "ChangeNotifier.h"
#include "FennickSet.h"
#include "eButton.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class TSpreadTable;


// The price box of the strategy entry: a plain price (shown with thousands separators and
// stepped a tick at a time) or a price formula over market variables ("A+0.5"), which it
// keeps as written apart from blanks and case. The arrows are offered for plain prices only.
class TPriceEntryEditPolynome : public QWidget {
    Q_OBJECT
public:
    explicit TPriceEntryEditPolynome(QWidget* owner = nullptr);

    // The box read as a number (0 for what is not one; a negative only with Negative).
    double Value() const;
    void SetValue(double value);
    // The box as text, trimmed and upper-cased.
    QString PolyValue() const;
    void SetPolyValue(const QString& text);
    bool isPolyValue() const;
    // A plain number: after dropping commas only digits, '.' and '-'.
    static bool isNumeric(const QString& text);

    void SetSpread(TSpreadTable* table);
    TSpreadTable* Spread() const { return m_spread; }
    double Increment = 1;
    double MaxValue = 2000000000;
    double MinValue = -2000000000;
    bool Negative = false;
    bool EditorEnabled = true;
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;

    bool IsValidChar(QChar c) const;
    void UpClick();
    void DownClick();

    QLineEdit* Edit() const;
    Fennick::TeButton* UpButton() const { return m_up; }
    Fennick::TeButton* DownButton() const { return m_down; }
    // The data, border and button colours of the colour manager.
    void UpdateColor(void* = nullptr, void* = nullptr);
    void UpdateQtyEditor();

    std::function<void()> OnExit;
    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void AdjustValue(bool up);
    void Edit_OnChange_Handler();
    double CheckValue(double v) const;

    Fennick::ColorUpdateRegistration m_colourRegistration;
    Fennick::TColorEdit* m_edit = nullptr;
    Fennick::TeButton* m_up = nullptr;
    Fennick::TeButton* m_down = nullptr;
    TSpreadTable* m_spread = nullptr;
    bool m_enableMouseWheel = false;
    TNotifyHandle m_prefHandle;
};
