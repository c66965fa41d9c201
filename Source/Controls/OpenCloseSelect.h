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
    int LabelMode() const { return m_labelMode; }
    // False for "Not Specify" while the choice is showing and can be changed, so the ticket
    // refuses an order whose position effect was never chosen.
    bool ValidationCheck() const;
    const QStringList& CloseTodayMarkets() const { return m_closeTodayMarkets; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void addOnce(const QString& text);
    int m_labelMode = 0;
    QStringList m_closeTodayMarkets;
};
