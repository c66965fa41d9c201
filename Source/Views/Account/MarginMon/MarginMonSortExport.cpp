// The margin monitor's row order (the full sort on a column click or a finished fill, and
// the placing of one updated account by bisection) and its export to a file.

#include "Kx2MarginMonFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "Kx2BaseSessionModel.h"
#include "UserProfile.h"

#include "rtClock.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

#include <algorithm>

using namespace MarginMonOrder;

namespace {

// The total row is known by its key alone. Sorting, group syncing and placing all lean on this key
// to keep that row out of the ordinary ordering.
bool isTotal(const TMMNode* n) {
    return n->Key == QLatin1String("ALLTOTAL");
}

}  // namespace

// A second click on the column that is already the sole sort key flips the direction; another
// column becomes the sole key, ascending. With key 7 ascending, a click on column 7 gives 7
// descending, and a click on column 9 then gives 9 ascending. A true flag, an index outside the
// shown columns or an unsortable column changes nothing.
void TKx2MarginMonFrm::SortByColumn(int index, bool flag) {
    if (flag || index < 0 || index >= FShownColumns.size())
        return;
    const int id = FShownColumns.at(index).Id;
    if (IsUnsortable(id))
        return;
    // SortRows returns at once while this is false, so without it a click during the fill would
    // change the sort key but leave the rows as they were.
    FFillComplete = true;
    const QString key = QString::number(id);
    if (FOrderColumns.size() == 1 && FOrderColumns.first() == key) {
        FOrderAscending = !FOrderAscending;
        // The order is held twice and both copies must agree: SortRows takes its direction from
        // GOrderAscending(), while CompareAccountCells, which places single accounts, reads the F
        // members.
        GOrderAscending() = FOrderAscending;
    } else {
        FOrderColumns = {key};
        FOrderAscending = true;
        GOrderColumns() = FOrderColumns;
        GOrderAscending() = true;
    }
    BeginGridUpdate();
    SortRows();
    // The user clicked: the new order shows at once.
    if (EndGridUpdate()) {
        ++FRepaintCount;
        FLastRefresh = rt::Clock::tickCount();
    }
    fitRowHeights();
}

// Sorts the rows themselves, then has SyncOrderLists copy the result into the lists that the
// bisection works on. In the tree view the groups are sorted first and then the accounts inside
// each group; in the flat view there is one sort of the root's rows.
void TKx2MarginMonFrm::SortRows() {
    if (!FFillComplete)
        return;
    const bool ascending = GOrderAscending();
    auto accountLess = [this, ascending](rt::TTreeGridNode* l, rt::TTreeGridNode* r) {
        auto* a = static_cast<TMMNode*>(l);
        auto* b = static_cast<TMMNode*>(r);
        // This test comes before the direction is applied, so the total stays last in a descending
        // sort too. Two totals compare as false both ways, as a strict ordering requires.
        if (isTotal(a) || isTotal(b))
            return !isTotal(a) && isTotal(b);
        const int c = CompareAccounts(accountOfRow(a), accountOfRow(b));
        return ascending ? c < 0 : c > 0;
    };
    if (FTreeView) {
        auto groupLess = [ascending](rt::TTreeGridNode* l, rt::TTreeGridNode* r) {
            auto* a = static_cast<TMMNode*>(l);
            auto* b = static_cast<TMMNode*>(r);
            // The total stays last whichever way the groups go.
            if (isTotal(a) || isTotal(b))
                return !isTotal(a) && isTotal(b);
            // A group without a record has no figures to compare, and the comparison below
            // dereferences both records.
            if (!a->Record || !b->Record)
                return false;
            const int c = CompareGroupRecords(*a->Record, a->Key, a->LoanSum,
                                              a->NegativeMarginCall, a->NavSum, *b->Record,
                                              b->Key, b->LoanSum, b->NegativeMarginCall,
                                              b->NavSum);
            return ascending ? c < 0 : c > 0;
        };
        MarginCallGrid->CustomSort(&m_root, groupLess);
        for (const auto& group : m_root.Children)
            if (!isTotal(group.get()))
                MarginCallGrid->CustomSort(group.get(), accountLess);
    } else {
        MarginCallGrid->CustomSort(&m_root, accountLess);
    }
    SyncOrderLists();
}

