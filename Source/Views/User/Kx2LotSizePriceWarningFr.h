#pragma once

#include "FrameKx2Base.h"
#include "LotSizePriceRules.h"

#include <QHash>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QGroupBox;
class TsubList;
namespace rt {
class TStringGrid;
}

// One rule as the editor shows it: the stored fields plus the type as text and the action.
struct TMonitorItem {
    QString Product, Type, Action, DevRate, Absolute, MaxLots;
};

// "Price Deviation / Max Lots": the editor of the lot-size and price deviation rules of
// Preference "LotSizePrice_Warning". The preference dialog hosts it; LoadRules fills it
// from the store and SaveRules (Confirm) writes the text back when it changed.
class TKx2LotSizePriceWarningFr : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2LotSizePriceWarningFr(QWidget* owner = nullptr);
    ~TKx2LotSizePriceWarningFr() override;

    QString GetFrameName() const override { return QStringLiteral("LotSizePriceWarning"); }
    QString GetTitleCaption() const override { return QStringLiteral("Price Deviation / Max Lots"); }
    QString GetMenuCaption() const override { return GetTitleCaption(); }
    QRect GetDefaultSize() const override { return QRect(0, 0, 546, 372); }
    bool GetIsDialog() const override { return true; }
    int GetBorderIcons() const override { return biSystemMenu; }
    bool GetIsMenuOffered() const override { return false; }

    void LoadRules();
    void SaveRules();
    void SetReadOnly(bool readOnly);
    // The rules in list order (key: product followed by the type code).
    const QList<TMonitorItem>& Rules() const { return m_rules; }

    void btnAddChangeClick();
    void btnDeleteClick();
    void btnConfirmClick();
    void btnCancelClick();
    void cmbExchChange();
    void gGridSelectCell(int row);
    // Field checks on leaving an edit; false when the field was refused.
    bool eDevRateExit();
    bool eAbsoluteExit();
    bool eMaxLotsExit();

    QComboBox *cmbExch = nullptr, *cmbProductGroup = nullptr, *cmbProductType = nullptr,
              *cmbAction = nullptr;
    QLineEdit *eDevRate = nullptr, *eAbsolute = nullptr, *eMaxLots = nullptr;
    QPushButton *btnAddChange = nullptr, *btnDelete = nullptr, *btnConfirm = nullptr,
                *btnCancel = nullptr;
    QGroupBox* gbTop = nullptr;
    QWidget* pnlGrid = nullptr;
    rt::TStringGrid* gGrid = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillExchanges();
    void loadGroups(const QString& exchange);
    void groupListComplete(TsubList* list, const QString& exchange);
    void refreshGrid();
    int indexOfKey(const QString& key) const;
    bool checkNumber(QLineEdit* edit, bool integer, const QString& invalid,
                     const QString& negative);

    QList<TMonitorItem> m_rules;
    QHash<QString, QString> m_groupExchange;  // product group -> exchange
    QHash<QString, QStringList> m_groups;     // exchange -> its groups, once complete
    QList<TsubList*> m_pending;
};
