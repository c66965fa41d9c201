/*
 * Answers a small SOAP web service over the test HTTP server and keeps a record of the calls.
 * bind() installs one handler: a GET asking for the WSDL gets the text of description(), while a
 * POST is parsed by readCall(), recorded, passed to OnCall and then answered from the result
 * settings. Refused requests leave through fault() before anything is recorded. moveAccountsOf()
 * fills OnCall so that one kind of call also changes the order server.
 */
#include "SysAdminService.h"

#include "HttpServer.h"
#include "OrderServerSimulator.h"

#include <QXmlStreamReader>

namespace testpeer {

namespace {

QByteArray envelope(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// Sent with status 500, which SOAP 1.1 over HTTP requires for a fault.
Response fault(const QByteArray& text) {
    return Response::text(envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + text +
                                   "</faultstring></soap:Fault>"),
                          500, "text/xml; charset=utf-8");
}

// The operation named by the body's element and the fields inside it.
bool readCall(const QByteArray& xml, SysAdminService::Call& call) {
    QXmlStreamReader reader(xml);
    // The level counts open elements: in a plain call Envelope is 1, Body 2, the operation 3 and
    // its fields 4. Until Body is seen, bodyLevel stays -1 and nothing is taken, so header
    // elements ahead of it are passed over.
    int level = 0, bodyLevel = -1;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --level;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++level;
        if (reader.name() == QLatin1String("Body")) {
            bodyLevel = level;
        } else if (bodyLevel > 0 && level == bodyLevel + 1 && call.operation.isEmpty()) {
            call.operation = reader.name().toString();
        } else if (!call.operation.isEmpty() && level == bodyLevel + 2) {
            const QString name = reader.name().toString();
            call.fields.insert(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
            // readElementText() has already consumed the field's end tag, so the loop will not see
            // it; without this step the next field would count as level 5 and be missed.
            --level;
        }
    }
    return !reader.hasError() && !call.operation.isEmpty();
}

}  // namespace

QByteArray SysAdminService::description(const QString& endpoint) const {
    QByteArray operations, bindings;
    // These names must match the list of known operations in bind(), or the description and the
    // accepted calls drift apart.
    for (const char* name : {"SetGroupAttribute", "UnsetGroupAttribute", "SendClientEmail"}) {
        const QByteArray op(name);
        operations += "<wsdl:operation name=\"" + op + "\"><wsdl:input message=\"tns:" + op +
                      "SoapIn\"/><wsdl:output message=\"tns:" + op + "SoapOut\"/></wsdl:operation>";
        // The operation name is appended straight to ns, so ns has to end with its own separator.
        bindings += "<wsdl:operation name=\"" + op + "\"><soap:operation soapAction=\"" + ns.toUtf8() + op +
                    "\" style=\"document\"/><wsdl:input><soap:body use=\"literal\"/></wsdl:input>"
                    "<wsdl:output><soap:body use=\"literal\"/></wsdl:output></wsdl:operation>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:tns=\"" +
           ns.toUtf8() + "\" targetNamespace=\"" + ns.toUtf8() +
           "\">"
           "<wsdl:portType name=\"SysAdminWSSoap\">" +
           operations +
           "</wsdl:portType>"
           "<wsdl:binding name=\"SysAdminWSSoap\" type=\"tns:SysAdminWSSoap\">"
           "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>" +
           bindings +
           "</wsdl:binding>"
           "<wsdl:service name=\"SysAdminWS\"><wsdl:port name=\"SysAdminWSSoap\" binding=\"tns:SysAdminWSSoap\">"
           "<soap:address location=\"" +
           endpoint.toHtmlEscaped().toUtf8() + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
}

void SysAdminService::bind(HttpServer& http, const QString& path) {
    // The handler keeps a pointer to this object and reads its settings on each request, so
    // changes made after bind() take effect, and the object must live as long as the route is
    // used.
    http.setRoute(path, [this, &http, path](const Request& request) {
        if (request.method == "GET") {
            if (request.query.compare(QLatin1String("WSDL"), Qt::CaseInsensitive) != 0)
                return Response::text("Use ?WSDL for the service description", 404);
            return Response::text(description(http.url(path).toString()), 200, "text/xml; charset=utf-8");
        }
        Call call;
        call.action = QString::fromUtf8(request.header("SOAPAction")).remove(u'"');
        if (request.method != "POST" || !readCall(request.body, call))
            return fault("The request is no SOAP call");
        static const QStringList known{"SetGroupAttribute", "UnsetGroupAttribute", "SendClientEmail"};
        if (!known.contains(call.operation))
            return fault("Unknown operation " + call.operation.toUtf8());
        calls << call;
        // Runs before the reply is built, so a callback can still change result, withResponse or
        // withResult for this very call, and finds it last in calls.
        if (OnCall)
            OnCall(call);
        const QByteArray op = call.operation.toUtf8();
        // The result element sits inside the response element, so withResult has no effect when
        // withResponse is false.
        const QByteArray resultElement =
            withResult ? "<" + op + "Result>" + QByteArray::number(result) + "</" + op + "Result>" : QByteArray();
        const QByteArray answer = withResponse ? "<" + op + "Response xmlns=\"" + ns.toUtf8() + "\">" +
                                                     resultElement + "</" + op + "Response>"
                                               : QByteArray();
        return Response::text(envelope(answer), 200, "text/xml; charset=utf-8");
    });
}

void SysAdminService::moveAccountsOf(OrderServerSimulator& orders) {
    // Replaces any earlier OnCall and holds the order server by reference, so that must outlive
    // the callback. Setting CUTLOSS to 5000 for ACCT group A1 sets attribute 445 of A1 to the text
    // 5000; an UnsetGroupAttribute call changes nothing there.
    OnCall = [&orders](const Call& call) {
        if (call.operation == QLatin1String("SetGroupAttribute") &&
            call.fields.value(QStringLiteral("attributeID")) == QLatin1String("CUTLOSS") &&
            call.fields.value(QStringLiteral("groupType")) == QLatin1String("ACCT"))
            orders.setAccountAttribute(call.fields.value(QStringLiteral("groupID")), 445,
                                       call.fields.value(QStringLiteral("attributeValue")));
    };
}

}  // namespace testpeer
