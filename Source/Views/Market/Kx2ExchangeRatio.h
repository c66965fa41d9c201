#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QStringList>

#include <vector>

class TCurrencyData;
namespace rt {
class TStringGrid;
}

// "Exchange Ratio": every known currency with its rate to the base currency, one row per
// currency in the currency model's order; a rate update rewrites only its own row.
class TKx2ExchangeRatio : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ExchangeRatio(QWidget* owner = nullptr);
    ~TKx2ExchangeRatio() override;

    QString GetFrameName() const override { return QStringLiteral("Exchange Ratio"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Exchange Ratio"); }
    QString GetTitleCaption() const override { return QStringLiteral("Exchange Ratio"); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override;
    // Tests: the category style is read again.
    static void ForgetCategoryStyle();

    // Writes the currency's row, adding it at the end when the code is new. A code keeps no
    // "=" (rate items are named "<code>=").
    void UpdateCurrencyRow(TCurrencyData* data);
    void OnColorUpdate();
    void OnFontUpdate();
    // The grid row of a code; -1 when not listed.
    int RowOf(const QString& code) const;

    rt::TStringGrid* grid = nullptr;

private:
    void build();

    QStringList m_rows;
    std::vector<TNotifyHandle> m_handles;
};
