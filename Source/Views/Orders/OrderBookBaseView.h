#pragma once

#include "Formatter.h"
#include "rtColor.h"

#include <QFont>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class TAccount;
class TAttrObject;
class TFilterControl;
class TOrderStatData;
class TsubItem;
class TexchOrder;
class TzubOrder;
class TzubTrade;
class TZUBOrderBaseList;

// One catalogue column: the order property behind it and its caption.
struct TWrapper {
    QString PropName;
    QString Caption;
};

// The frame behind every order-book view: the column catalogue (which columns a book may
// show, which it shows by default, and each key's property, caption and width), the view's
// filter and formatter, the flags the container sets and the events it binds. Views live
// inside an order-book frame, never in the view registry themselves.
class TOrderBookBaseView : public QWidget {
    Q_OBJECT
public:
    explicit TOrderBookBaseView(QWidget* owner = nullptr, const QStringList& viewData = {});
    ~TOrderBookBaseView() override;

    // The operations the frame and controller drive.
    virtual void DisplayAll(TZUBOrderBaseList* orderList) = 0;
    virtual void RefreshAll() = 0;
    virtual void UpdateOrder(TzubOrder* order) = 0;
    virtual void UpdateExchangeOrder(TexchOrder* exchOrder) = 0;
    virtual void UpdateTrade(TzubTrade* trade) = 0;
    virtual void Refilter() = 0;
    virtual void RefreshTick(int value) = 0;
    virtual void OrderChanged(TexchOrder* item) = 0;
    virtual void OrderChanged(TzubTrade* trade) = 0;

    // Catalogue.
    const QStringList& GetColumnCatalog();
    const QStringList& GetDefaultColumns();
    QString GetColumnProperty(const QString& key);
    // A fixed caption of the book in the user's language: the messages-file text of
    // group + " " + english, or english where the file has none.
    static QString BookText(const char* group, const char* english);
    QString GetColumnCaption(const QString& key);
    int GetDefaultWidth(const QString& key);
    QString FindColumnByProperty(const QString& property);
    QString FindColumnByCaption(const QString& caption);
    void SetAllowedColumns(const QString& commaText);
    void SetDefaultColumnNames(const QString& commaText);
    bool IsColumnAllowed(const QString& key) const;
    bool IsDefaultColumn(const QString& key) const;
    void SetSecondarySortField(const QString& code);
    bool SetRealTimeSort(bool on);

    QString GetGroupCaption(TexchOrder* order, const QString& property);
    // "#" account and name (and telephone) of an account group row; "- No Account Info
    // Available" while the account is not known.
    static QString AccountCaption(const QString& account, const TAccount* info);
    QString GetAccountName(TexchOrder* order, const QString& property);
    QString GetPendingText(TexchOrder* order, const QString& property);
    // The order's HKD debit ("RDebit") or credit ("RCredit") once its symbol's static data
    // is in; until then empty (0), and the view is called back when it arrives.
    QString GetStatCellText(TzubOrder* order, const QString& property);
    double GetStatValue(TzubOrder* order, const QString& property);
    // The symbol's static data (the board lot, the fee rules), or nullptr while it has not
    // answered: the view is then called back once (SymbolDataArrived) when it does.
    TsubItem* StaticItemOrWait(const QString& symbol);
    virtual void SymbolDataArrived(TsubItem* item, const QString& symbol) {
        Q_UNUSED(item);
        Q_UNUSED(symbol);
    }
    // A statistics record of a currency changed (a rate, a fee): its rows are refreshed.
    virtual void StatDataChanged(TOrderStatData* record) { Q_UNUSED(record); }
    // A fee reply or account record (key attribute 10) changed: that account's rows.
    virtual void StatDataChanged(TAttrObject* accountItem) { Q_UNUSED(accountItem); }
    // The symbol's price format (its static data) for orders priced in it, or nullptr while
    // it has not answered: the view is then called back once (SymbolItemArrived).
    TsubItem* PriceFormatItemOrWait(const QString& symbol);
    virtual void SymbolItemArrived(TsubItem* item, const QString& symbol) {
        Q_UNUSED(item);
        Q_UNUSED(symbol);
    }
    int PendingPriceFormatCount() const { return int(FPriceFormatItems.size()); }

    // What the controller tells every view besides the plain changes.
    virtual void ShowAllMarkedStatus() {}
    virtual void ExpandGroups() {}
    virtual void OrderMarked(TexchOrder* order) { Q_UNUSED(order); }
    virtual void ParentOrderChanged(TzubOrder* subOrder) { Q_UNUSED(subOrder); }
    // Account names came in or changed their encoding: the name cells and group captions.
    virtual void RefreshAccountNames(const QString& value = QString()) { Q_UNUSED(value); }
    int PendingSymbolCount() const { return int(FPendingSymbolItems.size()); }

