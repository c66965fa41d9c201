/*
 * Keeps ready-made reason texts in paired Chinese and English lists for rejection, approval and
 * pending approval. Load empties the lists and picks the source by connection mode: the order
 * server, whose rows come in through OnReasonData, or the database table. Both paths end in add,
 * which files one row under its kind. Server rows also notify the listener of that kind, while
 * database rows do not, so after a database load the lists are read directly.
 */
#include "RejectReason.h"

#include "DatabaseAccess.h"
#include "Kx2ApplicationProfile.h"
#include "RecordServices.h"
#include "orderITS.h"
#include "zubLog.h"

#include "rtCodePage.h"
#include "rtDatabase.h"
#include "rtSysUtils.h"

#include <memory>

namespace {
std::unique_ptr<TRejectReason> g_reasons;
}

TRejectReason& TRejectReason::GetInstance() {
    if (!g_reasons)
        g_reasons = std::make_unique<TRejectReason>();
    return *g_reasons;
}

void TRejectReason::ResetInstance() {
    // Drops the lists and the callbacks with the object and ends the validity of references handed
    // out earlier; the next GetInstance starts empty.
    g_reasons.reset();
}

void TRejectReason::Load() {
    // Cleared before the source is chosen, so a repeated load does not double the texts.
    for (QStringList* list : {&RejectChinese, &RejectEnglish, &PendingChinese, &PendingEnglish,
                              &ApprovalChinese, &ApprovalEnglish})
        list->clear();
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // Set before the query goes out, because OnReasonData picks its code page by it.
    MultiLanguage =
        IsSwitchOn(profile.getValue(QStringLiteral("CLIENT APP"), QStringLiteral("SupportMultiLang")));
    const QString mode = profile.getValue(QStringLiteral("CLIENT APP"), QStringLiteral("ConnectionMode"));
    // Only the first letter decides, in either case. An empty mode gives a null character, which
    // matches none of the letters and so leads to the database.
    const QChar first = mode.isEmpty() ? QChar() : mode.at(0).toUpper();
    if (first == u'A') {
        if (orderITS* server = orderITS::GetInstance()) {
            // Installed before the query, so that the first row already finds its handler.
            server->OnGetRejectReason = [this](const QByteArray& raw, bool last) {
                OnReasonData(raw, last);
            };
            server->QueryRejectReason();
        }
    } else if (first != u'I' && first != u'M') {
        loadFromDatabase();
    }
}

void TRejectReason::add(const QString& kind, const QString& chinese, const QString& english,
                        bool last, bool notify) {
    // A kind that matches neither name below, an empty one included, goes to the reject lists.
    QStringList* c = &RejectChinese;
    QStringList* e = &RejectEnglish;
    const TReasonCallback* callback = &m_reject;
    if (kind == QLatin1String("PEND_APPROVAL")) {
        c = &PendingChinese;
        e = &PendingEnglish;
        callback = &m_pending;
    } else if (kind == QLatin1String("APPROVAL")) {
        c = &ApprovalChinese;
        e = &ApprovalEnglish;
        callback = &m_approval;
    }
    // Both texts are appended even when one is empty; skipping one would shift the pairs that
    // share an index.
    c->append(chinese.trimmed());
    e->append(english.trimmed());
    // The listener gets the whole lists so far, not just the new row.
    if (notify && *callback)
        (*callback)(this, *c, last, *e);
}

void TRejectReason::loadFromDatabase() {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(QStringLiteral("zubdata"));
    if (!database)
        return;
    try {
        // A broker without the table has no ready-made texts; that is no error.
        if (!database->TableExists(QStringLiteral("Reject_Reason")))
            return;
        rt::TQuery query(database);
        query.setSQL(QStringLiteral("Select * from Reject_Reason"));
        query.Open();
        while (!query.Eof()) {
            add(query.FieldByName(QStringLiteral("MsgType")).AsString().trimmed(),
                query.FieldByName(QStringLiteral("C_Reason")).AsString(),
                query.FieldByName(QStringLiteral("E_Reason")).AsString(), false, false);
            query.Next();
        }
        zubLogMsg(QStringLiteral("Reject reasons loaded: %1 reject, %2 approval, %3 pending")
                      .arg(RejectEnglish.size())
                      .arg(ApprovalEnglish.size())
                      .arg(PendingEnglish.size()),
                  zubLogInfo);
    } catch (const std::exception& error) {
        // Rows added before the failure stay in the lists.
        zubLogMsg(QStringLiteral("Error while loading Reject_Reason: ") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
}

void TRejectReason::OnReasonData(const QByteArray& raw, bool last) {
    const QList<QByteArray> fields = raw.split('|');
    QString kind;
    QByteArray chinese, english;
    // The first two parts are skipped. "x|y|230|APPROVAL|250|Late|" splits into seven parts: the
    // pairs at 2 and 4 are read, and the empty part after the last "|" has no partner, which ends
    // the loop.
    for (int i = 2; i + 1 < fields.size(); i += 2) {
        bool ok = false;
        const int tag = fields.at(i).trimmed().toInt(&ok);
        const QByteArray& value = fields.at(i + 1);
        if (!ok)
            continue;
        if (tag == 230)
            kind = QString::fromLatin1(value).trimmed();
        else if (tag == 240)
            chinese = value;
        else if (tag == 250)
            english = value;
    }
    // Chosen per load, not per row: GB18030 with multi-language support, otherwise Big5.
    const int codePage = MultiLanguage ? 54936 : 950;
    add(kind, rt::decodeCodePage(chinese, codePage), rt::decodeCodePage(english, codePage), last,
        true);
    if (last)
        zubLogMsg(QStringLiteral("Query RejectReason Complete!"), zubLogInfo);
}
