/*
 * Declares a view that holds one query at a time: the request, the records collected for it and a
 * loading flag that ties them together. A plain constructed object has null widgets, and Clone
 * returns one that is ready for use. From there btnRefreshClick opens a query, RecordArrived and
 * ReplyEnded carry it on, and ShowRecords or LinkLost closes it.
 */
#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "TransactionHistoryControl.h"

#include <QList>
#include <QSet>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TAccountEdit;
namespace rt {
class TStringGrid;
}

// "Transaction History" (desk): one account's trades, money and stock vouchers between two
// dates from the back office, shown sorted once every reply of the query has ended.
class TKx2TransactionHistoryViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2TransactionHistoryViewFrm(QWidget* owner = nullptr);
    ~TKx2TransactionHistoryViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Transaction History"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QString GetRequireEntitlement() const override { return QStringLiteral("TRANSHISTORY"); }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override { return {0, 0, 760, 450}; }
    TFrameKx2Base* Clone() override;

    // Describes the query that incoming replies are matched against. A default object means that
    // no query is set.
    struct TTransHisRequestObj {
        QString Account, StartDate, EndDate;
        // 0 is all lists, 1 trades, 2 stock vouchers, 3 money vouchers and 4 none.
        int Kind = 4;
        int Completed = 0;
        // Assigning a fresh object resets any field added later as well, provided it has a default
        // value.
        void Reset() { *this = TTransHisRequestObj(); }
    };

    void btnRefreshClick();
    void SetAccount(const QString& account);
    void RecordArrived(const TTransHistoryRecord& record);
    void ReplyEnded();
    // The back office's link went down during a query: the wait ends with a message.
    void LinkLost();
    void ShowRecords();
    void HeaderClick(int col);
    void SetLoading(bool loading);
    bool Loading() const { return m_loading; }
    const TTransHisRequestObj& Request() const { return m_request; }
    // Counts the collected records, also during loading, so it can differ from the rows on screen.
    int RecordCount() const { return int(m_records.size()); }

    // Clone creates these inside the view's widget tree; Qt deletes them with their parents, so
    // they are not deleted here.
    TAccountEdit* AccountEdit = nullptr;
    QLabel* LbAcctName = nullptr;
    QComboBox* cbbAction = nullptr;
    QDateEdit *dtpStartDate = nullptr, *dtpEndDate = nullptr;
    QPushButton* btnRefresh = nullptr;
    rt::TStringGrid* grid = nullptr;

private:
    void freeRecords();
    void emptyGrid();
    QString cellText(const TTransHistoryRecord& r, int col) const;
    bool accountAllowed(const QString& account) const;

    TTransHisRequestObj m_request;
    QList<TTransHistoryRecord> m_records;
    // Holds action plus sequence of each entry in m_records, and must be filled and cleared along
    // with it.
    QSet<QString> m_keys;
    // m_account is the account last passed to SetAccount; the one being queried is in m_request.
    QString m_account, m_user;
    bool m_loading = false;
    // The initial order is by transaction date, descending.
    int m_sortCol = 0;
    bool m_ascending = false;
    int m_precision[3] = {3, 0, 2};  // defaultprecision, QtyPrecision, AmountPrecision
    // The listeners capture the view as a raw pointer, so their handles are kept in the view
    // itself.
    TNotifyHandle m_dataHandle, m_lastHandle, m_lostHandle, m_colorHandle, m_precisionHandle;
};
