#pragma once

#include <QPushButton>

// A colour of the settings pages: shows its colour and, when pressed, asks for another through
// the runtime's colour dialog. It keeps the value as the configuration string writes it, so a
// system colour read from a stored string is written back unchanged.
class TChartColorButton : public QPushButton {
public:
    explicit TChartColorButton(const QString& caption, QWidget* parent = nullptr);

    qint64 Value() const { return m_value; }
    void SetValue(qint64 value);

private:
    void Choose();

    qint64 m_value = 0;
};
