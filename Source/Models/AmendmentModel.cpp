/*
 * Looks up amendment rows by a linear search, so the earliest duplicate wins.
 */
#include "AmendmentModel.h"

TAmendmentData* TAmendmentList::Find(const QString& seq) const {
    for (const auto& row : m_rows)
        if (row->Seq.compare(seq, Qt::CaseInsensitive) == 0)
            return row.get();
    return nullptr;
}

void TAmendmentHistory::Load(TexchOrder*) {}
