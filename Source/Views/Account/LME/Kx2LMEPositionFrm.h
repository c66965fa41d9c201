#pragma once

#include "FrameKx2Base.h"
#include "LMEGridSupport.h"
#include "LMEPositionModel.h"
#include "PositionSummaryGrid.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class TAccountEdit;
class TsubList;
class TzubTrade;
namespace Fennick {
class TColorCombobox;
class TColorEdit;
}
namespace rt {
class ClockTimer;
}

// "LME Position": for one LME metal product, one row per prompt with the long and short
// sides, net, closing price and P&L at the reference price, summed over all accounts, a
// user's accounts or one account, under a Total row.
class TKx2LMEPositionFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2LMEPositionFrm(QWidget* owner = nullptr);
    ~TKx2LMEPositionFrm() override;

    QString GetFrameName() const override { return QStringLiteral("LMEPosition"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("LME Position"); }
    QString GetTitleCaption() const override { return QStringLiteral("LME Position"); }
    QString GetRequireEntitlement() const override { return QStringLiteral("LMEPosition"); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 900, 600}; }
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;
    void InitializeFont() override;
    void OnColorUpdate() { InitializeColor(); }
    void OnFontUpdate() {
        TFrameKx2Base::InitializeFont();
        InitializeFont();
    }

    void CreateView();
    void cmbProductChange();
    void cmbUserChange();
    void chkAllAcctClick();
    void rbShowAllClick() { ApplyVisibility(); }
    void rbShowPositionClick() { ApplyVisibility(); }
    void mCopySymbolClick();
    void mDetailInfoClick();
    void mBookTradeClick();
    void mPreferenceConfClick();
    void AccountExit();
    // Chooses a product by name; kept until the product list has arrived.
    void SelectProduct(const QString& product);
    void Rebuild();
    void OnTrade(const TzubTrade* trade);
    void OnUpdateTick();
    void OnPLTick();
    void ApplyVisibility();

    // What the grid shows, for the view's readers and tests.
    QString CellText(const QString& symbol, int id) const;
    TSummaryNode* Node(const QString& symbol) const { return m_nodes.value(symbol); }
    TSummaryNode* TotalNode() const { return m_totalNode; }
    const TDisplayData* Row(const QString& symbol) const;
    QStringList RowOrder() const;  // the shown rows' keys, top to bottom
    QString Product() const { return m_product; }
    QString UserFilter() const { return m_userFilter; }
    QString AccountFilter() const { return m_accountFilter; }
    QString ThreeMonthSymbol() const { return m_threeMonth; }
    QStringList Queued() const { return m_queue; }
    int RecomputeCount() const { return m_recomputes; }
    bool UpdatePending() const { return m_update.Pending(); }
    QString SelectedSymbol() const;
    void SelectSymbol(const QString& symbol);

    rt::TTreeGrid* DataGrid = nullptr;
    Fennick::TColorEdit *eCashDate = nullptr, *eMonthDate = nullptr;
    Fennick::TColorCombobox *cmbProduct = nullptr, *cmbUser = nullptr;
    TAccountEdit* eAccount = nullptr;
    QCheckBox* chkAllAcct = nullptr;
    QRadioButton *rbShowAll = nullptr, *rbShowPosition = nullptr;
    QLabel *lblCashDate = nullptr, *lblProduct = nullptr, *lblMonthDate = nullptr, *lblUser = nullptr,
           *lblAccount = nullptr, *lblAllAcct = nullptr;
    QMenu* pmRightClick = nullptr;
    QAction *mCopySymbol = nullptr, *mDetailInfo = nullptr, *mBookTrade = nullptr,
            *mPreferenceConf = nullptr;

private:
    void buildControls();
    void applyPromptColumnColour();
    void readSettings();
    void requestProducts();
    void onProductList(TsubList* list);
    void onSymbolList(TsubList* list);
    void onSymbolData(void* sender);
    void dropSubscriptions();
    void classify(const QString& symbol);
    void recompute(const QString& symbol);
    void recomputeTotal();
    void redraw(const QString& symbol);
    void redrawTotal();
    void sortRows();
    bool passes(const TDisplayData& row) const;
    QString promptDateOf(const QString& symbol) const;
    double plOf(const TDisplayData& row) const;

    QString m_product, m_pendingProduct;
    QString m_userFilter, m_accountFilter;
    QString m_threeMonth, m_tom, m_cash;
    double m_lastThreeMonthPrice = 0;
    std::map<QString, std::unique_ptr<TDisplayData>> m_rows;
    QStringList m_symbolOrder;  // symbols in arrival order
    QHash<QString, TLMEPromptType> m_types;
    QHash<QString, TSummaryNode*> m_nodes;
    std::unique_ptr<TSummaryNode> m_root;
    TSummaryNode* m_totalNode = nullptr;
    TDisplayData m_total;
    QStringList m_queue;
    QStringList m_awaited;  // symbols whose static image is awaited
    QStringList m_requestedLists;
    TBatchedGridUpdate m_update;
    TLMEColumnSet m_columns;
    int m_precision = 3, m_amountPrecision = 2, m_dblClickStyle = 0;
    bool m_customFont = false, m_built = false;
    int m_recomputes = 0;
    rt::TColor m_totalColor = 0x00CBCB98, m_promptColor = 0;
    std::unique_ptr<rt::ClockTimer> m_updateTimer, m_plTimer;
    bool m_holding = false;
    std::vector<TNotifyHandle> m_handles;
};
