#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <vector>

class QFrame;
class QSplitter;
class TKx2MargniSimFrame;
class TKx2MarginSimulationInfoView;

// "Margin Simulation": the account and its positions on the left, the simulation pad on the
// right. The pad's orders are tried against the account's margin ("Simulate") before they
// are sent ("Submit"); the view follows the globally selected account.
class TKx2MarginSimulationView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MarginSimulationView(QWidget* owner = nullptr);
    ~TKx2MarginSimulationView() override;

    QString GetFrameName() const override { return QStringLiteral("Margin Simulation"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 1100, 550}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("MarginSim"); }
    bool GetIsVisible() const override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    static void ForgetCategoryStyle();

    void AccountSelected(TObjectRef data);

    QFrame* pAcctInfo = nullptr;
    QSplitter* Splitter1 = nullptr;
    QFrame* pSimInfo = nullptr;
    TKx2MarginSimulationInfoView* AccountView = nullptr;
    TKx2MargniSimFrame* Pad = nullptr;

private:
    void build();
    void applyColours();

    std::vector<TNotifyHandle> m_handles;
};
