#pragma once

#include "FennickSet.h"

#include <QStringList>

// The position effect of an order: Open 1, Close 2 and, on the markets that have it, Close
// Today 4; 0 when not specified.
class TOpenCloseSelect : public Fennick::TColorCombobox {
    Q_OBJECT
public:
    explicit TOpenCloseSelect(QWidget* owner = nullptr);

    int Value() const;
    void SetValue(int code);
    void SetExchange(const QString& exchange);
    void SetLabelMode(int mode);
    // Every selection is one an order may carry: "Not Specify" goes out without a position
    // effect and the market applies its own.
    bool IsValidSelection() const { return true; }
    const QStringList& CloseTodayMarkets() const { return m_closeTodayMarkets; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void addOnce(const QString& text);
    int m_labelMode = 0;
    QStringList m_closeTodayMarkets;
};
