#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "KeyedList.h"

#include <QHash>
#include <QString>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TsubItem;
namespace rt {
class TStringGrid;
}

// One stock's loan cap with its names and exchange.
class TStockMarginData {
public:
    QString Symbol;
    double LoanCap = 0;
    QString Exchange, EngName, ChtName, ChsName;
};

// The broker's company-wide available margin and the loan cap of each stock, read from the
// broker database and cached for the process; listeners hear when the stock list is in.
class TKx2CompanyStockMarginModel : public TChangeNotifier {
public:
    // Made on first use, which reads the company cap (the stock list waits for a search).
    static TKx2CompanyStockMarginModel& GetInstance();
    static void ResetInstance();
    ~TKx2CompanyStockMarginModel() override;

    void LoadCompanyLoanCap();
    // Loads the stock list unless it is in; false when the query failed (a later call
    // tries again).
    bool LoadStockAvailableMargin();
    void Reload();
    void SymbolUpdate(TsubItem* item);

    double CompanyLoanCap = 0;
    bool Loaded = false;
    TKeyedList<TStockMarginData> Items;
    QHash<QString, TsubItem*> Pending;

private:
    TKx2CompanyStockMarginModel() = default;
    void fillFromMarketData(TStockMarginData& data, TsubItem* item, bool onlyEmpty);
};

// "Company & Stock Available Margin": the company cap and a search of the stock caps by
// symbol, name or exchange.
class TKx2CompanyStockMarginFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CompanyStockMarginFrame(QWidget* owner = nullptr);
    ~TKx2CompanyStockMarginFrame() override;

    QString GetFrameName() const override { return QStringLiteral("CompanyStockMargin"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Company && Stock Available Margin"); }
    QString GetTitleCaption() const override { return QStringLiteral("Company & Stock Available Margin"); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 600, 400); }
    QString GetRequireEntitlement() const override { return QStringLiteral("CompStockMargin"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void InitUI();
    void cmbStockMarginChange();
    void btnSearchClick();
    void DisplayAll();
    void StockMarginUpdate();
    void updateColor();
    void updateFont();

    QWidget* pCompanyMargin = nullptr;
    QLabel* lblCompanyMargin = nullptr;
    QLineEdit* edtCompanyMargin = nullptr;
    QWidget* pStockMargin = nullptr;
    QLabel* lblStockMargin = nullptr;
    QComboBox* cmbStockMargin = nullptr;
    QLineEdit* edtFilterInput = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QPushButton* btnSearch = nullptr;
    QWidget* pStockMarginGrid = nullptr;
    rt::TStringGrid* grid = nullptr;
    int SearchField = -1;
    QString SearchText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetGrid();
    bool m_loadFailed = false;
    std::vector<TNotifyHandle> m_handles;
};
