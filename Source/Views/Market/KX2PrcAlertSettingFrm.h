#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKX2ComboBox;
class TPriceAlertObj;
class TPriceEntryEditM;
class TSymbolHistoryEdit;
class TsubItem;
class TsubMgr;

// "Price Alert Settings": sets up a new price alert or changes a stopped one. It shows the
// symbol's last, bid and ask live, takes an upper and a lower threshold in tick-stepping
// edits, the compared price, the action and, to release a stored order, its number, and
// hands the record to the price-alert control. Other views open it with their parameters;
// one frame serves every opening.
class TKX2PrcAlertSettingFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKX2PrcAlertSettingFrm(QWidget* owner = nullptr);
    ~TKX2PrcAlertSettingFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Price Alert Settings"); }
    int GetFrameCategory() const override { return 0; }
    QString GetMenuCaption() const override { return QStringLiteral("Price Alert Settings"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsMenuOffered() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    bool GetIsSingleInstance() const override { return true; }
    bool GetIsDialog() const override { return true; }
    // Taller than the original 190: the two spin price edits take 40 pixels each here.
    QRect GetDefaultSize() const override { return QRect(0, 0, 600, 220); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    void SetupParam(const QStringList& params) override {
        SetParams(params.isEmpty() ? QString() : params.first());
    }
    void ProcessCloseEvent(QObject* sender) override;
    void InitializeColor() override;

    // The one editor, reset for this opening.
    static TKX2PrcAlertSettingFrm* CreateView();
    // The editor made so far, if any (tests).
    static TKX2PrcAlertSettingFrm* Existing();
    void SetParams(const QString& commaText);
    void btnAddClick();
    void btnCancelClick();
    // The first failing check's message, empty when the form makes a record.
    QString Validate() const;
    std::unique_ptr<TPriceAlertObj> BuildRecord() const;
    void LoadSymbol(const QString& symbol);
    void HandleData(void* sender);
    bool ChangeMode() const { return m_changeMode; }

    TSymbolHistoryEdit* edtSymbol = nullptr;
    TPriceEntryEditM *edtAbove = nullptr, *edtBelow = nullptr;
    QGroupBox *grpComparePrc = nullptr, *grpOrderAction = nullptr;
    QRadioButton *rbLast = nullptr, *rbBid = nullptr, *rbAsk = nullptr;
    QLabel *lblSymbol = nullptr, *lblAbove = nullptr, *lblBelow = nullptr, *lblLastPrc = nullptr,
           *lblBidPrc = nullptr, *lblAskPrc = nullptr, *lblAction = nullptr, *lblOrderNo = nullptr,
           *lblRemark = nullptr;
    TKX2ComboBox *cbbAction = nullptr, *cbbOrderNo = nullptr;
    QCheckBox *chkOrderNo = nullptr, *chkAutoStart = nullptr;
    QLineEdit* edtRemark = nullptr;
    QPushButton *btnAdd = nullptr, *btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    void reset();
    void fillActions(bool withOrder);
    void stopListening();
    void beforeStep(TPriceEntryEditM* edit, bool up);
    double referencePrice() const;
    void takeTable(TsubItem* item);

    QStringList m_actionCodes;
    QString m_loadedSymbol;
    double m_priceRatio = 1.0;
    bool m_changeMode = false;
    QString m_editedId;
    QString m_last, m_bid, m_ask;
    int m_prefDenominator = 0;
    bool m_isBond = false;
    int m_denominator = 0;
    TsubItem* m_item = nullptr;
    std::weak_ptr<TsubMgr*> m_itemLife;
    QButtonGroup* m_compare = nullptr;
    TNotifyHandle m_colours, m_table;
    // Where Tab and Enter move the focus from each edit: the first that can take it.
    QHash<QObject*, QList<QWidget*>> m_next;
};
