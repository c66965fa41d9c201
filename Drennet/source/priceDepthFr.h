#pragma once

#include "rtColor.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubFormat.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TAttrObject;

enum TFrameDimension { fdHorizontal, fdVertical };
enum TMarketPriceDepthMode { FivePriceMode, TenPriceMode };
enum TShowOrderSwitch { sosOn, sosOff };

// The aggregated depth of one instrument: the best 5 or 10 bid and ask prices with their
// quantities (and optionally order counts), side by side around a thin separator or one
// level a row, under a one-row ticker strip of the last trade. A click on a price or a
// quantity announces the item and the cell's attribute on defaultSelection.
class TpriceDepthFr : public QWidget {
    Q_OBJECT
public:
    explicit TpriceDepthFr(QWidget* owner = nullptr);
    ~TpriceDepthFr() override;

    void setSymbol(const QString& text);
    QString symbol() const { return m_symbol; }
    void clearContent();
    // The frame's caption: the symbol and " Price Depth".
    QString Caption() const { return m_caption; }

    QFont getTextFont() const;
    void setTextFont(const QFont& font);
    void setBuyColor(rt::TColor c);
    void setSellColor(rt::TColor c);
    void setBuyTextColor(rt::TColor c);
    void setSellTextColor(rt::TColor c);
    void SetBidSizeTextColor(rt::TColor c);
    void SetAskSizeTextColor(rt::TColor c);
    rt::TColor BuyColor() const { return m_buyColor; }
    rt::TColor SellColor() const { return m_sellColor; }
    rt::TColor BuyTextColor() const { return m_buyTextColor; }
    rt::TColor SellTextColor() const { return m_sellTextColor; }
    rt::TColor BidSizeColumnColor() const { return m_bidSizeColor; }
    rt::TColor AskSizeColumnColor() const { return m_askSizeColor; }
    void setColorScheme(const QString& name);
    QString ColorScheme() const { return m_colorScheme; }
    void SetColorStyle(int style);
    int ColorStyle() const { return m_colorStyle; }
    void RefreshColor();
    void SetFrameDimension(TFrameDimension d);
    void SetPriceDepthMode(TMarketPriceDepthMode m);
    TMarketPriceDepthMode PriceDepthMode() const { return m_depthMode; }
    void SetDoubleClickCopy(bool on) { m_doubleClickCopy = on; }
    bool GetDoubleClickCopy() const { return m_doubleClickCopy; }
    void SetTickerVisible(bool on);
    bool GetTickerVisible() const;
    void SetAutoAdjustFontSize(bool on);
    bool IsAutoAdjustFontSize() const { return m_autoFont; }

    // Published handlers.
    void ChooseFont();
    void AdjustFontSizeExecute();
    void columnwidthActionExecute();
    void FrameResize();

    // Stored settings.
    int IniPrecision = -1;
    bool LoadColWidth = false;
    TShowOrderSwitch ShowOrderSwitch = sosOff;
    TGetSpreadMaxPrecisionEvent OnGetPrecisionBySpread;
    int PriceDenominator = -1;
    rt::TColor UpColor = rt::clRed;
    rt::TColor DownColor = 0x0000C000;
    rt::TColor EqualColor = rt::clWindowText;
    bool ShowQueueInfo = false;
    // Asked, with the frame width the fitted columns need, whenever the columns fitted to
    // their texts run past the frame's right edge: true when the host grows its window to
    // it. A host that cannot (or none) has the font give way until the columns fit.
    std::function<bool(int width)> OnWidthRequest;
    // The frame width at which no column of the depth or the ticker is cut.
    int NeededWidth() const;

    // The subscribed item (nullptr when none) and the precision in use.
    TAttrObject* item() const { return m_item; }
    // The attribute id a depth cell stands for in the current layout; -1 for none.
    int attrOfCell(int col, int row) const;

    QWidget* panel1;
    rt::TStringGrid* gridTicker;
    QWidget* panel2;
    rt::TStringGrid* grid;
    QMenu* priceDepthMenu;
    QAction* fontAction;
    QAction* columnwidthAction;
    QAction* AutoAdjustFontAction;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void processMessage(TAttrObject* sender);
    void processSpreadUpdate(TAttrObject* sender);
    void fillDepth();
    void fillTicker();
    QString GetTickerSource(const QString& code);
    void SetTickerSource(const QString& section);
    int ResetPricePrecision(const QString& spreadID) const;
    void buildLayout();
    void resizeColumns();
    void resetColumns();
    void columnWidths(bool force);
    void ResetFontSize();
    void ResizeInit();
    void OnMouseDown(Qt::MouseButton button, QPoint pos, bool doubleClick);
    void SelectedCell(int col, int row, bool isDouble);
    void paintPriceColour(int col, int row, const QString& text);
    bool horizontal() const { return m_dimension == fdHorizontal; }
    int levels() const { return m_depthMode == TenPriceMode ? 10 : 5; }
    int separatorCol() const { return levels() + 1; }
    void detach();
    void fitTextToColumns();
    void requestWidth();
    void shrinkToFit();

    QString m_symbol;
    QString m_caption;
    TAttrObject* m_item = nullptr;
    int m_precision = -1;
    double m_reference = 0;
    std::unique_ptr<rt::TStringList> m_tickerMap;
    bool m_tickerMapTried = false;
    rt::TStringList m_spreadItems;
    QList<TAttrObject*> m_spreadFollowed;
    QString m_colorScheme;
    int m_colorStyle = 0;
    TFrameDimension m_dimension = fdHorizontal;
    TMarketPriceDepthMode m_depthMode = FivePriceMode;
    bool m_doubleClickCopy = false;
    bool m_autoFont = true;
    rt::TColor m_buyColor = rt::clWindow;
    rt::TColor m_sellColor = rt::clWindow;
    rt::TColor m_buyTextColor = rt::clWindowText;
    rt::TColor m_sellTextColor = rt::clWindowText;
    rt::TColor m_bidSizeColor = rt::clWindowText;
    rt::TColor m_askSizeColor = rt::clWindowText;
    // Font sizing of ResizeInit.
    double m_scale = 3.0;
    int m_divisor = 7;
    int m_minSize = 7;
    QString m_face;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_widthRequestPending = false;
    // The width last asked of the host and granted, and the frame's width when it was asked.
    int m_widthAsked = 0;
    int m_widthAtAsk = 0;
};
