#include "OrderServerSimulator.h"

namespace testpeer {

bool OrderServerSimulator::accountRowsQuery(const QString& name, const Record& request,
                                            QList<Record>& rows) const {
    if (name.compare(QLatin1String("LoadZUBGroupMembers"), Qt::CaseInsensitive) != 0 &&
        name.compare(QLatin1String("LoadZUBAccountMarginRatio"), Qt::CaseInsensitive) != 0)
        return false;
    const QString account = request.value(10).trimmed();
    // A user (or an executive's comma list of members) asks for every account it looks after;
    // ids arrive as the login typed them.
    QStringList accounts;
    if (account.isEmpty())
        for (QString user : request.value(13).split(u',', Qt::SkipEmptyParts)) {
            user = user.trimmed().remove(u'\'');
            for (auto it = m_accounts.constBegin(); it != m_accounts.constEnd(); ++it)
                if (it.key().compare(user, Qt::CaseInsensitive) == 0)
                    accounts << it.value();
        }
    else
        accounts << account;
    for (const QueryRow& q : m_queries)
        if (q.name.compare(name, Qt::CaseInsensitive) == 0 &&
            accounts.contains(q.attrs.value(10).trimmed(), Qt::CaseInsensitive))
            rows << q.attrs;
    return true;
}

}  // namespace testpeer
