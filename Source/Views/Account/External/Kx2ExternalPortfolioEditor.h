#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QList>
#include <QString>

#include <vector>

class QPushButton;
class QWidget;
class TPortfolioClass;
namespace rt {
class TStringGrid;
}

// What an external-position editor shows of a symbol's price: model-free routines.
namespace externaleditor {

constexpr double kPriceLow = -2000000000.0, kPriceHigh = 2000000000.0;

// A bond's price as whole "-" ticks of the denominator, then " 1/4", " 1/2" or " 3/4" when
// the rest of a tick is a quarter, a half or three quarters.
QString FormatBondPrice(double price, int denominator);
// Reads a typed price: a plain decimal, or a bond fraction ("99-16", "99-16 1/2"; with bond
// style 1 "99 1/2"). False (and 0) for anything else.
bool ParsePrice(const QString& text, int bondStyle, int denominator, double& value);
// Whether a typed character may go into a cell of the column (1 Symbol, 2 Quantity, 3 Price).
bool IsValidChar(int column, QChar ch, bool bond, int productType);
// The numeric pad's minus reaches the grid as the main keyboard's.
int MapKey(int key);
// A typed quantity: a whole number of digits, "," and "-". `message` tells why it was
// refused; the lot size is taken then.
double QuantityEntry(const QString& text, double lotSize, QString& message);

}  // namespace externaleditor

// The editor of one account's holdings kept outside the broker: symbol, quantity, price and
// currency per row, saved through the account's external portfolio.
class TTKX2ExternalPortfolioEditor : public TFrameKx2Base {
    Q_OBJECT
public:
    struct TExternalDataRecord {
        QString Symbol;
        double Quantity = 1, Price = 0;
        QString Currency;
    };

    explicit TTKX2ExternalPortfolioEditor(QWidget* owner = nullptr);
    ~TTKX2ExternalPortfolioEditor() override;

    QString GetFrameName() const override { return QStringLiteral("KX2ExternalPortfolioEditor"); }
    int GetFrameCategory() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 36; }
    QString GetMenuCaption() const override { return QStringLiteral("External Position"); }
    QString GetTitleCaption() const override { return QStringLiteral("External Position"); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return {0, 0, 400, 450}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ExternalPortfolio"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;

    void Build();
    void SetEditorAccount(const QString& account);
    QString Account() const { return FAccount; }
    void LoadRows();
    void btnNewClick();
    void btnConfirmClick();
    void btnCancelClick();
    // Ends an edit of a cell by the column's rules.
    void CellEdited(int col, int row);
    // Up or Down (+1/-1) in the Price or Quantity cell of a row.
    void StepCell(int col, int row, int direction, bool checkQuantity = true);
    void SortBySymbol();
    const std::vector<TExternalDataRecord>& Rows() const { return FRows; }
    QString FormatPrice(const QString& symbol, double price) const;
    // What a typed price cell stores: the bond forms of the process's bond style, and for
    // other symbols the entered value over the price factor. False for an illegal text.
    bool EnteredPrice(const QString& symbol, const QString& text, double& price) const;
    // Static attribute 1504 of a non-bond symbol when it is a positive number, else 1.
    double PriceFactor(const QString& symbol) const;

    rt::TStringGrid* Grid = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton *btnNew = nullptr, *btnConfirm = nullptr, *btnCancel = nullptr;

    enum { colRef = 0, colSymbol, colQuantity, colPrice, colCurrency };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddRow(const TExternalDataRecord& record);
    void ShowRow(int index);
    void ReadPrecisions();
    void ApplyColours();
    void ApplyFonts();
    double LotSize(const QString& symbol) const;
    QString CurrencyOf(const QString& symbol) const;
    void SetRowCurrency(int index);
    int BondDenominator(const QString& symbol) const;
    bool IsBond(const QString& symbol) const;
    int ProductType(const QString& symbol) const;

    QString FAccount;
    std::vector<TExternalDataRecord> FRows;
    int FQtyPrecision = 0, FQuotedPricePrecision = 3, FBondPriceDenominator = 0;
    bool FFilling = false;
    std::vector<TNotifyHandle> m_handles;
};
