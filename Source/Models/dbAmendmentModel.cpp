/*
 * Fills an order's amendment list from the audit trail. The constructor prepares one query with
 * its statement, and every load binds another order number to it, opens it and copies the rows in
 * time-stamp order. Load runs the base class first and then ReadAmendments, which can also be
 * called alone to read again.
 */
#include "dbAmendmentModel.h"

#include "DatabaseAccess.h"
#include "exchOrder.h"
#include "rtDatabase.h"
#include "zubLog.h"

TDBAmendmentHistory::TDBAmendmentHistory()
    : m_query(std::make_unique<rt::TQuery>(TZubDM::GetInstance().GetDatabase(QStringLiteral("zubdata")))) {
    // The order number is a bound parameter, never part of the text.
    m_query->setSQL(QStringLiteral("select seq, time_stamp, [Action], Quantity,User_No,Limit_Price,Price1\n"
                                   " from zubAuditTrail_File where Order_No=:ordNo and Action<>'TRD' and "
                                   "Action<>'SUB' order by Time_Stamp"));
}

TDBAmendmentHistory::~TDBAmendmentHistory() = default;

void TDBAmendmentHistory::Load(TexchOrder* order) {
    TAmendmentHistory::Load(order);
    ReadAmendments(order);
}

void TDBAmendmentHistory::ReadAmendments(TexchOrder* order) {
    try {
        // The list is cleared before the null test, so a null order leaves it empty instead of
        // showing the previous order's rows.
        Amendments.Clear();
        if (!order)
            return;
        m_query->ParamByName(QStringLiteral("ordNo")).setValue(order->zubOrderNo);
        for (m_query->Open(); !m_query->Eof(); m_query->Next()) {
            auto row = std::make_unique<TAmendmentData>();
            row->Seq = m_query->FieldByName(QStringLiteral("Seq")).AsString();
            row->Action = m_query->FieldByName(QStringLiteral("action")).AsString();
            row->TimeStamp = m_query->FieldByName(QStringLiteral("time_stamp")).AsString();
            row->UserNo = m_query->FieldByName(QStringLiteral("User_No")).AsString();
            row->Quantity = m_query->FieldByName(QStringLiteral("quantity")).AsFloat();
            row->LimitPrice = m_query->FieldByName(QStringLiteral("Limit_price")).AsFloat();
            row->Price1 = m_query->FieldByName(QStringLiteral("Price1")).AsFloat();
            Amendments.Add(std::move(row));
        }
        m_query->Close();
    } catch (const rt::Exception& error) {
        // The error stops here: callers see no exception, and rows added before it stay in the
        // list.
        zubLogMsg(error.message(), zubLogError);
    }
}
