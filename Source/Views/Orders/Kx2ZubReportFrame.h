#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QDateTime>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;

// "ZUB Report" (desk, Report menu): the day's order, exchange-order and trade reports of the
// order database, each written as a fixed-width text file and a CSV file into a folder the
// user picks. Today comes from the day's database, an earlier day from the history one.
class TKx2ZubReport : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ZubReport(QWidget* owner = nullptr);
    ~TKx2ZubReport() override;

    QString GetFrameName() const override { return QStringLiteral("ZubReportFrame"); }
    int GetFrameCategory() const override { return 10; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 1; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 240, 200}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("Rpt.ZubReport"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return CreateView(); }

    static TKx2ZubReport* CreateView();
    // CLIENT APP ZUBReportMaxDayRange; 5 when empty or no whole number.
    static int MaxDayRange(const QString& setting);

    void btnGetReportClick();
    void cbDayRangeClick();
    void ResetDatePicker();
    bool CheckDayRange();
    const QString& HistoryAlias() const { return m_history; }
    // The files written by the last download, and the reports that failed.
    const QStringList& Written() const { return m_written; }
    const QStringList& Failed() const { return m_failed; }

    QLabel* labExchange = nullptr;
    QComboBox* cbExchange = nullptr;
    QCheckBox *cbOrdeReport = nullptr, *cbExchangeReport = nullptr, *cbTradeReport = nullptr, *cbMember = nullptr,
              *cbDayRange = nullptr;
    QLabel *lblcbOrdeReport = nullptr, *lblcbExchangeReport = nullptr, *lblcbTradeReport = nullptr,
           *lblcbMember = nullptr, *lblcbDayRange = nullptr;
    QDateTimeEdit* dtpBegin = nullptr;
    QPushButton* btnGetReport = nullptr;

private:
    QString m_history;
    int m_maxDays = 5;
    QStringList m_written, m_failed;
    TNotifyHandle m_colorHandle;
};
