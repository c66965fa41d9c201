#pragma once

// The client of the back office's administration web service "SysAdminWS" (SOAP 1.1,
// document/literal, UTF-8). Views set or clear a risk attribute of an account through it.
// A call waits for its reply in a local event loop with a time limit, so the window keeps
// painting; it ends with a response, with none (no response element), or with an
// rt::Exception carrying the transport's or the service's fault text.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// The kinds of field a message of the service carries. Optional kinds (text, list, data set,
// table, login result) are written only once set; integers and booleans always.
enum class TSoapKind { Text, Int, Bool, List, DataSet, Table, LoginResult };

struct TSoapFieldDef {
    QString name;  // the element's name, letter case included
    TSoapKind kind = TSoapKind::Text;
};

// One operation of the port: its request element (the operation name unless the service
// spells it otherwise), its SOAP action text (that element with "_x0020_" read as a blank),
// the request fields and the response fields, the result field first, in wire order.
struct TSoapOperation {
    QString name, element, action;
    QList<TSoapFieldDef> request, response;
};

// Every operation of the service, in declaration order.
const QList<TSoapOperation>& SysAdminOperations();
// The operation of that name; null for one the service does not have.
const TSoapOperation* FindSysAdminOperation(const QString& name);

// One field's value in a message.
struct TSoapValue {
    QString name;
    TSoapKind kind = TSoapKind::Text;
    bool stored = false;
    QString text;      // text, integer, boolean, the raw XML of a data set
    QStringList list;  // a text list
};
using TSoapFields = QList<TSoapValue>;

// A request or response of any operation, its fields in wire order, none stored.
class TSoapMessage {
public:
    TSoapMessage(const QString& element, const QList<TSoapFieldDef>& fields);
    QString Element;
    TSoapFields Values;

    // Each raises rt::Exception for a field the message does not have.
    void Set(const QString& field, const QString& value);
    void SetList(const QString& field, const QStringList& value);
    bool Stored(const QString& field) const;
    QString Text(const QString& field) const;
    int Int(const QString& field) const;
    bool Bool(const QString& field) const;
    QStringList List(const QString& field) const;

private:
    TSoapValue& at(const QString& field);
    const TSoapValue* find(const QString& field) const;
};

// The response element of the operation in a reply, its fields as they came (unknown
// elements skipped, a data set kept as XML); null when the reply carries none.
std::unique_ptr<TSoapMessage> ReadResponse(const QByteArray& xml, const TSoapOperation& op);

// The request of an operation, empty.
TSoapMessage NewSysAdminRequest(const QString& operation);

class SetGroupAttribute {
public:
    TSoapText loginID, companyID, attributeID, attributeType, attributeValue, groupType, groupID;
    TSoapFields Fields() const;
};

class SetGroupAttributeResponse {
public:
    int SetGroupAttributeResult = 0;
};

class UnsetGroupAttribute {
public:
    TSoapText loginID, companyID, attributeID, attributeType, groupType, groupID;
    TSoapFields Fields() const;
};

class UnsetGroupAttributeResponse {
public:
    int UnsetGroupAttributeResult = 0;
};

class SendClientEmail {
public:
    TSoapText toEmail, subject, accountID, content, templateID;
    TSoapFields Fields() const;
};

class SendClientEmailResponse {
public:
    int SendClientEmailResult = 0;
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

    // The response, or null when the reply carries no response element or the response no
    // result element: the callers count either as a failure.
    std::unique_ptr<SetGroupAttributeResponse> SetGroupAttribute(const sysadminws::SetGroupAttribute& request);
    std::unique_ptr<UnsetGroupAttributeResponse> UnsetGroupAttribute(const sysadminws::UnsetGroupAttribute& request);
    std::unique_ptr<SendClientEmailResponse> SendClientEmail(const sysadminws::SendClientEmail& request);
    // Any operation of the service with its request; the response, or null when the reply
    // carries none.
    std::unique_ptr<TSoapMessage> Invoke(const QString& operation, const TSoapMessage& request);

    // The envelope a request goes out in.
    static QByteArray Envelope(const QString& requestElement, const TSoapFields& fields);

private:
    // Posts the request; the reply's body (a fault raised as an error).
    QByteArray post(const TSoapOperation& operation, const TSoapFields& fields);
    // The result of a used operation; found false when the response or its result is missing.
    int callForResult(const QString& operation, const TSoapFields& fields, bool& found);
    void resolve(const TSoapOperation& operation, QString& endpoint, QString& action) const;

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
