#include "MarginCallServer.h"

#include "rtCodePage.h"

#include <QFile>

namespace testpeer {

namespace marginserver {

QMap<int, QString> mcPairsOf(const QList<QByteArray>& fields, int from) {
    QMap<int, QString> pairs;
    for (int i = from; i + 1 < fields.size(); i += 2) {
        bool ok = false;
        const int tag = fields[i].toInt(&ok);
        if (ok)
            pairs[tag] = rt::ansiToString(fields[i + 1]);
    }
    return pairs;
}

QByteArray mcNumber(double value) {
    return QByteArray::number(value, 'f', 2);
}

}  // namespace marginserver

using namespace marginserver;

MarginCallServer::MarginCallServer() {
    m_server.OnLine = [this](int client, const QByteArray& line) { onLine(client, line); };
}

bool MarginCallServer::loadFixture(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    return loadFixtureText(f.readAll(), error);
}

bool MarginCallServer::loadFixtureText(const QByteArray& text, QString* error) {
    int lineNo = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++lineNo;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w[0] == QLatin1String("client") && w.size() >= 6) {
            m_clients.append({w[1], w[2], w[3], w.mid(5).join(u' '), w[4].toDouble()});
        } else if (w[0] == QLatin1String("holding") && w.size() == 5) {
            m_holdings.append({w[1], w[2], w[3].toDouble(), w[4].toDouble()});
        } else if (w[0] == QLatin1String("notready") && w.size() == 2) {
            m_notReady.insert(w[1]);
        } else {
            if (error)
                *error = QStringLiteral("margin call fixture line %1 not understood: %2").arg(lineNo).arg(line);
            return false;
        }
    }
    return true;
}

double MarginCallServer::priceOfHolding(const Holding& h) const {
    const double live = priceOf ? priceOf(h.symbol) : 0;
    return live > 0 ? live : h.price;
}

MarginCallServer::Figures MarginCallServer::figuresOf(const Client& client) const {
    Figures f;
    for (const Holding& h : m_holdings)
        if (h.account == client.account)
            f.marketValue += h.qty * priceOfHolding(h);
    const Record account = accountOf ? accountOf(client.account) : Record();
    // The order server's live cash where it keeps the account, else the day's opening cash.
    f.cash = account.contains(156) ? account.value(156).toDouble() : client.cash;
    // Half the market value lends against the holdings, as the broker's margin table says
    // of the demo's stocks.
    f.marginValue = account.contains(604) ? account.value(604).toDouble() : f.marketValue * 0.5;
    f.balance = account.contains(996) ? account.value(996).toDouble() : f.cash + f.marginValue;
    f.ratio = f.cash < 0 && f.marketValue > 0 ? -f.cash / f.marketValue : 0;
    if (f.cash < 0 && f.marketValue <= 0)
        f.ratio = 99;
    return f;
}

QByteArray MarginCallServer::rowOf(const Client& c, const Figures& f, double shares, double price, int n) const {
    QByteArray row = rt::stringToAnsi(c.account) + "_" + QByteArray::number(n) + "|";
    row += "10|" + rt::stringToAnsi(c.account) + "|21|" + rt::stringToAnsi(c.name) + "|11|" +
           rt::stringToAnsi(c.type) + "|13|" + rt::stringToAnsi(c.user) + "|4|" + mcNumber(shares) +
           "|3|" + mcNumber(price) + "|998|" + mcNumber(f.marketValue) + "|474|" + mcNumber(f.cash) + "|996|" +
           mcNumber(f.balance) + "|471|" + QByteArray::number(f.ratio, 'f', 4) + "|997|" +
           mcNumber(f.marginValue) + "|";
    return row;
}

void MarginCallServer::onLine(int clientId, const QByteArray& line) {
    if (line.startsWith("PING"))
        return;
    const QList<QByteArray> fields = line.split('|');
    const QByteArray word = fields.value(0);
    if (word != "POD" && word != "MCA" && word != "PRO" && word != "PROM")
        return;
    m_queries << rt::ansiToString(line);
    Record q = mcPairsOf(fields, 1);
    // The local exchange's stock codes are five digits wide, however they were typed.
    if (bool digits = false; q.contains(0)) {
        q[0].toInt(&digits);
        if (digits)
            q[0] = q[0].rightJustified(5, u'0');
    }
    const QString user = q.value(13);
    const QByteArray userBytes = rt::stringToAnsi(user);
    QList<QByteArray> answer{"start|13|" + userBytes + "|"};
    int n = 0;
    for (const Client& c : m_clients) {
        if (c.user.compare(user, Qt::CaseInsensitive) != 0)
            continue;
        const Figures f = figuresOf(c);
        double shares = 0, price = 0;
        bool matches = false;
        if (word == "POD") {
            for (const Holding& h : m_holdings)
                if (h.account == c.account && h.symbol == q.value(0)) {
                    shares += h.qty;
                    price = priceOfHolding(h);
                }
            matches = shares != 0;
        } else if (word == "MCA") {
            matches = true;
        } else if (word == "PRO") {
            matches = true;
            if (q.contains(471))
                matches = f.ratio >= q.value(471).toDouble();
            if (matches && q.contains(474))
                matches = f.cash <= q.value(474).toDouble();
        } else {
            matches = f.ratio > 10;
        }
        if (matches)
            answer << rowOf(c, f, shares, price, ++n);
    }
    answer << "end|13|" + userBytes + "|5|" + (m_notReady.contains(user) ? "1" : "0") + "|";
    if (holdAnswers) {
        m_held.append({clientId, answer});
        return;
    }
    for (const QByteArray& l : answer)
        m_server.sendLine(clientId, l);
}

bool MarginCallServer::releaseAnswer() {
    if (m_held.isEmpty())
        return false;
    const auto [clientId, answer] = m_held.takeFirst();
    for (const QByteArray& l : answer)
        m_server.sendLine(clientId, l);
    return true;
}

}  // namespace testpeer
