#pragma once

#include "FrameKx2Base.h"

class TMultiPriceOptionsFrame;

// The options view ("Options", Market menu): the option matrix of one underlyer and month on
// the futures exchange. Its layout bytes keep the matrix's form data. The position columns,
// title-bar buttons and the menu commands that open other views come later.
class TKx2OptionsFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OptionsFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Options"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1024, 450); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TMultiPriceOptionsFrame* Frame() const { return m_frame; }

private:
    TMultiPriceOptionsFrame* m_frame = nullptr;
};
