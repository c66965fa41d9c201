#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class TKx2SEHKManualTradeEntryFrm;
class TzubOrder;

// "Manual Trade Route": a modal window that sends an existing order on as an SEHK manual
// trade, as a change of that order. Only the order-entry control opens it, with the
// order's number; it has no menu item and is never restored from a layout.
class TKx2ManualTradeRouteFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ManualTradeRouteFrm(QWidget* owner = nullptr);
    ~TKx2ManualTradeRouteFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Manual Trade Route"); }
    int GetFrameCategory() const override { return 5; }
    QString GetMenuCaption() const override { return QStringLiteral("Manual Trade Route"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsDialog() const override { return true; }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsMenuOffered() const override { return false; }
    bool GetFrameLayout() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 300, 510); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    void SetupParam(const QStringList& params) override { SetParams(params); }
    void InitializeColor() override;

    static TKx2ManualTradeRouteFrm* CreateView();
    void SetParams(const QStringList& params);
    bool PlaceRoutedOrder(void* sender, TzubOrder* order);
    void CloseHost();

    TKx2SEHKManualTradeEntryFrm* FEntry = nullptr;
    // Where the change goes; the order-action service's ChangeOrder unless a test sets it.
    std::function<bool(void* sender, TzubOrder* order)> OnChangeOrder;
    bool ClosePending = false;

private:
    TNotifyHandle m_colours;
};
