#pragma once

#include "AcctTradeStat.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QSplitter;
class TAccount;
class TZUBOrderBaseList;
class TzubOrder;
namespace rt {
class TStringGrid;
}

// One page of an account's status: its balances, its cash by currency (optional), its fills
// gathered by channel, symbol and side with their fees, and its positions. It follows the
// global account selection; the account status window hosts it.
class TKx2AcctStatusFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AcctStatusFrm(QWidget* owner = nullptr);
    ~TKx2AcctStatusFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Account Status"); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;

    void setAccount(const QString& account);
    QString Account() const { return m_account; }
    void Prepare() {}
    void ResetSplitter(int acctInfoHeight, int multiCurrencyHeight, int tradeStatHeight);
    void RefreshUI();
    void SetTLCol(bool on);
    void SetShowMultiCurr(bool on);

    // Trade statistics.
    void PrintGridTradeStat(const QString& account);
    void ClearGridTradeStat();
    void updateOrder(TzubOrder* order);
    // Positions.
    void PrintGridPosition(bool full);
    void SelectSymbol();

    int AcctInfoHeight() const;
    int MultiCurrencyHeight() const;
    int TradeStatHeight() const;

    QFrame *Panel1 = nullptr, *Panel7 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    QSplitter* Splitter = nullptr;
    rt::TStringGrid *sgAcctInfo = nullptr, *sgMultiCurrency = nullptr, *sgTradeStat = nullptr,
                    *sgPosition = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* lbCopyPos = nullptr;

    std::function<void(TzubOrder* order)> OnCopyOrder;
    rt::TColor SellRowColor = 0, BuyRowColor = 0, TotalRowColor = 0;

private:
    void initializeFrame();
    void registerListeners();
    void UpdateAcctInfo(TAccount* account);
    // The account's market value as every position view works it out from its holdings.
    std::optional<double> marketValue(TAccount* account) const;
    void PrintGridMultiCurrency(TAccount* account);
    void displayRow(int gridRow, const QString& key);
    void displayOverallInTradeStat();
    void updateColor();
    QString title() const;
    QString qty(double value) const;
    QString amount(double value) const;
    QString filledPrice(double price, bool buy) const;

    QString m_account;
    TAcctTradeStat m_stat;
    TZUBOrderBaseList* m_orders = nullptr;
    int m_pricePrecision = 6, m_avgPriceMode = 0, m_ratePrecision = 4, m_qtyPrecision = 0, m_amountPrecision = 2;
    bool m_trimZeros = true, m_hideZero = false, m_showTL = false, m_showMultiCurrency = false, m_sortBySymbol = false;
    bool m_destroying = false;
    QStringList m_positionSymbols;
    std::vector<TNotifyHandle> m_handles;
};
