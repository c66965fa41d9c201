#pragma once

#include "colList.h"
#include "derivativeSymbol.h"
#include "rtColor.h"
#include "zubFormat.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QRadioButton;
class TAttrObject;
namespace Fennick {
class TColorCombobox;
}
class TmultiPriceFr;

// A host callback with what the frame just loaded: the exchange's underlyers, the series
// shown, or the month keys of the options.
using TExchEvent = std::function<void(const QStringList& list)>;

// One month of options: its series in list order.
struct TOptionMonth {
    QString key;
    std::vector<std::unique_ptr<TOptionData>> series;
    const TOptionData* find(const QString& symbol) const;
};

// The series of one underlyer on one exchange in an embedded watch list: its futures, its
// futures spreads, one month's options of one side, or its option spreads. The exchange's
// group list gives the underlyers, the underlyer's own list (or the underlyer and "*" for
// options) gives the series.
class TfutureFr : public QWidget {
    Q_OBJECT
public:
    explicit TfutureFr(QWidget* owner = nullptr);
    ~TfutureFr() override;

    void Clear();
    void setExch(const QString& exchange);
    QString exch() const { return m_exch; }
    void setUnderlyer(const QString& name);
    QString underlyer() const { return m_underlyer; }
    void undChange();
    void UnderlyerChange();
    void lbOnClick(QLabel* label);
    void MonthComboxChange();
    void SideComboBoxChange();
    int GetTypeIndex() const;
    void SetTypeIndex(int n);
    QString symbol() const;
    void setSymbol(const QString& name);
    void SetExchangeList(const QStringList& list);
    void cb_exchangelistChange();
    void SetUI(bool showExchange);
    void ShowOptionSpread(bool show);
    void setTogglePanelVisible(bool show);
    void setOptionSelection(bool show);
    void setPopUpTreeView(bool show);
    void SetShowExtraColumn(bool show);
    void SetOptionMapString(const QStringList& lines);
    void OnUnderlyerKeyDown(int key);
    void setColorScheme(const QString& name);
    QString colorScheme() const { return m_colorScheme; }
    void SetDoubleClickCopy(bool on);
    bool doubleClickCopy() const;
    void setIniPrecision(int n) { IniPrecision = n; }
    void SetPrcDepthTickerVisible(bool on) { prcDepthTickerVisible = on; }
    void SetLoadColWidth(bool on);
    QString getFormData() const;
    void setFormData(const QString& text);
    void StartPriceDepth();
    void StartOrderDepth();
    void StartTreeViewAction();

    // The underlyer a typed code maps to; empty when none.
    QString mappedUnderlyer(const QString& code) const;
    TcolList* optionsColumns() const { return m_optionCols.get(); }

    // Layout; the host reaches some by name.
    QWidget* PanelInput = nullptr;
    Fennick::TColorCombobox* symbolBox = nullptr;
    QGroupBox* gbType = nullptr;
    QRadioButton *rbFutures = nullptr, *rbOptions = nullptr, *rbFuturespread = nullptr,
                 *rbOptionSpread = nullptr;
    QLabel *lFutures = nullptr, *lOptions = nullptr, *lFuturespread = nullptr,
           *lOptionSpread = nullptr;
    Fennick::TColorCombobox* MonthCombox = nullptr;
    Fennick::TColorCombobox* SideComboBox = nullptr;
    Fennick::TColorCombobox* cb_exchangelist = nullptr;
    TmultiPriceFr* prices = nullptr;
    QAction* priceDepthAction = nullptr;
    QAction* orderDepthAction = nullptr;
    QAction* TreeViewAction = nullptr;

    int IniPrecision = -1;
    TExchEvent OnUnderlyerReady, OnSymbolReady, OnShowTreeView, OnMonthCodeReady, OnOptionSymReady;
    bool TogglePanelVisible = true;
    bool LoadColWidth = false;
    bool PopUpTreeView = false;
    QString YMSplit = QStringLiteral("-");
    QString ComboSplit = QStringLiteral("/");
    bool OptionSelection = false;
    bool IsShownOptionSpread = false;
    bool prcDepthTickerVisible = true;
    bool OptionsExtraColumn = false;
    QStringList OptionsMapString;
    QStringList NoSortExchList;
    QStringList SortByStrExchList;
    TGetSpreadMaxPrecisionEvent OnGetPrecisionBySpread;

    // Where new depth frames dock; nullptr lets them float.
    static QWidget* priceDepthDockSite;
    static QWidget* orderDepthDockSite;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void processComplete(const QString& name, const QStringList& members);
    void processUndComplete(const QString& name, QStringList members);
    void processOption(const QStringList& members);
    void ProcessSymbolMsg(TAttrObject* item);
    void ResetPricePrecision();
    void buildColumns();
    void stopExchangeList();
    void stopUnderlyerList();
    void stopStaticItem();
    void showRows(const QStringList& symbols);
    QString monthKey(quint16 year, quint16 month, const QString& remainder) const;

    QString m_exch;
    QString m_underlyer;
    QString m_colorScheme;
    QString m_staticSymbol;
    TAttrObject* m_staticItem = nullptr;
    std::unique_ptr<TcolList> m_futureCols;
    std::unique_ptr<TcolList> m_optionCols;
    std::vector<std::unique_ptr<TOptionMonth>> m_months;
    QStringList m_futures, m_futureSpreads, m_optionSpreads;
    bool m_exchangeBoxShown = false;
    std::vector<std::unique_ptr<TOptionData>> m_codeMapEntries;
    QHash<QString, TOptionData*> m_codeMap;
    QString m_pendingMonth;
    int m_spreadPrecision = -1;
    QString m_listeningExchange, m_listeningUnderlyer;
    int m_typeWidth = 270, m_typeWidthWithSpread = 340;
};

// A stand-alone window around one series list.
class Tfuture : public QWidget {
    Q_OBJECT
public:
    explicit Tfuture(QWidget* owner = nullptr);
    QString getFormData() const;
    void setFormData(const QString& text);
    QWidget* dockPanel = nullptr;
    QWidget* dockPanel2 = nullptr;
    TfutureFr* futureFr1 = nullptr;
};
