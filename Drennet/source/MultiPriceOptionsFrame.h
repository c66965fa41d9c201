#pragma once

#include "OrderSender.h"
#include "colList.h"
#include "derivativeSymbol.h"
#include "futureFr.h"
#include "priceDepthFr.h"
#include "rtColor.h"
#include "zubFormat.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class TAttrObject;
namespace Fennick {
class TColorCombobox;
}
class TOptionsPriceFr;
namespace rt {
class ClockTimer;
}

using TNewOptionSymbolEvent = std::function<void(const TOptionData& data)>;

// The "UND_" items built from the start-of-day records, one per underlyer, for the process.
QHash<QString, TAttrObject*>& UnderlyerSymbolList();

// The options of one underlyer and one expiry month as a strike ladder: calls left of the
// strike column, puts right of it, the underlying instrument's quote above them. The
// exchange's group list (or its category lists) gives the underlyers, the underlyer's option
// list the series, which are filed by month and strike.
class TMultiPriceOptionsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TMultiPriceOptionsFrame(QWidget* owner = nullptr);
    ~TMultiPriceOptionsFrame() override;

    // Names built from codes.
    QString exchangeListName(const QString& exchange) const;
    bool categoryMode() const;
    QString optionsListName(const QString& underlyer) const;
    static QString GetUnderlySymbol(const QString& underlyer) {
        return QStringLiteral("SER_") + underlyer;
    }
    static QString strikeKey(quint16 year, quint16 month, double strike);
    static QString GetMonthCode(int month);

    void SetExchangeList(const QStringList& list);
    void cb_exchangelistChange();
    void setExch(const QString& exchange);
    // Loads the current exchange again after MarketRuleList changed from oldRules.
    void reloadExchange(const QStringList& oldRules);
    QString exch() const { return m_exch; }
    void setSymbol(const QString& underlyer);
    QString Symbol() const { return m_symbol; }
    void setMonthFilter(const QString& key);
    QString monthFilter() const { return m_monthFilter; }
    void clear();
    void ClearUnderlyerInfo();
    void RefreshPos();
    QString getFormData() const;
    void setFormData(const QString& text);
    QString GetSymbolFromMap(const QString& text) const;
    void OnKeyDown(int key);
    void OnClick();
    void monthChange();
    void quoteClick();

    // Layout, columns and settings.
    void setColList(TcolList* cols);
    TcolList* ColList() const { return m_colList.get(); }
    void SetSequenceCol(bool on);
    void SetShowExtraColumn(bool on);
    void ResetExtraColumn(bool show);
    void ResetPosCol();
    void setColorScheme(const QString& name);
    QString getColorScheme() const;
    void setBuyColor(rt::TColor c);
    void setSellColor(rt::TColor c);
    void setAlternateColor(rt::TColor c);
    void setMonthStrikeBGColor(rt::TColor c);
    void setMonthStrikeFGColor(rt::TColor c);
    void setLabelColor(rt::TColor c);
    QFont getTextFont() const;
    void setTextFont(const QFont& font);
    void setIniPrecision(int n) { IniPrecision = n; }
    void SetDoubleClickCopy(bool on);
    bool GetDoubleClickCopy() const;
    void SetIsNewPriceAlertModel(bool on);
    void SetLoadColWidth(bool on);
    void SetPrcDepthTickerVisible(bool on) { prcDepthTickerVisible = on; }
    void SetQuoteVisible(bool on);
    void SetComboboxRefresh(bool on);
    void SetUI(bool showExchange);
    void ChangeColWidth();
    void ResizeEuroMode();
    void StartPriceDepth();
    void SendOrderExecute();

    // The order-entry program: made from the configured name by the factory the program
    // sets, shared by every matrix of the process.
    static TOrderSenderFactory& orderSenderFactory();
    static TOrderSender* sharedSender();
    static void resetSharedSender();

    // What the ladder shows, for the host and tests.
    const QStringList& strikeKeys() const { return m_strikeKeys; }
    QString underlyingSymbol() const { return m_underlyingSymbol; }
    QString nearestPriceSymbol() const { return m_nearestSymbol; }
    TAttrObject* selectedItem() const;

    Fennick::TColorCombobox* cb_exchangelist = nullptr;
    Fennick::TColorCombobox* ComboSymbol = nullptr;
    Fennick::TColorCombobox* MonthCombo = nullptr;
    QPushButton* quote = nullptr;
    QLabel *lexch = nullptr, *lsym = nullptr, *lmon = nullptr;
    QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
    QLabel *LabelCall = nullptr, *LabelMonthStrike = nullptr, *LabelPut = nullptr;
    TOptionsPriceFr* OptionsPriceFr = nullptr;
    QAction *priceDepthAction = nullptr, *intradayChartAction = nullptr,
            *tickerChartAction = nullptr, *sendOrderAction = nullptr;

    bool prcDepthTickerVisible = true;
    TShowOrderSwitch ShowOrderSwitch = sosOff;
    std::function<void(QObject*sender, const QString&symbol)> OnMenuShowPriceAlert, OnQuote;
    bool SequenceCol = false;
    bool EnablePosCol = false;
    rt::TColor AlternateColor = 0x00FFC8B8, BuyColor = 0x02E9BAB4, SellColor = 0x02C0BFEA,
               MonthStrikeBGColor = 0x00FFC8B8, MonthStrikeFGColor = 0;
    int IniPrecision = 0;
    bool LoadColWidth = false;
    QString YMSplit = QStringLiteral("-");
    bool VisibleQuote = false;
    QString ComboSplit = QStringLiteral("/");
    bool ComboboxRefresh = false;
    bool OptionsExtraColumn = false;
    int CallPositionColIndex = -1, PutPositionColIndex = -1;
    TNewOptionSymbolEvent NewSymbolArrive;
    TGetSpreadMaxPrecisionEvent OnGetPrecisionBySpread;
    std::function<void(QObject* sender)> OnReSetCaption;
    // exchange=rule lines of the host (the exchange list a code names); may be empty.
    QStringList MarketRuleList;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int shownCellsRight() const;
    // Follows an item or a list in one of the frame's roles; one instrument may serve in
    // several (the nearest-price instrument is often the underlying too).
    void follow(TAttrObject* item, int role, std::function<void(TAttrObject*)> handler);
    void unfollow(TAttrObject* item, int role);
    void unfollowRole(int role);
    // True when the list was complete and the handler has run already.
    bool followList(const QString& name, int role, std::function<void(const QStringList&)> handler);
    void unfollowList(const QString& name, int role);
    void processGetSymbolsComplete(const QString& name, const QStringList& members);
    void processGetUnderlyerCategoryComplete(const QString& name, const QStringList& members);
    void processUnderlyerCategoryComplete(const QString& name, const QStringList& members);
    void FillUnderlyer();
    void ProcessUnderlyUpdate(TAttrObject* item);
    void ProcessExchUpdate(TAttrObject* item);
    void ProcessFutureDataComplete(const QStringList& members);
    void processUndComplete(const QString& name, const QStringList& members);
    void ProcessSymbolMsg(TAttrObject* item);
    void processSymbolData(TAttrObject* item);
    void GetStockFutureSym(const QString& underlyer, bool isIndex);
    void processStockFutureData(TAttrObject* item);
    void RefreshUnderlyingRow(TAttrObject* item);
    void ClearStockFutureData();
    void HandleRefreshItemData();
    void processNearstPrice(TAttrObject* item);
    void AutoScrollbyPrice(double price);
    void centreLadder();
    void placeRowInView(int gridRow);
    void selectItem(TAttrObject* item, int attr, bool isShowOrder);
    QString selectedUnderlyer() const;
    const TOptionMonth* shownMonth() const;
    std::vector<const TOptionData*> shownEntries() const;
    void buildSequence(bool sequence, bool withPosition);
    void initConfig();
    void initSendOrder();
    void trySend(const QString& symbol, double price, int quantity, bool retried);

    QString m_exch;
    QString m_symbol;
    QString m_monthFilter;
    QString m_underlyingSymbol;
    QString m_staticSymbol;
    QString m_nearestSymbol;
    QString m_orderServer;
    std::unique_ptr<TcolList> m_colList;
    std::map<QString, std::unique_ptr<TOptionMonth>> m_months;
    QStringList m_strikeKeys;
    QStringList m_exchanges;
    QStringList m_underlyers;
    QStringList m_categoryLists;
    QStringList m_underlyerFutures;
    bool m_monthWithRemainder = false;
    bool m_autoScrollPending = false;
    int m_spreadPrecision = 0;
    TAttrObject* m_underlyingItem = nullptr;
    TAttrObject* m_nearestItem = nullptr;
    TAttrObject* m_staticItem = nullptr;
    TAttrObject* m_seriesStatic = nullptr;
    QObject* m_selectedGrid = nullptr;
    TAttrObject* m_selectedItem = nullptr;
    struct Followed;
    std::unique_ptr<Followed> m_followed;
    rt::ClockTimer* m_refreshTimer = nullptr;
    qint64 m_lastRefresh = 0;
};

// A window around one option matrix, on the futures exchange.
class TMultiPriceOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TMultiPriceOptionsForm(QWidget* owner = nullptr);
    TMultiPriceOptionsFrame* MultiPriceOptionsFrame1 = nullptr;
};
