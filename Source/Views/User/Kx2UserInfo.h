#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QString>

#include <vector>

class TRiskManRecord;
class TsubItem;
namespace rt {
class TStringGrid;
}

// "User Info": the logged-in dealer's total approval limit and per-order bounds, from the
// user's risk attributes and, outside i-Mode, the live "USERINFO_<user>" item of the order
// feed, whose figures win over the risk model's total once they arrive.
class TKx2UserInfoFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2UserInfoFrm(QWidget* owner = nullptr);
    ~TKx2UserInfoFrm() override;

    QString GetFrameName() const override { return QStringLiteral("UserInfo"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("User Info"); }
    QString GetTitleCaption() const override { return QStringLiteral("User Info"); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 400, 110); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    // Builds the grid, fills it from the risk model and follows the live item.
    void Start();
    void RiskUpdate(const TRiskManRecord* record);
    void UserInfoData(void* sender);
    void PrecisionChanged();
    void updateColor();
    void updateFont();

    rt::TStringGrid* UserInfoGrid = nullptr;
    bool LiveData = false;

private:
    void writeValue(int row, double value);
    void widen();
    TsubItem* m_item = nullptr;
    int m_precision = 0;
    std::vector<TNotifyHandle> m_handles;
};
