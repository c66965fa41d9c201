#pragma once

#include "ChangeNotifier.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class TAttrObject;
class TMarginSimList;
class TPortfolioClass;
class TzubOrder;
namespace Fennick {
class TeButton;
}
namespace rt {
class TStringGrid;
}

// The margin simulation pad: up to ten hypothetical orders of one account (symbol, side,
// quantity, price, open/close, and whether the order counts as done, "Comp", or waits,
// "Pend"). "Simulate" announces them (CID_SIMULATIONORDER) and sends them to the margin
// server as one run; "Submit" places them as real orders; "Clear" empties the rows.
class TKx2MargniSimFrame : public QFrame {
    Q_OBJECT
public:
    enum { colSymbol, colSide, colQty, colPrice, colOpenClose, colStatus, colPrincipal, colCount };
    static constexpr int kMaxRows = 10;

    explicit TKx2MargniSimFrame(QWidget* owner = nullptr);
    ~TKx2MargniSimFrame() override;

    // Binds the margin service and the listeners, and takes the selected account.
    void InitFrame(QWidget* frame);
    void AccountChanged(const TAttrObject* accountData, TPortfolioClass* portfolio);
    void SetAccount(const QString& account);
    QString Account() const { return m_account; }
    // Into the first row without a symbol, or a new one (none beyond the tenth).
    void AddOrder(const TzubOrder* order);
    void ResetRows();
    // The orders of a submission or a simulation, row by row: an empty row is skipped; the
    // first row that fails stops the build with its message in error and no orders.
    std::vector<std::unique_ptr<TzubOrder>> BuildOrderList(bool submit, QString& error) const;
    // An integer symbol padded with "0" to five characters; anything else unchanged.
    static QString PadSymbolCode(const QString& symbol);
    // Whether the exchange is a principal market, with the account's principal code (0 any,
    // 1 speculation, 2 arbitrage, 3 hedge).
    bool PrincipalForMarket(const QString& exchange, int& code) const;
    // The principal choices of a row on the exchange, the first the default.
    QStringList PrincipalChoices(const QString& exchange) const;
    void LoadPrincipalMarkets();
    // Fills in what a row's symbol decides: its padded code and its principal choice.
    void LookupRow(int row);
    QString ExchangeOf(const QString& symbol) const;
    QStringList FPrincipalMarkets;

    void btnSimulateClick();
    void btnSubmitClick();
    void btnClearClick();

    std::function<void(QObject* sender)> OnSimulate;
    std::function<void(QObject* sender)> OnClear;

    QFrame* panelAccount = nullptr;
    QLabel* lblAccount = nullptr;
    rt::TStringGrid* OrderGrid = nullptr;
    Fennick::TeButton *btnSimulate = nullptr, *btnSubmit = nullptr, *btnClear = nullptr, *btnAddRow = nullptr;

private:
    void addRow();
    void clearAndTell();

    QString m_account;
    std::vector<TNotifyHandle> m_handles;
};
