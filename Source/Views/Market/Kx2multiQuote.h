#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QSet>

#include <memory>
#include <vector>

class QWidget;
class TBtnGroupBox;
class TcolList;
class TmultiPriceFr;
class TzubOrder;
class TZubButton;
struct TDispatchItem;

// The multi quote view ("MultiQuote", Market menu): one free watch list of live quotes with
// an optional panel of quantity buttons that copy the selected symbol and a lot-rounded
// quantity into the order tickets. Its layout bytes keep the list's symbols, fonts, columns
// and form data and whether the buttons are shown.
class TKx2multiQuoteFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2multiQuoteFrm(QWidget* owner = nullptr);
    ~TKx2multiQuoteFrm() override;

    QList<TZubButton*> GetZubButton() override;
    QString GetFrameName() const override { return QStringLiteral("MultiQuote"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 650, 350); }
    QString GetRequireEntitlement() const override { return QStringLiteral("MultiPrice"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TmultiPriceFr* multiPrice() const { return m_list; }
    TBtnGroupBox* QtyButtons() const { return m_qtyButtons; }
    QWidget* pQtyButton = nullptr;
    QWidget* pMultiPrice = nullptr;

    void ProcessQtyButtonEvent(QObject* sender, int quantity);
    void handleMultiPriceSelectCell(int col, int row);
    void HandlePopupIntradayChart();
    void HandlePopupTickerChart();
    void HandlePopupPriceAlert(QObject* sender, const QString& symbol);
    void MenuShowCabrosyulatorClick(QObject* sender, const QString& symbol);
    void handleZubBtnClick(TZubButton* button);
    void handleShowHideBtn();
    void UpdateQtyGrpBtnValue();
    void updateColor();
    void updateFont();
    void UpdateMktDataColorStyle();
    void updateDataPrecision();
    QString GetColors() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitializeFrame();
    void registerListeners();
    QString selectedSymbol() const;

    TmultiPriceFr* m_list = nullptr;
    TBtnGroupBox* m_qtyButtons = nullptr;
    TZubButton* m_showButton = nullptr;
    int m_showState = 0;
    std::unique_ptr<TzubOrder> m_order;
    std::unique_ptr<TDispatchItem> m_symbolItem;
    std::unique_ptr<TcolList> m_columns;
    bool m_capsLock = false;
    // Symbols already warned about a lot size that cannot round a quantity.
    QSet<QString> m_lotWarned;
    std::vector<TNotifyHandle> m_handles;
};
