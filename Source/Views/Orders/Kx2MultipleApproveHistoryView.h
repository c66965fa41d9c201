#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>

class QLabel;
class TzubOrder;
namespace rt {
class TStringGrid;
}

// "Approve/Reject History": every approve or reject of one order, a row per approval record,
// kept current while open. The order book and the quick pad open it with the order number.
class TKx2MultipleApproveHistory : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MultipleApproveHistory(QWidget* owner = nullptr);
    ~TKx2MultipleApproveHistory() override;

    QString GetFrameName() const override { return QStringLiteral("Approve History"); }
    int GetFrameCategory() const override { return 5; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    // Opened by the order book and the quick pad with an order, never from the menu.
    bool GetIsMenuOffered() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 670, 300}; }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override { SetParams(params); }

    void SetParams(const QStringList& params);
    void LoadRecords();
    void ShowRecord(const TzubOrder& record);
    void ApprovalArrived(TObjectRef event);
    int RowOf(const QString& key) const { return m_rows.value(key, -1); }
    static QString ActionText(int status);

    QLabel* lblOrderNo = nullptr;
    rt::TStringGrid* grid = nullptr;

private:
    void ApplyColors();

    QString m_orderNo;
    QHash<QString, int> m_rows;
    TNotifyHandle m_colorHandle, m_fontHandle;
    bool m_listening = false;
};
