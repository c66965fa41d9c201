#include "SysAdminWS.h"

#include "UserConfigMgr.h"

#include "rtDownload.h"
#include "rtException.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace sysadminws {

namespace {

const QString kSoapEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kWsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");

// A SOAP fault's text, empty when the reply is none.
QString faultText(const QByteArray& xml) {
    bool found = false;
    const QString text = ReplyElementText(xml, QStringLiteral("Fault"), QStringLiteral("faultstring"), found);
    if (!found)
        return QString();
    return text.isEmpty() ? QStringLiteral("SOAP fault") : text;
}

}  // namespace

QString ReplyElementText(const QByteArray& xml, const QString& parent, const QString& child, bool& found) {
    found = false;
    QXmlStreamReader reader(xml);
    int depth = -1;
    int level = 0;
    QString text;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++level;
            if (depth < 0 && reader.name() == parent) {
                depth = level;
                found = true;
            } else if (depth > 0 && level == depth + 1 && reader.name() == child) {
                text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --level;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (level == depth)
                break;
            --level;
        }
    }
    return text;
}

TSoapFields SetGroupAttribute::Fields() const {
    return {{QStringLiteral("loginID"), &loginID},         {QStringLiteral("companyID"), &companyID},
            {QStringLiteral("attributeID"), &attributeID}, {QStringLiteral("attributeType"), &attributeType},
            {QStringLiteral("attributeValue"), &attributeValue}, {QStringLiteral("groupType"), &groupType},
            {QStringLiteral("groupID"), &groupID}};
}

QString ServiceNamespace() {
    QString ns = TUserConfigMgr::GetInstance()
                     .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("WebServerNamespace"))
                     .trimmed();
    if (ns.isEmpty())
        ns = QStringLiteral("http://tempuri.org/");
    if (!ns.endsWith(u'/'))
        ns += u'/';
    return ns;
}

SysAdminWSSoap::SysAdminWSSoap(THTTPRIO* transport, std::unique_ptr<THTTPRIO> owned)
    : m_transport(transport), m_owned(std::move(owned)) {}

namespace {

// Whether XML can carry the text: no control character but tab and the line ends, no
// non-character U+FFFE or U+FFFF, no half of a surrogate pair.
bool xmlCarries(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            return false;
    }
    return true;
}

}  // namespace

