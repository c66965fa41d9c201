#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <vector>

class TChinaAMSPriceFr;
class TSpreadTable;
class TZubButton;

// The China AMS price view ("ChinaAMSPrice", Market menu): the China-market quote frame with
// its own symbol entry. Its layout bytes keep the symbol and the five- or ten-level layout.
// The follow button, the layout buttons and following selections of the complete view come
// later.
class TKx2ChinaAMSPriceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ChinaAMSPriceFrm(QWidget* owner = nullptr);
    ~TKx2ChinaAMSPriceFrm() override;

    QString GetFrameName() const override { return QStringLiteral("ChinaAMSPrice"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 300, 395); }
    QString GetRequireEntitlement() const override { return QStringLiteral("ChinaAMSPrice"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    QList<TZubButton*> GetZubButton() override;

    TChinaAMSPriceFr* Frame() const { return m_frame; }
    TZubButton* FollowButton() const { return m_followBtn; }
    TZubButton* FiveButton() const { return m_btn5; }
    TZubButton* TenButton() const { return m_btn10; }
    bool ListensToSpreadTables() const { return m_spreadListening; }

    void SetFollowedSymbol(const QString& symbol);
    void OnGlobalSelection(TObjectRef event);
    void OnCaptionButtonClick(TZubButton* button);
    void OnSpreadTableUpdate(TSpreadTable* table);
    void ResizeHost();
    void OnPriceFrameSizeChanged(int width);
    void ApplyColorScheme();
    void OnCopyPriceSettingChanged();

private:
    void RegisterEvents();
    void makeButtons();
    void setMode(int mode);

    TChinaAMSPriceFr* m_frame = nullptr;
    TZubButton* m_followBtn = nullptr;
    TZubButton* m_btn5 = nullptr;
    TZubButton* m_btn10 = nullptr;
    bool m_spreadListening = false;
    std::vector<TNotifyHandle> m_handles;
    TNotifyHandle m_spreadHandle;
};
