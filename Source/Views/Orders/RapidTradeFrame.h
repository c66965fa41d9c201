/*
 * Declares a price-ladder widget and the interface between it and its host. Levels go in one at a
 * time by side and index, and are held in separate lists for bids, asks and the spread, beside one
 * merged list. Requests come back through the std::function members, while the getters let the
 * host read the selection, the anchor and the counts. Painting, mouse, slider and timer handlers
 * share the anchor, selection and lock members without a mutex, so the object belongs on the GUI
 * thread like other widgets.
 */
#pragma once

#include "rtColor.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class QScrollBar;
namespace rt {
class ClockTimer;
class TStringGrid;
}

// One price level of the ladder as its host supplies it.
struct TLadderLevel {
    // A level left at its defaults has price 0 and side 0, which is also the value for a bid. Side
    // alone therefore cannot tell an unset level from a real bid.
    double price = 0;
    double quantity = 0;
    double accumulated = 0;
    double ownBuyQueued = 0;
    double ownSellQueued = 0;
    double ownBuyUnqueued = 0;
    double ownSellUnqueued = 0;
    int side = 0;  // 0 bid, 1 ask, -1 inside the spread
    quint8 kind = 0;
};

// The price ladder: a buy lane, a price lane and a sell lane, one level a row (vertical) or a
// column (horizontal), with the cancel-all cells, the position, trading limit and P&L round
// it. Clicks become requests to the host; the level worked on stays in place while the depth
// moves under it, and an unlocked ladder walks back to the best bid one level a tick.
class TFrRapidTrade : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLevels = 2000;
    // Actions of OnLevelAction.
    enum { acBuy = 0, acSell = 1, acPrice = 2, acCancelAllBuy = 3, acCancelAllSell = 4 };

    explicit TFrRapidTrade(QWidget* owner = nullptr);
    // The destructor is declared here and needs its body where rt::ClockTimer is a complete type.
    // FTimer is a unique_ptr to a class this header only forward-declares, and deleting it through
    // an incomplete type would not compile.
    ~TFrRapidTrade() override;

    void SetFrameDimension(int orientation);
    int Orientation() const { return FOrientation; }
    void UpdateSymbol();
    void Clear();
    // The three setters take the same arguments in the same order, each with an index of its own.
    // Six of them are doubles in a row, so the compiler cannot catch two swapped quantities. The
    // accumulated figure of TLadderLevel is not among them: it is not passed in with the level.
    void SetBidPrice(int index, quint8 kind, double price, double qty, double ownBuyQueued,
                     double ownSellQueued, double ownBuyUnqueued, double ownSellUnqueued);
    void SetAskPrice(int index, quint8 kind, double price, double qty, double ownBuyQueued,
                     double ownSellQueued, double ownBuyUnqueued, double ownSellUnqueued);
    void SetMiddlePrice(int index, quint8 kind, double price, double qty, double ownBuyQueued,
                        double ownSellQueued, double ownBuyUnqueued, double ownSellUnqueued);
    void Refresh();
    void SetActiveDepth(int index);
    void SetSelectCellMove(int key);
    void GoToLastPrice();
    void SetGridFocus();
    void SetSymbol(const QString& symbol);
    void setPosition(const QString& text);
    void setTradingLimit(double value);
    void setTradingProfit(double value);
    void setShowAccumQueuQtyData(bool on);
    void setShowHistoryData(bool on);
    void SetLockFram(bool locked);
    void SetDoubleClick(bool on);
    void SetColorStyle(int style);
    void SetBidColor(rt::TColor colour);
    void SetAskColor(rt::TColor colour);
    void setBuyFontColor(rt::TColor colour);
    void setSellFontColor(rt::TColor colour);
    void SetBidSizeColumnColor(rt::TColor colour);
    void SetAskSizeColumnColor(rt::TColor colour);
    void SetSelectedCellColor(rt::TColor colour);
    void SetSelectedFontColor(rt::TColor colour);
    QFont getTextFont() const;
    void setTextFont(const QFont* font);

    // The short forms of quantities and of money on the ladder.
    static QString myFormatInteger(double value);
    static QString FormatMoney(double value);
    // The colour made lighter by an amount of lightness (0-100 scale), capped at white.
    static rt::TColor GetLighterColor(rt::TColor colour, int amount);

    // --- handlers ---
    void FrameResize();
    // The last argument is a reference, so the answer goes back to the grid through canSelect
    // rather than as a return value.
    void GridPriceDepthSelectCell(int col, int row, bool& canSelect);
    void GridPriceDepthMouseDown(Qt::MouseButton button, QPoint pos, bool doubleClick);
    void GridPriceDepthMouseUp(Qt::MouseButton button, QPoint pos);
    bool GridPriceDepthKeyDown(int key);
    void SrbSliderScroll(int position);
    void HistoryDataItemClick();
    void BestPriceItemClick();
    void AccumulationItemClick();
    void TimerTick();

    // --- what the host reads and writes ---
    double TicketQty = 0;
    // A whole number, unlike TicketQty: a fractional quantity put here loses its fraction, so 2.5
    // becomes 2.
    int RightClickQty = 0;
    QString RightClickAccount;
    double High = 0, Low = 0, PrevClose = 0;
    bool DenominatorFlag = false;
    int Denominator = 0;
    rt::TColor DefaultFontColor = rt::clBlack;
    rt::TColor UpColor = rt::clGreen, DownColor = rt::clRed, EqualColor = rt::clBlack;
    bool FadeBidSizeFont = true, FadeAskSizeFont = true;
    bool ComputeAccumulation = true;
    bool RightClickOrdersAllowed = false;

    // These callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call, so each call needs a test first. The action argument carries one of
    // the ac values above.
    std::function<void(QObject* sender, quint8 action, double qty, double price)> OnLevelAction;
    std::function<void(int index, quint8 direction, double price)> OnLadderEdge;
    std::function<void(QObject* sender, bool value)> OnShowAllTicksChange;
    std::function<void(QObject* sender, bool value)> OnAccumulationChange;

    bool ShowAllTicks() const { return FShowAllTicks; }
    bool ShowAccumulation() const { return FShowAccum; }
    bool CopyPriceDoubleClick() const { return FCopyPriceDblClick; }
    bool Locked() const { return FLocked; }
    rt::TColor BidColor() const { return FBidColor; }
    rt::TColor AskColor() const { return FAskColor; }
    rt::TColor BidFontColor() const { return FBidFont; }
    rt::TColor AskFontColor() const { return FAskFont; }
    rt::TColor SelectedCellColor() const { return FSelectedBack; }
    // Returns a reference to the ladder's own member, not a copy. A caller that must remember the
    // level across a change of selection has to copy it.
    const TLadderLevel& SelectedLevel() const { return FSelected; }
    int AnchorIndex() const { return FAnchorIndex; }
    // Reads the entry of the current orientation. FAnchorRow has two entries, so FOrientation must
    // stay 0 or 1; another value would read past the array.
    int AnchorRow() const { return FAnchorRow[FOrientation]; }
    int VisibleCount() const { return FVisibleCount; }
    int SideWidth() const { return FSideWidth; }
    // The reference is to the live list. Iterators and element references taken from it do not
    // survive a reallocation, so take them afresh after the ladder has been updated.
    const std::vector<TLadderLevel>& Merged() const { return FMerged; }
    int BidCount() const { return FBidCount; }
    int AskCount() const { return FAskCount; }

    // The cells of a level slot and of the header and footer.
    QPoint BuyCell(int slot) const;
    QPoint PriceCell(int slot) const;
    QPoint SellCell(int slot) const;
    QPoint CancelAllBuyCell() const;
    QPoint CancelAllSellCell() const;
    QPoint PositionCell() const;
    QPoint TradingLimitCell() const;
    QPoint ProfitCell() const;

    rt::TStringGrid* GridPriceDepth = nullptr;
    QScrollBar* SrbSlider = nullptr;
    QMenu* MenuPopUp = nullptr;
    QAction* FontItem = nullptr;
    QAction* HistoryDataItem = nullptr;
    QAction* BestPriceItem = nullptr;
    QAction* AccumulationItem = nullptr;
    // Lends the timer out: the frame's unique_ptr still owns it, so the caller must not delete it
    // or keep the pointer longer than the frame lives.
    rt::ClockTimer* Timer() const { return FTimer.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // In Qt, returning true here stops the event before the watched object sees it, and returning
    // false lets it go on.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // One routine can serve the bid, ask and spread lists because both the list and its counter
    // come in by reference. The last four arguments follow the order of the public setters: own
    // buy queued, own sell queued, own buy unqueued, own sell unqueued.
    void store(std::vector<TLadderLevel>& list, int& count, int side, int index, quint8 kind,
               double price, double qty, double obq, double osq, double obu, double osu);
    void repaint();
    void merge(double& ownBuy, double& ownSell);
    void paintLevel(int slot, const TLadderLevel& level);
    void clearSlot(int slot);
    void clearSlots();
    void writeHeaderFooter();
    void setGridTextFont(const QFont& font);
    // The lane and slot of a cell: lane 0 buy, 1 price, 2 sell; slot -1 header, VisibleCount
    // footer.
    bool laneOf(const QPoint& cell, int& lane, int& slot) const;
    // Lane numbers are not action codes. Lane 1 is the price lane and lane 2 the sell lane, while
    // acSell is 1 and acPrice is 2, so a lane passed straight on as an action would turn a click
    // on a price into a sell.
    void fireClick(int lane, int slot, bool rightClick);
    QString priceText(double price) const;
    int levelSlotCount() const;

    int FOrientation = 0;
    int FVisibleCount = 0;
    int FSideWidth = 75;
    TLadderLevel FAnchor;
    int FAnchorIndex = 0;
    // One row for each orientation, so that a change of orientation picks up the other entry
    // instead of reusing a row number that belongs to a different layout.
    int FAnchorRow[2] = {0, 0};
    TLadderLevel FSelected;
    QPoint FClickedCell{-1, -1};
    bool FDblClickSeen = false;
    bool FCopyPriceDblClick = true;
    // The ladder starts locked, so it does not walk back to the best bid until it is unlocked.
    bool FLocked = true;
    bool FTouchInView = true;
    bool FReCenterNeeded = false;
    bool FReCentering = false;
    bool FMouseOverGrid = false;
    bool FShowAllTicks = true;
    bool FShowAccum = true;
    bool FRightClickOrder = false;
    QString FPlaceholder = QStringLiteral("-");
    QString FSymbol, FPositionText;
    double FTradingLimit = 0, FProfit = 0;
    int FColorStyle = 0;
    // The light shade starts at 0 and does not follow the base colour by itself. Whoever changes a
    // base colour has to renew its derived shade too; the faded font and size colours below work
    // in the same way.
    rt::TColor FBidColor = rt::TColor(0xFFC0C0), FBidLight = 0;
    rt::TColor FAskColor = rt::TColor(0xC0C0FF), FAskLight = 0;
    rt::TColor FBidFont = rt::clBlue, FBidFontFaded = 0, FAskFont = rt::clRed, FAskFontFaded = 0;
    rt::TColor FBidSize = rt::clBlue, FBidSizeFaded = 0, FAskSize = rt::clRed, FAskSizeFaded = 0;
    rt::TColor FSelectedBack = rt::clHighlight, FSelectedFore = rt::clHighlightText;
    QFont FFont;
    std::vector<TLadderLevel> FBids, FAsks, FSpread, FMerged;
    // The counters are kept apart from the sizes of the vectors, and BidCount and AskCount answer
    // from the counters. FMerged has no counter here.
    int FBidCount = 0, FAskCount = 0, FSpreadCount = 0;
    std::unique_ptr<rt::ClockTimer> FTimer;
};
