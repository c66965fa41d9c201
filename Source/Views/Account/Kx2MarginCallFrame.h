#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <vector>

class TAccount;
class TsubItem;
class TsubMgr;
namespace rt {
class ClockTimer;
class TStringGrid;
}  // namespace rt

// "Margin Call Info": the accounts under margin call, one row each with the AE, the
// account's name and telephones, the call and its suspended stocks. Rows follow the account
// model (account mode) or the margin-call lists "MC_<user>" of the order distribution server
// (list mode, CLIENT APP MCW_ListSetUp). A new row sounds "MarginCallWindowAlert".
class TKx2MarginCallInfoFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MarginCallInfoFrm(QWidget* owner = nullptr, bool prototype = true);
    ~TKx2MarginCallInfoFrm() override;

    QString GetFrameName() const override { return QStringLiteral("MarginCallInfo"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return m_newStyle ? 2 : 0; }
    int GetFrameMenuItemIndex() const override { return m_newStyle ? 8 : 10; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("MARGINCALLWINDOW"); }
    bool GetIsVisible() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 755, 200); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TKx2MarginCallInfoFrm* CreateView();

    void LoadSettings();
    void SetUpdateInterval(int ms);
    void ReloadAccounts(bool showCashClients);
    void CollectAccount(TAccount* account, bool last);
    void MergeAccounts();
    void FillGrid();
    int FindInsertIndex(TAccount* account) const;
    void OnAccountChange(TAccount* account);
    void FlushPending();
    void ApplyAccount(TAccount* account);
    void SubscribeMarginCallLists();
    void OnMarginCallRecord(TsubItem* item);
    void ShowCashClientChanged();
    void CustomQueryEnd(TAccount* account);
    bool IsEligible(const TAccount* account) const;
    bool IsShown(const QString& accountId) const { return m_shownIds.contains(accountId); }
    QStringList ShownAccounts() const { return m_shownIds; }
    QStringList SubscribedLists() const {
        QStringList out;
        for (const auto& l : m_lists)
            out << l.second;
        return out + m_itsLists;
    }

    // Before a user id reaches a list name it is checked: no separators, nothing the list
    // protocol would read as a field end.
    static bool ValidUserId(const QString& user);
    // "SSL=0005,0011" gives 0005; no "SSL=", an empty text.
    static QString SuspendedStocks(const QString& attribute200);
    // The row order of two user ids (numbers by value first, then text), then account ids.
    static bool UserFollows(const QString& newUser, const QString& newAccount,
                            const QString& rowUser, const QString& rowAccount);

    rt::TStringGrid* MarginCallDetail = nullptr;
    rt::ClockTimer* FTimer = nullptr;
    QStringList FMemberUsers;
    bool FListMode = false, FShowCashClients = true;
    int FUpdateInterval = 0;
    QString FSoundFile;

private:
    void writeRow(int row, TAccount* account, bool identity);
    void listen(TsubMgr* manager, const QString& user);
    QString ownUser() const;

    bool m_prototype = true, m_newStyle = false;
    QList<TAccount*> m_collected;
    QStringList m_shownIds;
    QList<TAccount*> m_shown;
    QStringList m_pendingIds;
    QList<TAccount*> m_pending;
    std::vector<TNotifyHandle> m_handles;
    QList<QPair<TsubMgr*, QString>> m_lists;
    QStringList m_itsLists;
    QByteArray m_layout;
};
