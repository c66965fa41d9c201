#pragma once

#include "FrameKx2Base.h"

class TVendorDDSNetworkTest;

// The price-feed server choice by hand (Tools), offered while SEHK or HKFE has more than one
// server: the vendor feed test list with its echo times; the chosen server takes the
// market's feed at once and the automatic choice is turned off.
class TSwitchVendorDDSFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TSwitchVendorDDSFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("SwitchVendorDDS"); }
    int GetFrameCategory() const override { return 9; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 340, 226}; }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void CreateTestFrame();
    // The test frame's choice: a listed server's key, or empty after its automatic button.
    void OnServerChosen(const QString& key);

    TVendorDDSNetworkTest* TestFrame = nullptr;
};
