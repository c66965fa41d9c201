#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QDateTime>
#include <QMap>

#include <memory>

class QLabel;
class QMenu;
class QStackedWidget;
class TsubItem;
namespace rt {
class ClockTimer;
class TStringGrid;
}  // namespace rt

// One clock of the clocks view: the exchange time runs on the local clock from the moment of
// its last report, so each report corrects it and no time-zone table is needed.
class TExchTime {
public:
    QString name;
    QString caption;
    QDateTime time;
    qint64 offset = 0;  // milliseconds: reported exchange time minus local time then
};

// The "Clocks" view: the local time and the time of every exchange that reports its status,
// as a list ("Multi Clocks") or one large clock ("Specified Clock").
class TKx2WskTimeFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2WskTimeFrm(QWidget* owner = nullptr);
    ~TKx2WskTimeFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Clocks"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QRect GetDefaultSize() const override { return QRect(0, 0, 350, 200); }
    bool GetIsVisible() const override;
    bool GetFrameLayout() const override { return true; }
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    void HandleTimeUpdate(void* sender);
    void timerClockTimer();
    void miSwitchModeClick();
    // Picks the clock under the grid position (grid coordinates) and names the menu entry.
    void pmClockModePopup(const QPoint& gridPos);
    void Font1Click();

    bool IsSpecifiedMode() const;
    QString SelectedKey() const { return m_selected; }
    QString CurrentCaption() const;
    QString DisplayName(const QString& key) const;
    QString KeyOf(const QString& displayName) const;
    const TExchTime* Clock(const QString& key) const;

    rt::TStringGrid* gridExchTime = nullptr;
    QLabel* lblTime = nullptr;
    QStackedWidget* pcClocks = nullptr;
    QWidget* tsMultiClocks = nullptr;
    QWidget* tsSpecifiedClock = nullptr;
    QMenu* pmClockMode = nullptr;
    QAction* miSwitchMode = nullptr;
    rt::ClockTimer* timerClock = nullptr;

private:
    void build();
    void setMode(bool specified);
    void captionChanged();
    void applyGridFont(const QFont& font);

    QMap<QString, std::shared_ptr<TExchTime>> m_clocks;
    TsubItem* m_item = nullptr;
    QString m_selected = QStringLiteral("Local Time");
    QString m_pending;
    TNotifyHandle m_colours;
};