// InsertSorted and InsertSortedInGroup bisect these lists, which works only while they stand in
// the same order as the rows. So the lists are rebuilt from the rows after a sort, FGroupMembers
// in the tree view and FAccounts in the flat one.
void TKx2MarginMonFrm::SyncOrderLists() {
    if (FTreeView) {
        FGroupMembers.clear();
        for (const auto& group : m_root.Children) {
            if (isTotal(group.get()) || !group->Record)
                continue;
            QStringList& members = FGroupMembers[group->Key];
            for (const auto& child : group->Children)
                if (TAccount* a = accountOfRow(child.get()))
                    members << a->AccountID;
        }
    } else {
        // Accounts without a row of their own keep their place at the end: nothing is lost.
        QList<TAccount*> rest;
        // The accounts are copied out before Clear, since the list is the source for those that
        // have no row.
        for (int i = 0; i < FAccounts.Count(); ++i)
            rest << FAccounts.At(i);
        FAccounts.Clear();
        for (const auto& row : m_root.Children)
            if (TAccount* a = accountOfRow(row.get()); a && row->Level() == 0)
                FAccounts.Add(a->AccountID, a);
        for (TAccount* a : rest)
            FAccounts.Add(a->AccountID, a);
    }
    // The total is taken out and added again, which puts it behind the other root rows. Take hands
    // over ownership, so the node must go straight back to the root or it would be destroyed here.
    if (TMMNode* total = FNodes.value(QStringLiteral("ALLTOTAL")); total && total->Parent) {
        std::unique_ptr<TMMNode> owned = m_root.Take(total);
        m_root.Add(std::move(owned), false);
        MarginCallGrid->NodesChanged();
    }
}

// Compares two accounts by the texts in their rows' cells, so a row must hold its new figures
// before its account is placed. The sign is the one bisect expects: above 0 means a1 stands in
// front of a2. If the first differing column gives r = -1, an ascending order returns 1 and a
// descending one -1. A missing account or row gives 0.
int TKx2MarginMonFrm::CompareAccountCells(TAccount* a1, TAccount* a2, const QString& group) const {
    if (!a1 || !a2)
        return 0;
    // The flat view keys a row by the account alone. The tree view adds the group, because an
    // account can have a row in several groups: account A1 in group G1 is "GroupNode_G1_A1". With
    // no group given, the account's UserID stands in.
    const auto keyOf = [&](TAccount* a) {
        if (!FTreeView)
            return a->AccountID;
        return QStringLiteral("GroupNode_") + (group.isEmpty() ? a->UserID : group) + u'_' +
               a->AccountID;
    };
    const TMMNode* r1 = FNodes.value(keyOf(a1));
    const TMMNode* r2 = FNodes.value(keyOf(a2));
    if (!r1 || !r2)
        return 0;
    int r = 0;
    for (const QString& column : FOrderColumns) {
        const int id = column.toInt();
        // A sort column that has no place in the grid has no cell text to compare, so the next
        // column decides.
        const int at = GridIndexOf(id);
        if (at < 0)
            continue;
        r = CompareCellTexts(id, r1->Cells.value(at), r2->Cells.value(at));
        if (r)
            break;
    }
    return FOrderAscending ? -r : r;
}

