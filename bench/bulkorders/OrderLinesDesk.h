#pragma once

// The desk both many-order views are measured on: user U1 with 50 accounts of the DB-Mode
// account model over the test's SQLite broker tables, the offline market feed, and the order
// action service writing to a writer that counts the "add|" lines and keeps them when asked;
// every question it asks is answered Yes. And the floor of both: the lines one action wrote,
// built again field by field and handed to the same writer.

#include "AccountTestSupport.h"
#include "MarketTestSupport.h"
#include "OrderActionControl.h"
#include "OrderDatabase.h"
#include "RecordCodec.h"
#include "UserProfile.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <utility>

struct OrderLinesDesk {
    accounttest::AccountEnvironment accounts;
    // The broker tables the DB-Mode account model reads (its prefix table among them).
    ordertest::OrderDatabase database{accounts.env.dir.path()};
    OfflineMarketFeed feed;
    TOrderActionControl service;
    QList<QByteArray> captured;
    bool capture = false;
    qint64 lines = 0;

    explicit OrderLinesDesk(const QString& right) {
        for (int i = 0; i < 50; ++i)
            accounts.model->add(QStringLiteral("A%1").arg(i));
        auto profile = std::make_unique<TiUserProfile>(QStringLiteral("U1"), QStringLiteral("pw"));
        profile->SetMemberList(QStringLiteral("U1"));
        TUserProfile::setInstance(std::move(profile));
        accounts.env.session->grant({QStringLiteral("SEHKTrade"), right});
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            lines += data.startsWith("add|");
            if (capture && data.startsWith("add|"))
                captured << data;
            return true;
        };
        service.OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
            return int(rt::mrYes);
        };
        TOrderActionControl::SetInstance(&service);
    }
    ~OrderLinesDesk() {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }

    // The pairs of the lines the action wrote, kept while it ran.
    template <class Action>
    QList<QList<std::pair<int, QString>>> pairsOfLinesOf(Action&& action) {
        captured.clear();
        capture = true;
        action();
        capture = false;
        QList<QList<std::pair<int, QString>>> fields;
        for (const QByteArray& line : std::as_const(captured)) {
            const QStringList parts = QString::fromLatin1(line).split(u'|');
            QList<std::pair<int, QString>> pairs;
            for (int i = 1; i + 1 < parts.size(); i += 2)
                pairs.append({parts[i].toInt(), parts[i + 1]});
            fields << pairs;
        }
        return fields;
    }
    // Whether the floor writes the very bytes the action wrote, line for line.
    bool writesTheCapturedLines(const QList<QList<std::pair<int, QString>>>& fields) const {
        if (fields.size() != captured.size())
            return false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QString line = QStringLiteral("add|");
            for (const auto& [tag, value] : fields[i])
                DDSAddString(line, tag, value);
            if (line.toLatin1() != captured[i])
                return false;
        }
        return true;
    }
    // The floor's work: each line built again with the field builder and handed to the writer.
    // Kept out of line so that a profile can count it alone (--toggle-collect=*writeAgain*).
    [[gnu::noinline]] void writeAgain(const QList<QList<std::pair<int, QString>>>& fields) {
        for (const auto& pairs : fields) {
            QString line = QStringLiteral("add|");
            for (const auto& [tag, value] : pairs)
                DDSAddString(line, tag, value);
            service.OnSend(line.toLatin1(), QString(), 1, 1);
        }
    }
};
