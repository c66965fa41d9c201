#pragma once

#include "ChangeNotifier.h"
#include "ExternalPortfolioModel.h"
#include "ExternalRiskPost.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QList>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
namespace rt {
class TStringGrid;
}

// The client's own holdings kept outside the broker: listed with their market values and
// currency totals, edited in place, and posted to the risk-analysis page.
class TExternalPortfolioView : public TFrameKx2Base {
    Q_OBJECT
public:
    struct TCurrencyRecord {
        QString Currency;
        double Value = 0;
    };

    explicit TExternalPortfolioView(QWidget* owner = nullptr);
    ~TExternalPortfolioView() override;

    QString GetFrameName() const override { return QStringLiteral("External Portfolio"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 32; }
    QString GetMenuCaption() const override { return QStringLiteral("External Portfolio"); }
    QString GetTitleCaption() const override { return QStringLiteral("External Portfolio"); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 780, 500}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ExternalPortfolio"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void Build();
    void Fill();
    void RowUpdate(TExternalPortfolioRecord* record);
    void ckbEditGridEnableClick();
    void lblcbEditGridClick();
    void btnRiskAnalysisClick();
    // Ends an edit of a Symbol cell: the code padded and upper-cased, a row added after the
    // last or the row dropped when cleared.
    void SymbolEdited(int row);
    // The rows as records, ready for the model's Merge.
    void CollectRows(TExternalPortfolioRecords& records) const;
    void HeaderClicked(int col);
    // Outside edit mode a row's holding becomes an order to copy into the ticket.
    void GridDblClick(int row);
    bool Editing() const { return FEditing; }
    const QList<TCurrencyRecord>& Totals() const { return FTotals; }
    externalrisk::THoldings RiskHoldings() const;

    rt::TStringGrid* Grid = nullptr;
    QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    QLabel* lblcbEditGrid = nullptr;
    QCheckBox* ckbEditGridEnable = nullptr;
    QPushButton* btnRiskAnalysis = nullptr;
    QLabel* lblTotalMarketValue = nullptr;
    QList<QPair<QLabel*, QLabel*>> TotalLabels;
    externalrisk::TRiskWindow FRiskWindow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadPrecisions();
    void ApplyColours();
    void ShowColumns();
    void FillRow(int row, TExternalPortfolioRecord* record);
    void RebuildTotals();
    void ShowTotals();
    void SortRows();
    QString Number(int precision, double value) const;

    QList<TExternalPortfolioRecord*> FRowRecords;  // per data row; null: the entry row
    QList<TCurrencyRecord> FTotals;
    bool FEditing = false;
    int FDefaultPrecision = 3, FQtyPrecision = 0, FAmountPrecision = 2;
    std::vector<TNotifyHandle> m_handles;
};
