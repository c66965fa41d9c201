#pragma once

#include "FrameKx2Base.h"

#include <QStringList>

#include <memory>

class QComboBox;
class TEnhanceOrderDepthFr;
class TOrderDepthCascade;
class TZubButton;
namespace Fennick {
class TColorCombobox;
class TeButton;
}  // namespace Fennick

// The enhanced order depth view ("EnhanceOrderDepth", Market menu): the enhanced order-depth
// frame in one of four display modes, picked by its mode box or title-bar buttons, over the
// same exchange, underlying and symbol cascade, following and Reload as the order depth view.
class TKx2EnhanceOrderDepthFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2EnhanceOrderDepthFrm(QWidget* owner = nullptr);
    ~TKx2EnhanceOrderDepthFrm() override;

    QString GetFrameName() const override { return QStringLiteral("EnhanceOrderDepth"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 400, 600); }
    QString GetRequireEntitlement() const override { return QStringLiteral("EnhanceOrderDepth"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void ParentFormCreated() override { ResetCaption(); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QList<TZubButton*> GetZubButton() override;

    void cbModeChange();
    void setDisplayMode(int mode);
    void SetModeButtonEnable(int mode);
    // The four mode buttons' handlers: 0 order depth, 1 basic, 2 distribution, 3 full.
    void handleModeBtnClick(int mode);
    void btnReloadClick();
    void handleZubBtnClick(TZubButton* button);
    void handleShowHideBtn();
    void FrameResize();
    void ResetCaption();
    void updateFont();
    void updateColor();
    void setSymbol(const QString& symbol);

    TEnhanceOrderDepthFr* Frame() const { return m_frame; }
    TOrderDepthCascade& Cascade() const { return *m_cascade; }
    QString Caption() const { return m_caption; }
    int ShowHideState = 0;
    int ModeStates[4] = {0, 0, 0, 0};

    QWidget* fpInput = nullptr;
    QWidget *ModePanel = nullptr, *PanelExch = nullptr, *PanelUnderlyer = nullptr,
            *symbolPanel = nullptr, *ReloadPanel = nullptr;
    Fennick::TColorCombobox *cbMode = nullptr, *cbMarket = nullptr, *cbUnderlyer = nullptr,
                            *cbSymbol = nullptr;
    Fennick::TeButton* btnReload = nullptr;

private:
    void InitializeFrame();

    TEnhanceOrderDepthFr* m_frame = nullptr;
    std::unique_ptr<TOrderDepthCascade> m_cascade;
    QStringList m_modes;
    QString m_caption;
    TZubButton *m_showHideBtn = nullptr, *m_linkBtn = nullptr;
    TZubButton* m_modeBtns[4] = {nullptr, nullptr, nullptr, nullptr};
};
