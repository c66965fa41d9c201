// The testpeer program: the broker's servers that a login needs, simulated on 127.0.0.1 from
// a configuration folder (zub.ini, users.ini, instruments.txt, instances.ini), so kx2 can be
// started against it. It runs until it is stopped.
//
//   testpeer <folder>
//
// Ports come from the folder's zub.ini: [ZUB_SSM] the session manager, [ZUB_SVR] the central
// price server that names each session's server instances, [ZUB_SVRPRC] the market-data
// distribution server, and, when the folder has orders.txt, [ZUB_ITS], [ZUB_ORD] and
// [ZUB_ORDDDS] the three sockets of the order server, whose day is also written to the
// database file orders.db of the folder.
#include "LineServer.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"
#include "SsmSimulator.h"
#include "TestDatabase.h"
#include "rtIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkProxy>

#include <cstdio>
#include <memory>

namespace {

int portOf(const rt::TCustomIniFile& ini, const char* section) {
    return ini.ReadString(section, "port", QString()).trimmed().toInt();
}

// The central price server as far as the login uses it: it verifies the session line of a
// client and answers the subscription "ZUBID_<id>" with the sockets of that instance, one
// "name=host:port" per attribute from 200 on.
class CentralPriceServer {
public:
    explicit CentralPriceServer(const QString& instancesFile) : m_instances(instancesFile) {
        m_server.OnLine = [this](int client, const QByteArray& line) { onLine(client, line); };
    }
    bool listen(quint16 port) { return m_server.listen(port); }
    quint16 port() const { return m_server.port(); }

private:
    void onLine(int client, const QByteArray& line) {
        const QList<QByteArray> fields = line.split('|');
        if (fields.value(0) == "session") {
            m_server.sendLine(client, "verified|");
            return;
        }
        if (fields.value(0) != "open" || fields.size() < 3)
            return;
        const QByteArray handle = fields[1];
        const QString symbol = QString::fromLatin1(fields[2]);
        if (!symbol.startsWith("ZUBID_")) {
            m_server.sendLine(client, "error|" + handle + "|25|unknown symbol|39|20|");
            return;
        }
        const QString id = symbol.mid(6);
        QByteArray reply = "image|" + handle + "|";
        int attribute = 200;
        for (const QString& name : m_instances.ReadSection(id)) {
            const QString address = m_instances.ReadString(id, name, QString()).trimmed();
            reply +=
                QByteArray::number(attribute++) + "|" + (name + "=" + address).toLatin1() + "|";
        }
        m_server.sendLine(client, reply);
    }

    testpeer::LineServer m_server;
    rt::TMemIniFile m_instances;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    if (argc < 2) {
        fprintf(stderr, "usage: testpeer <configuration folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString zubIni = folder.filePath("zub.ini");
    if (!QFileInfo::exists(zubIni)) {
        fprintf(stderr, "testpeer: %s not found\n", qPrintable(zubIni));
        return 2;
    }
    rt::TMemIniFile ini(zubIni);

    testpeer::SsmSimulator ssm(folder.filePath("users.ini"));
    CentralPriceServer central(folder.filePath("instances.ini"));
    testpeer::MdsSimulator mds(folder.filePath("instruments.txt"));
    const struct {
        const char* what;
        const char* section;
        std::function<bool(quint16)> listen;
    } servers[] = {
        {"session manager", "ZUB_SSM", [&](quint16 p) { return ssm.listen(p); }},
        {"central price server", "ZUB_SVR", [&](quint16 p) { return central.listen(p); }},
        {"market data", "ZUB_SVRPRC", [&](quint16 p) { return mds.listen(p); }},
    };
    for (const auto& server : servers) {
        const int port = portOf(ini, server.section);
        if (port <= 0 || !server.listen(static_cast<quint16>(port))) {
            fprintf(stderr, "testpeer: cannot listen for the %s on 127.0.0.1:%d ([%s])\n",
                    server.what, port, server.section);
            return 1;
        }
        fprintf(stdout, "testpeer: %s on 127.0.0.1:%d\n", server.what, port);
    }
    std::unique_ptr<testpeer::OrderServerSimulator> orders;
    std::unique_ptr<testpeer::TestDatabase> orderDatabase;
    if (QFileInfo::exists(folder.filePath("orders.txt"))) {
        orders = std::make_unique<testpeer::OrderServerSimulator>(folder.filePath("orders.txt"));
        // Limit orders fill against the prices the market-data server publishes.
        orders->bindPrices(mds);
        orders->sessionValid = [&ssm](const QString& user, const QString& session) {
            return !session.isEmpty() && ssm.sessionOf(user) == session;
        };
        orderDatabase = std::make_unique<testpeer::TestDatabase>(folder.filePath("orders.db"));
        orders->writeDatabase(*orderDatabase);
        orders->attachDatabase(orderDatabase.get());
        const int its = portOf(ini, "ZUB_ITS");
        const int ord = portOf(ini, "ZUB_ORD");
        const int orddds = portOf(ini, "ZUB_ORDDDS");
        if (its <= 0 || ord <= 0 || orddds <= 0 ||
            !orders->listen(quint16(its), quint16(ord), quint16(orddds))) {
            fprintf(stderr,
                    "testpeer: cannot listen for the order server on 127.0.0.1:%d, %d and %d"
                    " ([ZUB_ITS], [ZUB_ORD], [ZUB_ORDDDS])\n",
                    its, ord, orddds);
            return 1;
        }
        fprintf(stdout, "testpeer: order server on 127.0.0.1:%d (ITS), %d (ORD), %d (ORDDDS)\n",
                its, ord, orddds);
    }
    fflush(stdout);
    return app.exec();
}
