#pragma once

#include "FennickSet.h"

// A plain drop-down list that takes the entry colours while focused.
class TKX2ComboBox : public Fennick::TColorCombobox {
    Q_OBJECT
public:
    explicit TKX2ComboBox(QWidget* owner = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
