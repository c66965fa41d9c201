#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QString>

namespace rt {
class TStringGrid;
}

// The "Heartbeat Monitor" view (Tools menu): one row per configured server summary
// (SummaryIDList, then the status bar's ids it lacks) with its state, green while healthy
// and red once the state reports a disconnection, a closed link, a log-off or a time-out.
// A summary the summary manager has not heard of yet gets its row with its first record.
class TKx2HeartbeatMonFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2HeartbeatMonFrm(QWidget* owner = nullptr);
    ~TKx2HeartbeatMonFrm() override;

    QString GetFrameName() const override { return QStringLiteral("heartbeatMonWin"); }
    int GetFrameCategory() const override { return 9; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 4; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override;

    void InitGrid();
    void OnHeartbeat(TObjectRef event);
    // One summary's row: found by its id without letter case, else added as the last row.
    void ShowState(const QString& id, const QString& state);
    void ApplyViewColors();

    // Whether a state text tells of a broken link.
    static bool IsAlarmState(const QString& state);
    // The configured ids, trimmed, each once (compared without letter case).
    static QStringList SummaryIds();

    rt::TStringGrid* grid = nullptr;
    // The grid row of a summary id (any letter case); -1 when it has none.
    int RowOf(const QString& id) const { return m_rows.value(id.toLower(), -1); }

private:
    void followSelection(int col, int row);

    QHash<QString, int> m_rows;  // lower-case id -> grid row
    TNotifyHandle m_heartbeatHandle, m_colorHandle;
};
