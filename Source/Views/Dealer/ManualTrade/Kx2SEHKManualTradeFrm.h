#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <memory>

class TKx2SEHKManualTradeEntryFrm;
class TManuTradeMon;
class TSEHKManuControl;
class TZUBSEHKManuList;

// "Manual Trade" (Dealing): the manual trade entry beside the monitor of the day's SEHK
// manual trades. One working instance lives from its first opening to the end of the
// program, so the list, its alerts and the flashing keep running when its window closes.
class TKx2SEHKManualTradeFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2SEHKManualTradeFrm(QWidget* owner = nullptr);
    ~TKx2SEHKManualTradeFrm() override;

    QString GetFrameName() const override { return QStringLiteral("ManualTrade"); }
    int GetFrameCategory() const override { return 8; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 0; }
    QString GetMenuCaption() const override { return QStringLiteral("Manual Trade"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 951, 580); }
    QString GetRequireEntitlement() const override { return QStringLiteral("ORDManuTr"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    // The working instance, made by the first Clone; nullptr before.
    static TKx2SEHKManualTradeFrm* Working();
    // Forgets the working instance and the process-wide list (tests).
    static void ResetWorking();

    TKx2SEHKManualTradeEntryFrm* Entry() const { return aSEHKManuTrdView; }
    TManuTradeMon* Monitor() const { return aSEHKManuMon; }
    TSEHKManuControl* Control() const { return m_control.get(); }
    TZUBSEHKManuList* List() const { return m_list.get(); }

    void AccountSelected();

    TKx2SEHKManualTradeEntryFrm* aSEHKManuTrdView = nullptr;
    TManuTradeMon* aSEHKManuMon = nullptr;

private:
    void build();
    void wire();

    std::unique_ptr<TSEHKManuControl> m_control;
    std::unique_ptr<TZUBSEHKManuList> m_list;
    // The session's order list the view's list follows (the working view of an earlier
    // session follows a list that is gone).
    const void* m_orders = nullptr;
    TNotifyHandle m_colours, m_account, m_accountNames, m_queryEnd;
};