namespace {

// Where the account goes among the ordered members (compare > 0: in front of the member).
int bisect(int count, const std::function<int(int)>& compare) {
    // With three members and an account that belongs between the last two, mid is 1 and compare is
    // below 0, so lo becomes 1. Mid is 1 again and equals lo, so lo steps to 2. Now mid equals hi,
    // compare is above 0 and the answer is 2. An account behind the last member gives count, one
    // past the end; an empty list gives 0.
    int lo = 0, hi = count - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const int r = compare(mid);
        if (mid == hi)
            return r > 0 ? mid : mid + 1;
        // With two members left, mid rounds down to lo, and setting lo to mid would never narrow
        // the range. Stepping one bound by one keeps the loop finite.
        if (mid == lo && r != 0) {
            if (r > 0)
                --hi;
            else
                ++lo;
            continue;
        }
        if (r < 0)
            lo = mid;
        else if (r > 0)
            hi = mid;
        else
            return mid;
    }
    return lo;
}

// Whether the member at `own` of `count` ordered members (compare as for bisect) stands in
// order with both its neighbours: an update that moved none of the ordered figures past a
// neighbour's leaves the member where it is.
bool standsInOrder(int own, int count, const std::function<int(int)>& compare) {
    // An own of -1, an account not in the list, fails at once. A comparison of 0 counts as in
    // order, so equal neighbours cause no move.
    return own >= 0 && (own == 0 || compare(own - 1) <= 0) &&
           (own + 1 >= count || compare(own + 1) >= 0);
}

// With such a column as the sole sort key, an update does not alter the text that decides the
// order, so a listed account can keep its place without any comparing.
bool staticOrder(const QStringList& columns) {
    return columns.size() == 1 && IsStaticText(columns.first().toInt());
}

}  // namespace

// Puts the account in its place in FAccounts and returns the account it now stands in front of.
// Getting the same account back tells placeUpdatedAccount that no row has to move.
TAccount* TKx2MarginMonFrm::InsertSorted(TAccount* account) {
    if (!account)
        return nullptr;
    const QString id = account->AccountID;
    // Until the fill is complete the list is in no order to bisect, so the account just goes to
    // the end.
    if (FAccounts.IsEmpty() || !FFillComplete) {
        FAccounts.Add(id, account);
        return account;
    }
    if (FAccounts.Contains(id) && staticOrder(FOrderColumns))
        return account;
    const auto compareAt = [&](int i) {
        return CompareAccountCells(account, FAccounts.At(i), QString());
    };
    if (standsInOrder(FAccounts.IndexOf(id), FAccounts.Count(), compareAt))
        return account;
    // The account must leave the list before the bisection: its new figures may no longer fit its
    // old place, and the index found has to count the other accounts alone.
    FAccounts.Remove(id);
    if (FAccounts.IsEmpty()) {
        FAccounts.Add(id, account);
        return account;
    }
    const int place = bisect(FAccounts.Count(), compareAt);
    TAccount* follower = FAccounts.At(place);
    FAccounts.Insert(place, id, account);
    return follower;
}

// The same steps as InsertSorted, but on one group's list of account ids. The result is the
// account that follows, the account itself when it stays put, or null when it became the last
// member.
TAccount* TKx2MarginMonFrm::InsertSortedInGroup(TAccount* account, QStringList* members,
                                                const QString& group) {
    if (!account || !members)
        return account;
    const QString id = account->AccountID;
    if (members->isEmpty() || !FFillComplete) {
        if (!members->contains(id))
            members->append(id);
        return account;
    }
    if (members->contains(id) && staticOrder(FOrderColumns))
        return account;
    TAccountModel* model = TAccountModel::GetInstance();
    // The list holds ids, so each comparison looks the account up in the model. One that cannot be
    // found compares as 0.
    const auto member = [&](int i) { return model ? model->GetAccount(members->at(i)) : nullptr; };
    const auto compareAt = [&](int i) { return CompareAccountCells(account, member(i), group); };
    // The shortcut holds for an id listed exactly once. With duplicates the code goes on to
    // removeAll, which leaves a single entry after the insert.
    if (members->count(id) == 1 &&
        standsInOrder(int(members->indexOf(id)), int(members->size()), compareAt))
        return account;
    members->removeAll(id);
    if (members->isEmpty()) {
        members->append(id);
        return account;
    }
    const int place = bisect(int(members->size()), compareAt);
    // A place equal to the size means behind the last member, where there is no follower to read.
    TAccount* follower = place < members->size() ? member(place) : nullptr;
    members->insert(std::min<qsizetype>(place, members->size()), id);
    return follower;
}

