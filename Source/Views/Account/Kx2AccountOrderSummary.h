#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "OrderStatCharges.h"

#include <QHash>
#include <QMap>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TAccountEdit;
class TDigitEdit;
class TFormatter;
class TsubItem;
namespace orderstatmodel {
class TOrderStatData;
class TOrderStatModel;
}  // namespace orderstatmodel
namespace rt {
class ClockTimer;
class TTreeGrid;
}  // namespace rt

// The "AccountOrderSummary" view: the order statistics rows of one account (or of all),
// each with its price levels as children, the charges at the typed rates beside them and a
// total row; exported as CSV.
class TKx2AccountOrderSummaryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AccountOrderSummaryFrm(QWidget* owner = nullptr);
    ~TKx2AccountOrderSummaryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("AccountOrderSummary"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 760, 350); }
    QString GetRequireEntitlement() const override { return QStringLiteral("AOS"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    void eAccountExit();
    void bRefreshClick();
    void cbFixAcctClick();
    void cbShowAllClick();
    void btnSaveClick();
    // The file written, empty when nothing was.
    QString btnExportClick();
    void LoadRows(const QString& account);
    void UpdateRow(orderstatmodel::TOrderStatData* row);
    void ClearGrid();
    void StatDataChanged(TObjectRef event);

    // The cell of a row node by column field ("RSymbol"); the total row's key is "RTotalKey".
    QString CellText(const QString& nodeKey, const QString& field) const;
    QStringList NodeKeys() const;
    const TOrderStatRates& Rates() const { return m_rates; }
    int LockMode() const { return m_lockMode; }
    bool ShowAllChecked() const;

    TAccountEdit* eAccount = nullptr;
    QCheckBox* cbFixAcct = nullptr;
    TAccountEdit* ePTAAccount = nullptr;
    QCheckBox* cbFixPTA = nullptr;
    QPushButton* bRefresh = nullptr;
    QCheckBox* cbShowAll = nullptr;
    QLabel* lbShowAll = nullptr;
    TDigitEdit* edMinBroker = nullptr;
    TDigitEdit* edBroker = nullptr;
    TDigitEdit* edMinBrokerX = nullptr;
    TDigitEdit* edBrokerX = nullptr;
    TDigitEdit* edStamp = nullptr;
    TDigitEdit* edTFee = nullptr;
    TDigitEdit* edTransLevy = nullptr;
    TDigitEdit* edICL = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExport = nullptr;
    rt::TTreeGrid* OrderStatGrid = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TStatNode;
    void build();
    void LoadSettings();
    void InitColumns();
    void SetDefaultRates();
    void ApplyLockMode();
    bool ReadRates();
    void currentReload();
    void calcCharges(orderstatmodel::TOrderStatData& row) const;
    void showRow(orderstatmodel::TOrderStatData& row, TStatNode& node);
    void showTotals();
    void removeTotals();
    void watchSymbol(const QString& symbol);
    bool rowBefore(const orderstatmodel::TOrderStatData& a,
                   const orderstatmodel::TOrderStatData& b) const;
    void setCell(TStatNode& node, const QString& field, const QString& text);
    QString qtyText(double value) const;
    QString amountText(double value) const;
    QString statPrice(const QString& symbol, double value, bool average, bool buy) const;
    QList<TDigitEdit*> rateEdits() const;
    void rebuildTree();
    // Row updates come in bursts (the model announces every changed row of a second at
    // once): the totals, the grid's rows and its column widths are redone once after them.
    void scheduleFinish();
    void finishUpdates();
    // The grid waits for the end of a burst of row updates to lay itself out again; it is
    // told of each change at once, so it never draws a node the view has let go.
    void holdGrid();
    void releaseGrid();
    bool m_finishPending = false;
    bool m_gridHeld = false;
    QString m_rememberedKey;
    QString selectedKey() const;
    void selectKey(const QString& key);

    std::unique_ptr<TFormatter> m_formatter;
    std::unique_ptr<TStatNode> m_root;
    QHash<QString, TStatNode*> m_nodes;     // row keys and "RTotalKey"
    QHash<QString, int> m_columns;          // field -> column, case-insensitive keys
    QHash<QString, TsubItem*> m_watched;    // symbol -> the item waited for
    std::unique_ptr<rt::ClockTimer> m_refreshTimer;
    bool m_refreshDue = false;
    orderstatmodel::TOrderStatModel* m_model = nullptr;
    TOrderStatRates m_rates;
    int m_lockMode = 0;
    QString m_sourceFilter;
    bool m_noSourceFilter = true;
    QString m_currentAccount;
    bool m_showAllAvailable = false, m_symbolCompare = false;
    int m_pricePrecision = 0, m_avgPriceMode = 0, m_qtyPrecision = 0, m_amountPrecision = 0;
    bool m_trimZeros = true;
    rt::TColor m_totalRowColor = 0;
    std::vector<TNotifyHandle> m_handles;
};
