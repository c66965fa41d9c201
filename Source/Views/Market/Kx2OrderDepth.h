/*
 * Declares a view split between a frame that draws, a cascade that selects, and a few public
 * switches that the title-bar buttons and the layout share. The frame, the cascade and the widgets
 * stay null until InitializeFrame runs on a view made by Clone, so a registered prototype answers
 * questions about menu, rights and size without building any of them.
 */
#pragma once

#include "FrameKx2Base.h"

#include <memory>

class QLabel;
class TorderDepthFr;
class TOrderDepthCascade;
class TZubButton;
namespace Fennick {
class TColorCombobox;
class TeButton;
}  // namespace Fennick

// The order depth view ("Order Depth", Market menu): the queue of orders behind each price of
// one contract, picked through exchange, underlying and symbol boxes or followed from the
// global selection while linked; Reload asks the order server for a fresh depth.
class TKx2OrderDepthFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderDepthFrm(QWidget* owner = nullptr);
    // Defined in the source file, because deleting the cascade through unique_ptr needs its
    // complete type and this header only declares it.
    ~TKx2OrderDepthFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Order Depth"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 305, 400); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    void ParentFormCreated() override { ResetCaption(); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QList<TZubButton*> GetZubButton() override;

    void cbMarketChange();
    void cbunderlyerChange();
    void cbSymbolChange();
    void btnreloadClick();
    void handleZubBtnClick(TZubButton* button);
    void handleShowHideBtn();
    void ShowSymbolAndMarket(bool normal);
    void ResetCaption();
    void updateFont();
    void updateColor();
    void setSymbol(const QString& symbol);

    TorderDepthFr* Frame() const { return m_frame; }
    // Dereferences without a test, so it may be called on a view made by Clone but not on a
    // prototype.
    TOrderDepthCascade& Cascade() const { return *m_cascade; }
    QString Caption() const { return m_caption; }
    bool IsNormalShow = true;
    // 1 shows the input panels and any other value hides them; a new view starts with them hidden.
    int ShowHideState = 0;
    // Whether the show/hide button itself is offered; SetupParam turns it off for a view opened
    // without its boxes.
    bool ShowHideVisible = true;

    QWidget* MarketPanel = nullptr;
    QWidget* SymbolPanel = nullptr;
    Fennick::TColorCombobox *cbMarket = nullptr, *cbunderlyer = nullptr, *cbSymbol = nullptr;
    Fennick::TeButton* btnreload = nullptr;

private:
    void InitializeFrame();

    TorderDepthFr* m_frame = nullptr;
    std::unique_ptr<TOrderDepthCascade> m_cascade;
    QString m_caption;
    // Null until GetZubButton fills them; the destructor detaches their click handlers but does
    // not delete them.
    TZubButton *m_showHideBtn = nullptr, *m_linkBtn = nullptr;
};