    // The colour scheme named by Preference Color and the font style named by Preference
    // FontStyle, read into the fields below; each view then puts them on its own controls.
    // A QFont carries no colour: a control in one of these fonts is drawn in the colour field
    // that goes with it (LabelFont in LabelFontColor, ...).
    virtual void LoadColors();
    virtual void LoadFonts();
    QFont TitleFont, DataFont, LabelFont, ButtonFont;
    rt::TColor BackColor = 0, TitleFontColor = 0, TitleBackColor = 0, DataColor = 0, IDataColor = 0,
               ButtonBackColor = 0, ButtonFontColor = 0, LabelFontColor = 0, GridBackColor = 0,
               coBorderColor = 0, coArrowColor = 0, coVertLineColor = 0, coHorzLineColor = 0,
               coCheckTickColor = 0, coCheckBackColor = 0;

    TFilterControl* Filter() const { return FFilter.get(); }
    TFormatter& Formatter() { return FFormatter; }

    QString FViewName;
    bool FTradeDetail = true;
    bool FRealTimeSort = false;
    bool FDrawAllNodes = false;
    bool FDrawAllNodesAllowed = false;
    bool FActionColumns = false;
    bool FTreeView = false;
    QStringList FViewExchanges;
    bool FAckColumns = false;
    bool FReverseColumns = false;
    bool FViewReady = true;
    bool FLoaded = false;
    QStringList FColumnOrder;
    int FQtyPrecision = 0;
    int FAmountPrecision = 2;
    bool FHideZeroDecimals = false;
    bool FSecondarySort = false;
    QString FSecondarySortField;
    bool FChangeUIA = false;
    bool FInactiveOnly = false;
    // A view fixed to one account shows that account's orders only (none when it is empty).
    bool FFixedAccountOn = false;
    QString FFixedAccount;
    bool MatchesViewAccount(const QString& account) const {
        return !FFixedAccountOn || (!FFixedAccount.isEmpty() && account == FFixedAccount);
    }
    QStringList FSeenAccounts;
    bool FHasSeenAccounts = false;

    std::function<void(TOrderBookBaseView* view, TzubOrder* order)> OnOrderSelected;
    std::function<void(TOrderBookBaseView* view, const QString& orderNo, int action)> OnOrderAction;
    std::function<void(TzubOrder* order, const QString& alert, bool on)> OnOrderAlert;
    // Commands on several orders: the numbers of the selection, the order (or exchange
    // order, trade) the action is keyed by, and the code.
    std::function<void(TOrderBookBaseView* view, const QStringList& orderNos, const QString& key,
                       int action)>
        OnListOrderAction;
    std::function<void(TOrderBookBaseView* view, const QStringList& orderNos, int action)>
        OnBulkOrderAction;
    // Whether the user may run the code on the order now; unbound, the view offers nothing
    // that depends on it.
    std::function<bool(TOrderBookBaseView* view, TzubOrder* order, int action)> OnCheckOrderAction;
    // A ready command line for the order server.
    std::function<void(TOrderBookBaseView* view, const QByteArray& line)> OnSendCommand;
    std::function<void(TOrderBookBaseView* view, const QString& address)> OnOrderEventHistory;
    std::function<void(TOrderBookBaseView* view, const QString& caption)> OnBookCaption;
    // The fills of one order to move onto another.
    std::function<void(TOrderBookBaseView* view, const QString& source, const QString& target)> OnTradeMove;

protected:
    void BuildColumnCatalog();
    void BuildColumnDefinitions();
    // A book of its own kind takes columns out of, or adds its own to, the catalogue and the
    // default list (AdjustColumnKeys) and the definitions (AddColumnDefinitions).
    virtual void AdjustColumnKeys(QStringList& keys) { Q_UNUSED(keys); }
    virtual void AddColumnDefinitions() {}
    void AddColumnDefinition(const QString& key, const QString& property, const char* caption, int width);
    void rememberAccount(const QString& account);
    // The statistic of the order for the property; false while its static data is awaited.
    bool statValue(TzubOrder* order, const QString& property, double& value);

    std::unique_ptr<TFilterControl> FFilter;
    TFormatter FFormatter;
    QStringList FViewData;

private:
    TsubItem* staticItemOrWait(const QString& symbol, QHash<QString, TsubItem*>& pending,
                               const QByteArray& procedure,
                               void (TOrderBookBaseView::*arrived)(TsubItem*, const QString&));
    QStringList catalogue(const std::function<bool(const QString&)>& admits, bool amountAfterPrice);

    QStringList FColumnCatalog;
    bool FCatalogBuilt = false;
    QStringList FDefaultColumns;
    bool FDefaultsBuilt = false;
    QStringList FGroupFields;
    QHash<QString, TWrapper> FColumnDefs;
    QStringList FColumnDefOrder;
    QHash<QString, int> FDefaultWidths;
    bool FDefsBuilt = false;
    QStringList FAllowedColumns;
    bool FHasAllowedColumns = false;
    QStringList FDefaultColumnNames;
    bool FHasDefaultColumnNames = false;
    int FAckPosition = -1;
    // One statistics record per currency; the symbols whose static data is awaited.
    std::map<QString, std::unique_ptr<TOrderStatData>> FStatByCurrency;
    QHash<QString, TsubItem*> FPendingSymbolItems;
    QHash<QString, TsubItem*> FPriceFormatItems;
};
