#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace testpeer {

class HttpServer;
class OrderServerSimulator;

// The back office's administration web service on the HTTP side: its description (GET with
// "?WSDL") names the endpoint on the same server, and a SOAP call (POST) is recorded and
// answered with the result code set here. An operation it does not know gets a SOAP fault.
class SysAdminService {
public:
    struct Call {
        QString operation;             // the request element ("SetGroupAttribute")
        QString action;                // the SOAPAction header, without quotes
        QMap<QString, QString> fields; // each element the request carried
    };

    // Serves the service at path on the server (the server must outlive the binding).
    void bind(HttpServer& http, const QString& path = QStringLiteral("/SysAdminWS.asmx"));

    QString ns = QStringLiteral("http://tempuri.org/");
    int result = 0;          // what every call answers
    bool withResponse = true;  // false: the reply's body holds no response element
    bool withResult = true;    // false: the response element holds no result element
    QList<Call> calls;
    // Told every call once recorded (the demo moves the account's cut loss).
    std::function<void(const Call&)> OnCall;

    QByteArray description(const QString& endpoint) const;

    // A cut-loss amount set on an account becomes the account's cut loss (attribute 445) at
    // the order server, which publishes it to the desks.
    void moveAccountsOf(OrderServerSimulator& orders);
};

}  // namespace testpeer
