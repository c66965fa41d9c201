#pragma once

#include "Formatter.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TzubOrder;

// Moves the fills of one order onto another order of the same symbol and side: lists the
// orders that may receive them, shows both side by side and, when confirmed, hands the two
// order numbers on; the order-action service sends the command.
class TTradeMoveForm : public QDialog {
    Q_OBJECT
public:
    explicit TTradeMoveForm(QWidget* owner = nullptr);

    // The operator flags of the orders that may receive fills; without them none may.
    void SetMoveInSources(const QStringList& sources);
    void SetSourceOrder(TzubOrder* order);
    // The colours of the scheme named by Preference Color.
    void LoadColors();
    void BuildTargetList();
    void SelectTarget();
    void TradeMoveBtnClick();
    bool IsMoveInSource(const TzubOrder* order) const;

    std::function<void(const QString& source, const QString& target)> OnTradeMove;
    bool FAllowOtherAccount = false;
    bool FAllowNonWorkTarget = false;
    bool FAllowShortSellMix = false;

    TzubOrder* FSourceOrder = nullptr;
    TzubOrder* FTargetOrder = nullptr;
    QMap<QString, TzubOrder*> FCandidates;
    QListWidget* OrdNumListBox = nullptr;
    QPushButton* TradeMoveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    bool isCandidate(TzubOrder* order) const;
    void showOrder(TzubOrder* order, const QList<QLabel*>& labels);
    QStringList m_moveInSources;
    QList<QLabel*> m_from, m_to;
    TFormatter m_formatter;
};
