#pragma once

#include <QLineEdit>

#include <functional>

class QComboBox;

// A single-line edit with a drop-down list embedded at its right edge. The text stops short
// of the list, the control is never lower than its font needs, and Enter inserts nothing.
class TComboEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TComboEdit(QWidget* parent = nullptr);

    QComboBox* combo() const { return m_combo; }
    bool comboVisible() const { return m_comboVisible; }
    void setComboVisible(bool visible);
    // The list's width W (0 unless set).
    int comboWidth() const { return m_comboWidth; }
    void setComboWidth(int width);

    // 4 x the border height + the smaller character height of the system and the control's
    // font / 4 + the control's character height + 2.
    int GetMinHeight() const;

    std::function<void(QObject* sender)> OnButtonClick;

protected:
    void ButtonClickHandler(QObject* sender);
    // The text runs from the left edge to the client width less W less 2 pixels.
    void SetEditRect();
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    static bool isEnter(const QKeyEvent* event);

private:
    void placeCombo();

    QComboBox* m_combo;
    bool m_comboVisible = true;
    int m_comboWidth = 0;
};
