#pragma once

// The client of the back office's administration web service "SysAdminWS" (SOAP 1.1,
// document/literal, UTF-8). Views set or clear a risk attribute of an account through it.
// A call waits for its reply in a local event loop with a time limit, so the window keeps
// painting; it ends with a response, with none (no response element), or with an
// rt::Exception carrying the transport's or the service's fault text.

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace sysadminws {

// An optional text field: written only once set, also when set to an empty text.
class TSoapText {
public:
    void Set(const QString& value) {
        m_value = value;
        m_stored = true;
    }
    bool Stored() const { return m_stored; }
    const QString& Value() const { return m_value; }

private:
    QString m_value;
    bool m_stored = false;
};

// A request's fields in their wire order, each named as its element.
using TSoapFields = QList<QPair<QString, const TSoapText*>>;

class SetGroupAttribute {
public:
    TSoapText loginID, companyID, attributeID, attributeType, attributeValue, groupType, groupID;
    TSoapFields Fields() const;
};

class SetGroupAttributeResponse {
public:
    int SetGroupAttributeResult = 0;
};

// The HTTP SOAP transport a view owns: where the description or the endpoint is, and how
// long a call may take. The factory configures it before each call.
class THTTPRIO {
public:
    QString WSDLLocation;  // the service description's address, with a description
    QString Service, Port;
    QString URL;           // the endpoint itself, without one
    int TimeoutMs = 30000;
};

// The service namespace every message and SOAP action lives in (ends with "/").
QString ServiceNamespace();

class SysAdminWSSoap {
public:
    SysAdminWSSoap(THTTPRIO* transport, std::unique_ptr<THTTPRIO> owned);

    // The response, or null when the reply carries none.
    std::unique_ptr<SetGroupAttributeResponse> SetGroupAttribute(const sysadminws::SetGroupAttribute& request);

    // The envelope a request goes out in.
    static QByteArray Envelope(const QString& requestType, const TSoapFields& fields);

private:
    // Posts the request; returns the reply's body element of the response type, empty
    // (with found false) when the reply has none.
    QString call(const QString& operation, const TSoapFields& fields, const QString& resultName, bool& found);
    void resolve(const QString& operation, QString& endpoint, QString& action) const;

    THTTPRIO* m_transport;
    std::unique_ptr<THTTPRIO> m_owned;
};

// The text of the first element named child (any namespace) inside the reply's element named
// parent, read to its end; found tells whether parent came at all.
QString ReplyElementText(const QByteArray& xml, const QString& parent, const QString& child, bool& found);

// Reads a service description: the SOAP address of the service's port into endpoint (left
// as it is when the description names none) and the operation's SOAP action into action
// (left as it is when none). False, with the reader's error, when the XML cannot be read.
bool ReadServiceDescription(const QByteArray& body, const QString& service, const QString& port,
                            const QString& operation, QString& endpoint, QString& action, QString& error);

// Binds the service to the transport (a new one owned by the interface when none is given).
// With useWsdl the address is the description's location, read again before every call;
// without, the endpoint itself. An empty address is refused.
std::unique_ptr<SysAdminWSSoap> GetSysAdminWSSoap(bool useWsdl, const QString& address, THTTPRIO* transport);

}  // namespace sysadminws