QByteArray SysAdminWSSoap::Envelope(const QString& requestType, const TSoapFields& fields) {
    // The writer would drop what XML cannot carry and send another value than the user gave.
    for (const auto& field : fields)
        if (field.second->Stored() && !xmlCarries(field.second->Value()))
            throw rt::Exception(
                QStringLiteral("The %1 holds a character that cannot be sent").arg(field.first));
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeNamespace(kSoapEnvelope, QStringLiteral("soap"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Envelope"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Body"));
    writer.writeStartElement(requestType);
    writer.writeDefaultNamespace(ServiceNamespace());
    for (const auto& field : fields)
        if (field.second->Stored())
            writer.writeTextElement(field.first, field.second->Value());
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

void SysAdminWSSoap::resolve(const QString& operation, QString& endpoint, QString& action) const {
    action = ServiceNamespace() + operation;
    if (m_transport->WSDLLocation.isEmpty()) {
        endpoint = m_transport->URL;
        return;
    }
    // The description is read again for every call: the service may have moved.
    const rt::DownloadResult description = rt::httpGet(m_transport->WSDLLocation, m_transport->TimeoutMs);
    if (!description.ok)
        throw rt::Exception(description.error);
    QString error;
    if (!ReadServiceDescription(description.body, m_transport->Service, m_transport->Port, operation, endpoint,
                                action, error))
        throw rt::Exception(QStringLiteral("The service description at %1 cannot be read: %2")
                                .arg(m_transport->WSDLLocation, error));
    if (endpoint.isEmpty())
        throw rt::Exception(QStringLiteral("No SOAP address for service %1, port %2 in %3")
                                .arg(m_transport->Service, m_transport->Port, m_transport->WSDLLocation));
}

bool ReadServiceDescription(const QByteArray& body, const QString& service, const QString& port,
                            const QString& operation, QString& endpoint, QString& action, QString& error) {
    QXmlStreamReader reader(body);
    bool inService = false, inPort = false, inOperation = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            if (reader.isEndElement()) {
                if (reader.name() == QLatin1String("service"))
                    inService = false;
                else if (reader.name() == QLatin1String("port"))
                    inPort = false;
                else if (reader.name() == QLatin1String("operation"))
                    inOperation = false;
            }
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto name = reader.name();
        if (name == QLatin1String("service") && reader.namespaceUri() == kWsdl)
            inService = attributes.value(QLatin1String("name")) == service;
        else if (name == QLatin1String("port") && reader.namespaceUri() == kWsdl)
            inPort = inService && attributes.value(QLatin1String("name")) == port;
        else if (name == QLatin1String("address") && inPort && endpoint.isEmpty())
            endpoint = attributes.value(QLatin1String("location")).toString();
        else if (name == QLatin1String("operation") && reader.namespaceUri() == kWsdl)
            inOperation = attributes.value(QLatin1String("name")) == operation;
        else if (name == QLatin1String("operation") && inOperation && attributes.hasAttribute(QLatin1String("soapAction")))
            action = attributes.value(QLatin1String("soapAction")).toString();
    }
    if (reader.hasError()) {
        error = reader.errorString();
        return false;
    }
    // The address and the action go into the request line and a header: a control character
    // there (a character reference can carry CR LF) would change what the request says.
    for (const auto& [what, value] : {std::pair{"location", &endpoint}, {"soapAction", &action}}) {
        if (std::any_of(value->cbegin(), value->cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })) {
            error = QStringLiteral("the %1 holds a control character").arg(QLatin1String(what));
            endpoint.clear();
            return false;
        }
    }
    return true;
}

QString SysAdminWSSoap::call(const QString& operation, const TSoapFields& fields, const QString& resultName,
                             bool& found) {
    QString endpoint, action;
    resolve(operation, endpoint, action);
    const rt::DownloadResult reply = rt::httpPost(
        endpoint, Envelope(operation, fields),
        {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", '"' + action.toUtf8() + '"'}},
        m_transport->TimeoutMs);
    // A fault comes with status 500 and says itself what went wrong.
    const QString fault = faultText(reply.body);
    if (!fault.isEmpty())
        throw rt::Exception(fault);
    if (!reply.ok)
        throw rt::Exception(reply.error);
    return ReplyElementText(reply.body, operation + QStringLiteral("Response"), resultName, found);
}

std::unique_ptr<SetGroupAttributeResponse> SysAdminWSSoap::SetGroupAttribute(
    const sysadminws::SetGroupAttribute& request) {
    bool found = false;
    const QString result = call(QStringLiteral("SetGroupAttribute"), request.Fields(),
                                QStringLiteral("SetGroupAttributeResult"), found);
    if (!found)
        return nullptr;
    auto response = std::make_unique<SetGroupAttributeResponse>();
    response->SetGroupAttributeResult = result.trimmed().toInt();
    return response;
}

std::unique_ptr<SysAdminWSSoap> GetSysAdminWSSoap(bool useWsdl, const QString& address, THTTPRIO* transport) {
    if (address.trimmed().isEmpty())
        throw rt::Exception(QStringLiteral("No address of the administration service"));
    std::unique_ptr<THTTPRIO> owned;
    if (!transport) {
        owned = std::make_unique<THTTPRIO>();
        transport = owned.get();
    }
    if (useWsdl) {
        transport->WSDLLocation = address.trimmed();
        transport->Service = QStringLiteral("SysAdminWS");
        transport->Port = QStringLiteral("SysAdminWSSoap");
        transport->URL.clear();
    } else {
        transport->WSDLLocation.clear();
        transport->URL = address.trimmed();
    }
    return std::make_unique<SysAdminWSSoap>(transport, std::move(owned));
}

}  // namespace sysadminws