TAccount* TKx2MarginMonFrm::PlaceInGroup(TAccount* account, const QString& group) {
    if (!account)
        return nullptr;
    const QString g = group.isEmpty() ? account->UserID : group;
    // The [] lookup creates an empty list for a group not met before, and the account then becomes
    // its first member.
    return InsertSortedInGroup(account, &FGroupMembers[QStringLiteral("GroupNode_") + g], g);
}

// Moves an updated account's row to where its new figures belong, without a full sort. The ordered
// list is searched first and gives the follower; the row is then put in front of the follower's
// row. The account must not be null.
void TKx2MarginMonFrm::placeUpdatedAccount(TAccount* account) {
    const auto moveBefore = [this](TMMNode* row, TMMNode* before) {
        if (!row || !row->Parent || row == before)
            return;
        TMMNode* parent = row->Parent;
        auto& children = parent->Children;
        // A row already in its place stays: most updates leave an account where it stood.
        const auto own = std::find_if(children.begin(), children.end(),
                                      [row](const auto& c) { return c.get() == row; });
        if (own != children.end()) {
            // The row is in place if the wanted row comes directly after it, or, when there is no
            // wanted row under this parent, if it is the last child.
            const auto next = std::next(own);
            if (before && before->Parent == parent ? next != children.end() && next->get() == before
                                                   : next == children.end())
                return;
        }
        // Take changes the children, so the target is searched for afterwards and the iterators
        // from above are not used again. Moving C before A in A, B, C leaves A, B, finds A and
        // gives C, A, B.
        std::unique_ptr<TMMNode> owned = parent->Take(row);
        auto at = children.end();
        if (before && before->Parent == parent)
            for (auto it = children.begin(); it != children.end(); ++it)
                if (it->get() == before) {
                    at = it;
                    break;
                }
        // The node goes into the children directly and not through Add, so its parent is set by
        // hand.
        owned->Parent = parent;
        children.insert(at, std::move(owned));
        // Only the order of the parent's rows changed: they move in place, no list rebuilt.
        MarginCallGrid->ChildrenReordered(parent);
    };
    if (!FTreeView) {
        TMMNode* row = FNodes.value(account->AccountID);
        // Without a row there are no cells to compare, so the ordered list is left alone as well.
        if (!row)
            return;
        TAccount* follower = InsertSorted(account);
        if (follower == account)
            return;
        // With no follower the account is last, and its row goes in front of the total and not
        // behind it.
        moveBefore(row, follower ? FNodes.value(follower->AccountID)
                                 : FNodes.value(QStringLiteral("ALLTOTAL")));
        return;
    }
    // The account may stand in several groups with different neighbours, so its row is placed in
    // each of them separately.
    for (const QString& g : groupsOf(account)) {
        const QString prefix = QStringLiteral("GroupNode_") + g + u'_';
        TMMNode* row = FNodes.value(prefix + account->AccountID);
        if (!row)
            continue;
        TAccount* follower = PlaceInGroup(account, g);
        if (follower && follower != account)
            moveBefore(row, FNodes.value(prefix + follower->AccountID));
    }
}

QStringList TKx2MarginMonFrm::AccountOrder() const {
    QStringList out;
    for (int i = 0; i < FAccounts.Count(); ++i)
        out << FAccounts.At(i)->AccountID;
    return out;
}

QStringList TKx2MarginMonFrm::TopLevelKeys() const {
    QStringList out;
    for (const auto& row : m_root.Children)
        out << row->Key;
    return out;
}

