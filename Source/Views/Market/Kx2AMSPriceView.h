#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <memory>
#include <vector>

class TAMSPriceFr;
class TBtnGroupBox;
class TKx2AMSPricePanelFrm;
class TKx2AMSPricePOSPanelFrm;
class TZubButton;
struct TDispatchItem;
class TMarketStatusObj;
class TzubOrder;

// The single-stock quote view ("AMSPrice", Market menu): the full quote frame of the price
// frames package around one code, with the volatility-control, closing-auction and
// pre-opening strips under it, ten quantity buttons that copy symbol and quantity into the
// order tickets, and a lock against following the selected symbol. The code travels in its
// layout bytes as "symbol" (earlier layouts: "Code").
class TKx2AMSPriceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AMSPriceFrm(QWidget* owner = nullptr);
    ~TKx2AMSPriceFrm() override;

    QString GetFrameName() const override { return QStringLiteral("AMSPrice"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 1; }
    QString GetMenuCaption() const override { return QStringLiteral("AMS Price"); }
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    QList<TZubButton*> GetZubButton() override;
    // Next and Prev switch between the open quotes, up to the desk's count of them.
    bool GetIsLoop() const override { return true; }
    bool GetIsLimitCount() const override { return true; }
    QList<rt::TAction*> GetActionList() override { return actionListKeyboard; }

    void setSymbol(const QString& code);
    // The price feed type of the session: 1 streaming, 2 per click, 3 delayed, 0 none.
    static int FeedType();
    QString symbol() const { return m_code; }
    TAMSPriceFr* QuoteFrame() const { return m_frame; }
    TBtnGroupBox* QtyButtons() const { return m_qtyBox; }
    TKx2AMSPricePanelFrm* VCMStrip() const { return m_vcmStrip; }
    TKx2AMSPricePOSPanelFrm* POSStrip() const { return m_posStrip; }

    bool GetSymbolLocked() const { return LockState == 0; }
    void UpdateSymbol(TObjectRef event);
    void UpdateModifyOrderCmdSymbol(TObjectRef event);
    void HandleOnFormShown(TObjectRef form);
    void HandleSavePreSymbol();
    void UpdatePreSymbol();
    void MarketStatusUpdate(TMarketStatusObj* status);
    void UpdateSpecialBrokerID();
    // Delayed and per-click feeds show their own layout (the grey-market view keeps its own).
    virtual void InitMktDataMode();
    // The desk's settings for the quote: copying on a double click, trade marks, capitals,
    // the markets priced by spread or field and those whose data is concealed.
    void InitializeFrame();
    void updateCopyPriceDoubleClick();
    // Recolours the quote, the quantity buttons and the session strips from the user's
    // colour scheme (also on every colour change of the desk).
    virtual void updateColor();
    // The Colors entry of the layout: scheme and bid/ask colours of the quote.
    QString GetColors() const;
    void ChangeRect();
    void RefreshPrice();
    bool IsAutoSize() const { return m_autoSize; }
    void UpdateQtyGrpBtnValue();
    void ProcessQtyButtonEvent(QObject* sender, int quantity);
    void UpdatePanelContent();
    void handleZubBtnClick(TZubButton* button);
    void handleShowHideBtn();
    void handleHorizontalShowHideBtn();
    // Normal, Enhance1 or Enhance2; the mode's own button hides, the other two show.
    void ChangeMode(int mode);

    int QueueState = 0;     // 0 broker queue shown
    int LockState = 1;      // 1 following the selected symbol, 0 locked
    int QtyPanelState = 0;  // 1 quantity buttons shown

    QWidget* pPOS = nullptr;
    QWidget* pVCMNCAS = nullptr;
    QWidget* pQtyButton = nullptr;
    QList<rt::TAction*> actionListKeyboard;

protected:
    // The steps of an opening, run on a new view of the opening's own kind.
    static void build(TKx2AMSPriceFrm* view);
    // The quote frame a view of this kind shows.
    virtual TAMSPriceFr* CreateQuoteFrame();
    // Whether the view takes up a symbol picked elsewhere on the desk.
    virtual bool FollowsSymbol(const QString&) const { return true; }
    void applyModeButtons();
    void handleClick(TZubButton* button) { handleZubBtnClick(button); }

    TZubButton *m_lockBtn = nullptr, *m_qtyBtn = nullptr, *m_queueBtn = nullptr;
    TZubButton* m_modeBtns[3] = {nullptr, nullptr, nullptr};  // 5, 10 and 10- price

private:
    void HandleSymbolChange();
    void makeKeyActions();

    TAMSPriceFr* m_frame = nullptr;
    QString m_code;
    QString m_tradeCode;  // the code this view holds in the trade-information manager
    TKx2AMSPricePanelFrm* m_vcmStrip = nullptr;
    TKx2AMSPricePOSPanelFrm* m_posStrip = nullptr;
    TBtnGroupBox* m_qtyBox = nullptr;
    std::unique_ptr<TzubOrder> m_order;
    std::unique_ptr<TDispatchItem> m_dispatchItem;
    TZubButton* m_refreshBtn = nullptr;
    QString m_savedSymbol;
    bool m_hostShown = false;
    bool m_autoSize = false;
    bool m_refreshing = false;
    std::vector<TNotifyHandle> m_handles;
};
