#include "LMEGridSupport.h"

#include "Account.h"
#include "Formatter.h"
#include "UserConfigMgr.h"

#include "Position/PositionViewTools.h"

#include <cmath>

void TLMEColumnSet::Reset() {
    m_current.clear();
    for (const TLMEColumn& c : m_defaults)
        m_current.AddColumn(c.id, QString::fromLatin1(c.caption), c.align, c.width, -1, csNormal);
}

bool TLMEColumnSet::Restore(const QString& stored, const TLMEColumn& required) {
    TcolList read;
    read.ReadObjectsFromString(stored);
    TcolList rebuilt;
    bool hasRequired = false;
    for (int i = 0; i < read.getCount(); ++i) {
        PColinfo c = read.getColInfo(i);
        const int field = FieldOf(c->attr);
        if (field < 0 || rebuilt.indexOf(QString::number(c->attr)) >= 0)
            continue;
        c->showLabel = QString::fromLatin1(m_defaults[size_t(field)].caption);
        hasRequired |= c->attr == required.id;
        rebuilt.insertColInfo(rebuilt.getCount(), QString::number(c->attr), c);
    }
    if (rebuilt.getCount() == 0)
        return false;
    if (!hasRequired)
        rebuilt.AddColumn(required.id, QString::fromLatin1(required.caption), required.align,
                          required.width, -1, csNormal);
    m_current.Assign(rebuilt);
    return true;
}

QString TLMEColumnSet::Write(const rt::TTreeGrid* grid) const {
    if (grid)
        for (int i = 0; i < m_current.getCount() && i < grid->ColCount(); ++i)
            m_current.getColInfo(i)->width = grid->GetColWidths(i);
    return m_current.WriteObjectsToString();
}

void TLMEColumnSet::Apply(rt::TTreeGrid* grid, bool leftOnNonZero, const QString& treeColumnCaption) const {
    QVector<rt::TTreeGridColumn> columns;
    int tree = 0;
    for (int i = 0; i < m_current.getCount(); ++i) {
        const PColinfo c = m_current.getColInfo(i);
        rt::TTreeGridColumn col;
        col.Caption = c->showLabel;
        col.Key = QString::number(c->attr);
        col.Width = c->width > 0 ? c->width : 80;
        if (leftOnNonZero)
            col.Alignment = c->alignment != 0 ? rt::taLeftJustify : rt::taRightJustify;
        else
            col.Alignment = c->alignment == 0   ? rt::taRightJustify
                            : c->alignment == 2 ? rt::taCenter
                                                : rt::taLeftJustify;
        col.Field = FieldOf(c->attr);
        if (!treeColumnCaption.isEmpty() && c->showLabel == treeColumnCaption)
            tree = i;
        columns << col;
    }
    grid->SetColumns(columns);
    grid->SetStructureCol(tree);
}

void TLMEColumnSet::Move(int from, int to) {
    if (from < 0 || from >= m_current.getCount() || to < 0 || to >= m_current.getCount())
        return;
    const QString key = m_current.keyAt(from);
    const PColinfo info = m_current.getColInfo(from);
    m_current.deleteColInfo(from);
    m_current.insertColInfo(to, key, info);
}

int TLMEColumnSet::FieldOf(int id) const {
    for (size_t i = 0; i < m_defaults.size(); ++i)
        if (m_defaults[i].id == id)
            return int(i);
    return -1;
}

int TLMEColumnSet::ColumnOf(int id) const {
    return m_current.indexOf(QString::number(id));
}

int TLMEColumnSet::IdAt(int column) const {
    const PColinfo c = column >= 0 ? m_current.getColInfo(column) : nullptr;
    return c ? c->attr : -1;
}

void TLMEColumnSet::SetCaption(int id, const QString& caption) {
    for (TLMEColumn& c : m_defaults)
        if (c.id == id) {
            // The table keeps its own text; the current definition takes the new one.
            if (const int at = ColumnOf(id); at >= 0)
                m_current.getColInfo(at)->showLabel = caption;
        }
}

void TBatchedGridUpdate::Touch() {
    if (!m_grid || m_pending)
        return;
    m_grid->BeginUpdate();
    m_pending = true;
}

bool TBatchedGridUpdate::Tick() {
    if (!m_grid || !m_pending)
        return false;
    m_pending = false;
    m_grid->NodesChanged();
    m_grid->EndUpdate();
    return true;
}

QString LMEQtyText(double value) {
    return TFormatter::FormatFloatAligned(value).trimmed();
}

QString LMEQtyTextOrEmpty(double value) {
    return std::fabs(value) <= 1e-6 ? QString() : LMEQtyText(value);
}

QString LMEPriceText(int precision, double value) {
    return TFormatter::FormatNumber(precision, false, value);
}

bool ReadLMEPrecisions(int& precision, int& amountPrecision) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const int p = config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"), 3);
    const int a = config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("AmountPrecision"), 2);
    const bool changed = p != precision || a != amountPrecision;
    precision = p;
    amountPrecision = a;
    return changed;
}

bool LMETradePasses(const QString& tradeAccount, const QString& accountFilter, const QString& userFilter) {
    if (!accountFilter.isEmpty())
        return tradeAccount == accountFilter;
    if (userFilter.isEmpty())
        return true;
    const TAccount* account = positionview::FindAccount(tradeAccount);
    return account && account->UserID == userFilter;
}
