#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <vector>

class QWidget;
class TzubOrder;
namespace Ostwel {
class ToptionFr;
}

// The "Option Calculator" view: hosts the option calculator frame in the user's colours,
// loads an option when an order of one is copied, and keeps its choices in the layout.
class TKx2CabrosyulatorFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CabrosyulatorFrm(QWidget* owner = nullptr);
    ~TKx2CabrosyulatorFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Option Calculator"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("Cabrosy"); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 500, 280); }
    bool GetFrameLayout() const override { return true; }
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void SetupParam(const QStringList& params) override;
    void InitializeColor() override;

    void CopyOrder(TzubOrder* order);
    // [MarketMon] systemdate as the frame's today; a value that is no date is logged.
    void ApplyDateOverride();

    QWidget* pnlCabrosyulator = nullptr;
    Ostwel::ToptionFr* FOptionFrame = nullptr;

private:
    std::vector<TNotifyHandle> m_handles;
};
