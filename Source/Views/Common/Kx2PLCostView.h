#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class TAccountEdit;
class TPLPortfolio;
class TPLPortfolioList;
class TPortfolioClass;
class TPositionDataClass;
class TzubOrder;
class TcolList;
namespace rt {
class TStringGrid;
}

// One row of the P&L view: a position's figures as the row shows them ("_N" net, "_L" long,
// "_S" short row of a gross position).
struct TDisplayPortfolioData {
    QString Key, Side, Symbol, SymbolName, Currency;
    int ProductType = 0;
    double PrevClose = 0, MktPrice = 0;
    double BODQty = 0, BuyQty = 0, SellQty = 0, TotalQty = 0, DayBuyQty = 0, DaySellQty = 0,
           TodayNetQty = 0, OpenQty = 0, CloseQty = 0;
    double AvgBuyPrice = 0, AvgSellPrice = 0, TodayBuyPrice = 0, TodaySellPrice = 0;
    double PosPL = 0, ExecPL = 0, TotalPL = 0;
    // False while the P&L engine values no row of the position (no price, no trading status):
    // its P&L is not known and the row says so rather than showing 0.
    bool PLKnown = false;
};

// An account's positions with their profit and loss: today's against the previous close
// ("Today P&L") or against the cost ("P&L Cost"), with totals below.
class TKx2PLCostFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PLCostFrm(QWidget* owner = nullptr);
    ~TKx2PLCostFrm() override;

    // --- own operations, in slot order ---
    virtual void getHintsStr(int columnId, QString& text);
    virtual void initializeFrame();
    virtual void updateColor(TObjectRef sender, TObjectRef data);
    virtual void displayPLCostGridRow(TDisplayPortfolioData* record, int row);
    virtual void setDisplayData(TDisplayPortfolioData* record, TPositionDataClass* position, TPLPortfolio* pl,
                                TPortfolioClass* portfolio);
    virtual void setDisplayDataForLong(TDisplayPortfolioData* record, TPositionDataClass* position,
                                       TPLPortfolio* pl, TPortfolioClass* portfolio);
    virtual void setDisplayDataForShort(TDisplayPortfolioData* record, TPositionDataClass* position,
                                        TPLPortfolio* pl, TPortfolioClass* portfolio);
    virtual void InitialUI();
    virtual void PLCostGridColMove(QObject* sender, int fromIndex, int toIndex);

    // --- the framework's questions ---
    QString GetFrameName() const override { return QStringLiteral("P&L Cost"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 760, 350}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QString GetRequireEntitlement() const override { return QStringLiteral("PnLvsCost"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void setCurrentAcct(const QString& account);
    QString CurrentAcct() const { return m_account; }
    void SetCurrView(const QString& key);
    QString CurrView() const { return m_view; }
    void RefreshCurrentPortfolio();
    void ReloadPortfolio(TPortfolioClass* portfolio);
    void ViewComboBoxChange();
    void cbAcctClick();
    void FAcctEditExit();
    void PLCostGridDblClick();
    void ShowTradeDetailExecute();
    void ChangePrferenceExecute();
    void ChangeFontExecute();
    // The grid's font, in DataColor, with the header in the title font; "Lucida Console"
    // 8 pt when none is given.
    void setTextFont(const QFont& font);
    QFont getTextFont() const;
    void ResetCaption(const QString& caption);
    virtual QString getResourceStr(int columnId) const;
    // A column's alignment, left for names and texts.
    virtual bool columnLeftAligned(int columnId) const;
    // The column ids of the current view, in grid order.
    QList<int> CurrentColumns() const { return m_columns; }
    const QList<TDisplayPortfolioData*> Rows() const;

    QComboBox* ViewComboBox = nullptr;
    QLabel* lblAcct = nullptr;
    TAccountEdit* FAcctEdit = nullptr;
    QCheckBox* cbAcct = nullptr;
    QLabel* lblAcctName = nullptr;
    rt::TStringGrid* PLCostGrid = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *FontItem = nullptr, *PreferenceItem = nullptr, *TradeDetailItem = nullptr;
    QLabel *txtLbl_Curr = nullptr, *txtLbl_TotalPL = nullptr, *txtlbl_PosPL = nullptr, *txtlbl_ExecPL = nullptr;
    QLabel *lbl_posPL = nullptr, *lbl_ExecPL = nullptr;

    std::function<void(QObject* sender, TzubOrder* order)> OnSymbolSelect;
    TPLPortfolioList* myPLPortfolioList = nullptr;
    TPLPortfolioList* myDTPLPortfolioList = nullptr;
    bool IsShowLastPrice = true;
    bool IsShowPNLCLost = true;
    int QtyPrecision = 0, AmountPrecision = 2, OnPrecision = 3;
    bool NotShowZeroDecimal = true;
    bool EnablePosSymbolCompare = false;
    bool LoadColWidth = false;
    rt::TColor AlternateColor = 0, SecondaryColor = 0, SelectedColor = 0;

protected:
    bool PLTVShowName = false, PLTVDayTradeOnly = false, PLTVBSBreakDown = false;
    bool PLCVShowName = false, PLCVBSBreakDown = false;
    bool m_gross = false;
    QString m_na;
    QString qtyText(double value) const;
    QString amountText(double value) const;
    QString priceText(const QString& symbol, double price) const;
    void setCell(int columnId, int row, const QString& text);
    // The columns by id, in grid order; the grid's headers follow.
    void SetColumnIds(const QList<int>& ids);
    void registerListeners();

private:
    QList<int> defaultColumns(const QString& view) const;
    QList<int> filterSaved(const QList<int>& saved, const QString& view) const;
    void AttachColListToGrid();
    void fillDisplayDataList(TPositionDataClass* position, TPLPortfolio* pl, TPortfolioClass* portfolio);
    TDisplayPortfolioData* recordOf(const QString& key, const QString& side);
    void displayBottomControler();

    QString m_account, m_view = QStringLiteral("TodayPL"), m_selectedKey;
    bool m_locked = false;
    bool m_initialized = false;
    bool m_destroying = false;
    QList<int> m_columns;
    QList<int> m_savedToday, m_savedCost;
    std::vector<std::unique_ptr<TDisplayPortfolioData>> m_rows;
    QHash<QString, int> m_rowIndex;
    int m_language = 1;
    TAcctInUseGuard m_inUse;
    std::vector<TNotifyHandle> m_handles;
};