// ---- export ---------------------------------------------------------------------------------

QStringList TKx2MarginMonFrm::exportCells(const TMMNode* row, const QString& prefix) const {
    QStringList cells;
    cells.reserve(FShownColumns.size());
    for (int i = 0; i < FShownColumns.size(); ++i) {
        // A column that the map does not cover, or that has no place in the grid, still yields an
        // empty cell, so every line has as many cells as there are shown columns.
        const int at = i < FColumnIndexMap.size() ? FColumnIndexMap.at(i) : -1;
        if (FShownColumns.at(i).Id == 10)
            cells << prefix + (at >= 0 ? row->Cells.value(at) : QString());
        else
            cells << (at >= 0 && at < row->Cells.size() ? row->Cells.at(at) : QString());
    }
    return cells;
}

void TKx2MarginMonFrm::exportRows(const TMMNode* parent, const QString& prefix,
                                  QList<QStringList>& lines) const {
    // Writes a row before its children, and the prefix grows by two spaces a level: "-" at the
    // top, "  -" below it. A row that is skipped takes its whole subtree with it.
    for (const auto& row : parent->Children) {
        if ((!row->Account && !row->Record) || row->NodeHidden())
            continue;
        lines << exportCells(row.get(), prefix);
        exportRows(row.get(), QStringLiteral("  ") + prefix, lines);
    }
}

bool TKx2MarginMonFrm::ExportToFile(const QString& fileName) {
    // The map from shown column to grid cell lives just for this export. It must be filled before
    // exportRows, because exportCells reads it for each row.
    FColumnIndexMap.clear();
    QStringList header;
    for (const auto& column : FShownColumns) {
        header << column.Caption;
        FColumnIndexMap << GridIndexOf(column.Id);
    }
    QList<QStringList> lines;
    exportRows(&m_root, QStringLiteral("-"), lines);
    FColumnIndexMap.clear();

    // The comma text, whatever the file's extension ("Web Page(*.htm)" included).
    QString text;
    // A rough estimate of 16 characters a cell, header line included, to save regrowing the text:
    // 99 rows of 10 columns reserve 16000. A longer text still fits.
    text.reserve(qsizetype(lines.size() + 1) * qsizetype(FShownColumns.size()) * 16);
    text += header.join(u',');
    text += QLatin1String("\r\n");
    for (QStringList& line : lines) {
        text += ExportCsvLine(line);
        text += QLatin1String("\r\n");
        line = QStringList();  // each line's texts go once written
    }
    // Written beside the old file and put in its place whole: a failed export leaves the
    // last good one.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding of the names that follow.
        file.write("\xEF\xBB\xBF");
        file.write(text.toUtf8());
        // QSaveFile remembers a failed write and commit then returns false, so this one result
        // covers both writes above.
        ok = file.commit();
    }
    if (!ok)
        rt::MessageDlg(rt::moduleText(QStringLiteral("Cannot write file %1: %2"))
                           .arg(fileName, file.errorString()),
                       rt::mtError, rt::mbOK);
    return ok;
}

void TKx2MarginMonFrm::tbtnExportToHTMLClick() {
    QString user;
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        user = session->GetLoginID();
    rt::SaveDialogRequest request;
    request.parent = this;
    request.title = QStringLiteral("Export To CSV");
    // Both texts are filled in by one arg call, so a percent sign in the login name is not taken
    // for a placeholder. With no session the name simply ends in "-.csv".
    request.fileName = QStringLiteral("Margin Mon-%1-%2.csv")
                           .arg(rt::Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")), user);
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(*.csv)|*.csv|Web Page(*.htm)|*.htm");
    const QString chosen = rt::PromptSaveFile(request);
    // An empty name means nothing was chosen. The result is not needed here, since ExportToFile
    // shows its own error message.
    if (!chosen.isEmpty())
        ExportToFile(chosen);
}
