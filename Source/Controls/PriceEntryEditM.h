#pragma once

#include "PriceEntryEdit.h"

#include <QWidget>

namespace Fennick {
class TColorEdit;
}

// The price field built of parts: an inner colour edit with the two spin buttons beside it.
// It keeps the value rules of the single-edit field; its events name the composite as the
// sender.
class TPriceEntryEditM : public QWidget, public TPriceEntryParts {
    Q_OBJECT
public:
    explicit TPriceEntryEditM(QWidget* owner = nullptr);
    ~TPriceEntryEditM() override;

    // A base price and its direction are the single-edit field's alone.
    bool IsAutoFillZero = true;

    QString Text() const;
    void SetText(const QString& text);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool AutoSelect = true;
    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor colour);

    std::function<void(QObject*sender, int key, Qt::KeyboardModifiers shift)> OnKeyDown, OnKeyUp;
    std::function<void(QObject* sender, QChar key)> OnKeyPress;
    std::function<void(QObject*sender)> OnEnter, OnExit;
    // Runs before a spin button or key steps the value, so the owner can give an empty edit
    // a price to step from.
    std::function<void(QObject* sender, bool up)> OnBeforeStep;

    void UpClick() override;
    void DownClick() override;
    // The inner edit takes the focus when it can.
    void SetFocus();
    void SetEnabled(bool on);
    void UpdateColor(void* data = nullptr, void* custom = nullptr);
    void UpdatePriceEditor();
    Fennick::TColorEdit* Edit() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void coloursChanged() override;

private:
    void step(bool up);
    bool editKeyPress(QKeyEvent* event);

    Fennick::TColorEdit* m_edit = nullptr;
    rt::TColor m_color = rt::clWhite;
    Fennick::ColorUpdateRegistration m_colourRegistration;
    TNotifyHandle m_prefHandle;
};
