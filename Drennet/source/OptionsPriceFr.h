#pragma once

#include "multiPriceFr.h"

#include <functional>
#include <vector>

// The two-sided list of the option series matrix: one strike per grid row from row 2, the
// call series in the columns left of the strike column (attribute 2050), the put series in
// the strike column and right of it, and the underlying instrument in the fixed row 1. Each
// side keeps its items by strike row: a strike without a call (or put) leaves a hole, so the
// series after it still sit on their own strike.
class TOptionsPriceFr : public TmultiPriceFr {
    Q_OBJECT
public:
    explicit TOptionsPriceFr(QWidget* owner = nullptr);
    ~TOptionsPriceFr() override;

    void clear();
    void setOptionsSymbol(int position, bool isCall, const QString& symbol);
    QString getOptionsSymbol(int position, bool isCall) const;
    // The item at a position of a side; nullptr for a hole or beyond the side.
    TAttrObject* sideItem(int position, bool isCall) const;
    // The position of a symbol in a side; -1 when absent.
    int positionOf(const QString& symbol, bool isCall) const;
    int getStrikeColIndex() const { return strikeCol; }
    void resetStrikeColIndex();
    // The tick direction of an update ("1" up, "2" down, else the last one), kept in the
    // item's attributes 50 and 2003 between updates.
    static QString stepTick(TAttrObject* item);
    // 0 no side, 1 the call side, 2 the put side of the current cell.
    int SelectedItemLeftOrRight() const;
    // The item of the current cell's side and row; nullptr when none.
    TAttrObject* selectedSideItem() const;

    void MultiPricingColMove(int from, int to) override;
    void EditActionExecute() override;
    void RemoveColExecute() override;
    void AddColExecute() override;
    void ChangeColExecute() override;
    void EditPriceAlert() override;
    void MultiPricingContextPopup(const QPoint& pos) override;
    void OnShowPriceDepth() override;
    void OnShowTick() override;
    void ShowOrderDepthActionExecute() override;
    void ShowVintrelActionExecute() override;
    void setColList(TcolList* cols) override;
    void refreshAll() override;
    void SetDoubleClickCopy(bool on) override { doubleClickCopy = on; }
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos,
                     bool doubleClick) override;
    void MultiPricingMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                             QPoint pos) override;
    void processSpreadUpdate(TAttrObject* ladder) override;
    void RefreshUI(TAttrObject* item) override;

    // The strike column's text per position, written by the owner: the strike, and its month
    // when the ladder holds several months.
    void setStrikeLabels(const QStringList& labels);
    // With auto-fitting on, widens a column to a text written into it.
    void growToFit(int col, const QString& text);

    std::function<void(QObject* sender)> OnShowOrderSwitch;
    std::function<void(QObject* sender)> OnRefreshFutureData;
    std::function<void(QObject* sender)> OnRefreshPos;
    bool SequenceCol = false;
    TAttrObject* UnderlyingItem = nullptr;
    int symbolColumn = -1;
    int callLastCol = -1, callTickCol = -1, putLastCol = -1, putTickCol = -1;

private:
    struct Slot {
        QString symbol;
        TAttrObject* item = nullptr;
    };
    std::vector<Slot>& side(bool isCall) { return isCall ? callItems : putItems; }
    const std::vector<Slot>& side(bool isCall) const { return isCall ? callItems : putItems; }
    void growRows(int rows);
    void sideTick(TAttrObject* item, int gridRow, bool isCall);
    void sideColouring(TAttrObject* item, int gridRow, int first, int last);
    int twinColumn(int n) const;
    void showRowMessage(const char* res, const char* fallback) const;
    void announce(TAttrObject* item, int attr, bool isShowOrder);

    std::vector<Slot> callItems;
    std::vector<Slot> putItems;
    int strikeCol = -1;
    QHash<QString, TAttrObject*> m_ladders;
    QStringList m_strikeLabels;
};
