#pragma once

#include "FrameKx2Base.h"

class TfutureFr;

// The underlyer price view ("Underlyer Price", Market menu): the series of one underlyer on
// the futures exchange, by type, month and side, in one series frame. Its layout bytes keep
// the frame's form data. The title-bar buttons and implied prices of the complete view come
// later.
class TKx2futurefrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2futurefrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Underlyer Price"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 650, 350); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TfutureFr* Frame() const { return m_frame; }

private:
    TfutureFr* m_frame = nullptr;
};
