#include "SysAdminWS.h"

#include "UserConfigMgr.h"

#include "rtDownload.h"
#include "rtException.h"

#include <QHash>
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

namespace {

TSoapValue textValue(const char* name, const TSoapText& field) {
    return TSoapValue{QLatin1String(name), TSoapKind::Text, field.Stored(), field.Value(), {}};
}

// The service's operations, one a line: name | request element (empty: the name) | request
// fields | result kind | further response fields. A field is its element name, with ":int",
// ":bool", ":list", ":table" or ":dataset" for those kinds; result kinds are int, bool, list,
// dataset, login, or empty for text.
const char* const kOperations = R"(
WriteAdminLog||loginID,sessionID,companyID,actionID,detail|int|
QueryBrokerMarketDataEntitlement|Query_x0020_Broker_x0020_MarketData_x0020_Entitlement|brokerID|dataset|ErrCode:int
QueryMarketDataBrokerID|Query_x0020_Market_x0020_Data_x0020_Broker_x0020_ID|loginID,sessionID,companyID||errCode:int
QueryAttributeList|Query_x0020_AttributeList|TargetType,StartID,EndID|dataset|ErrCode:int
SetGroupAttribute||loginID,companyID,attributeID,attributeType,attributeValue,groupType,groupID|int|
UnsetGroupAttribute||loginID,companyID,attributeID,attributeType,groupType,groupID|int|
UpdateActionData|Update_x0020_Action_x0020_Data|CompID,ActionID,ActionName,ActionSeq,maker,checker,ActionData,status:int,flag:int|bool|
GetVersion|Get_x0020_version|||
QueryByPage||GUID,Begin:int,End:int|dataset|Total:int,ErrCode:int
ReleaseQuery||LoginID,SessionID,CompanyID,GUID|int|
AutoGenPwd|Auto_x0020_generate_x0020_password_x0020_or_x0020_encription_x0020_manu_x0020_password|LoginID,SessionID,CompanyID|int|PlainText,CyperText
EncryptPwd|Encript_x0020_manu_x0020_password|LoginID,SessionID,CompanyID,PlainText|int|CyperText
QueryGroupTypes||LoginID,SessionID,CompanyID|dataset|ErrCode:int
QueryMemberCategoris||LoginID,SessionID,CompanyID,MemberType|dataset|ErrCode:int
QueryGroupCategoris||LoginID,SessionID,CompanyID,MemberType|dataset|ErrCode:int
QueryActionIDs|Query_x0020_Action_x0020_IDs|LoginID,SessionID,CompanyID|dataset|ErrCode:int
QueryRiskAttrCollection||LoginID,SessionID,CompanyID|dataset|ErrCode:int
IsMultiCompanyMode||LoginID,SessionID,CompanyID|bool|ErrCode:int
LoginSSM|Login_x0020_by_x0020_SSM|userID,password|login|
LogoutSSM|Logout_x0020_by_x0020_SSM|LoginID,SessionID|bool|
QueryLoginUserCompanyID||LoginID,SessionID||ErrCode:int
QuerySupervisorCompanyID||LoginID,SessionID||ErrCode:int
SendEmail|Send_x0020_User_x0020_Email|LoginID,SessionID,CompanyID,Password,MailTo,IsUser:bool|int|
SendClientEmail||toEmail,subject,accountID,content,templateID|int|
CustomQuery|Customer_x0020_Query|LoginID,SessionID,CompanyID,QuerySql|dataset|ErrCode:int
GetDDSImageInfo|GetDDSImageInfo_x0020_|LoginID,SessionID,CompanyID,DDSID,Symbol||ErrCode:int
GetDDSGroupItems||LoginID,SessionID,CompanyID,DDSID,ListID|list|ErrCode:int
GetDDSListInfo||LoginID,SessionID,CompanyID,DDSID,ListID|list|ErrCode:int
UpdateMessage||LoginID,SessionID,CompanyID,TargetServer,Message|int|
CreateCompany|Create_x0020_Company|loginID,sessionID,companyID,table:table|int|
UpdateCompany|Update_x0020_Company|loginID,sessionID,companyID,table:table|int|
QueryCompany|Query_x0020_Company|LoginID,SessionID,CompanyID,TargetCompanyID|dataset|ErrorCode:int
CreateUser||loginID,sessionID,companyID,table:table|int|
UpdateUser||loginID,sessionID,companyID,table:table|int|
QueryExactUserInfo||LoginID,SessionID,CompanyID,UserID|dataset|ErrCode:int
QueryFuzzyUserInfoByPage||LoginID,SessionID,CompanyID,UserID,UserName,UserCompanyID,SortColumn,IsAscending:bool,RecordCount:int|dataset|GUID,Total:int,ErrCode:int
AddUserMembers||LoginID,SessionID,CompanyID,UserID,MemberTable:table|int|
RemoveUserMembers||LoginID,SessionID,CompanyID,UserID,MemberTable:table|int|
QueryUserMember||LoginID,SessionID,CompanyID,UserID|dataset|ErrCode:int
QueryUserInfoExcludeSelfNMemberByPage||LoginID,SessionID,CompanyID,ExUserID,UserID,UserName,UserCompanyCode,SortColumn,IsAscending:bool,RecordCount:int|dataset|GUID,Total:int,ErrorCode:int
AddUsersMember||LoginID,SessionID,CompanyID,UserID,MemberTable:table|int|
RemoveUsersMember||LoginID,SessionID,CompanyID,UserID,MemberTable:table|int|
QueryUsersByMember||LoginID,SessionID,CompanyID,MemberID|dataset|ErrCode:int
QueryUserInfoExcludeSelfNRunnerByPage||LoginID,SessionID,CompanyID,ExUserID,UserID,UserName,UserCompanyCode,SortColumn,IsAscending:bool,RecordCount:int|dataset|GUID,Total:int,ErrCode:int
CreateAccount||loginID,sessionID,companyID,table:table|int|
CreateDeviceAccount||loginID,sessionID,companyID,table:table|int|
UpdateAccount||loginID,sessionID,companyID,table:table|int|
QueryExactAcctInfo||LoginID,SessionID,CompanyID,AcctID|dataset|ErrCode:int
QueryFuzzyAcctInfoByPage||LoginID,SessionID,CompanyID,AcctID,AcctName,AcctGroupName,AccountCompany,SortColumn,IsAscending:bool,RecordCount:int|dataset|GUID,Total:int,ErrCode:int
QueryFuzzyDeviceAccountByPage||LoginID,SessionID,CompanyID,UserType,DeviceAcctount,DeviceName,AccountCompanyID,AcctName,RecordCount:int|dataset|GUID,Total:int,ErrCode:int
CreateAccountMarginRatio||loginID,sessionID,companyID,table:table|int|
UpdateAccountMarginRatio||loginID,sessionID,companyID,table:table|int|
RemoveAccountMarginRatio||loginID,sessionID,companyID,table:table|int|
QueryAccountMarginRatio||loginID,sessionID,companyID,Account,Exchange,Underlyer|dataset|ErrCode:int
QueryAttrMemberListByMemberType||LoginID,SessionID,CompanyID,MemberType|dataset|ErrCode:int
CreateGroup||loginID,sessionID,companyID,table:table|int|
UpdateGroup||loginID,sessionID,companyID,table:table|int|
RemoveGroup||loginID,sessionID,companyID,table:table|int|
QueryExactGroupInfo||LoginID,SessionID,CompanyID,GroupType,GroupID|dataset|ErrCode:int
QueryGroupInfoByGroupType||LoginID,SessionID,CompanyID,GroupCompanyID,GroupType,GroupID,GroupName|dataset|ErrCode:int
QueryGroupInfoByMember||LoginID,SessionID,CompanyID,MemberID,MemberType|dataset|ErrCode:int
QueryGroupInfoByMemberTypeExcludeSelf||LoginID,SessionID,CompanyID,MemberType,MemberID|dataset|ErrCode:int
AddMemberToGroups||loginID,sessionID,companyID,table:table|int|
RemoveMemberFromGroups||loginID,sessionID,companyID,table:table|int|
AddMembersToGroup||loginID,sessionID,companyID,table:table|int|
RemoveMembersFromGroup||loginID,sessionID,companyID,table:table|int|
QueryGroupMember||LoginID,SessionID,CompanyID,GroupType,GroupID|dataset|ErrCode:int
QueryGroupMemberByGroupTypeExcludeSelfByPage||LoginID,SessionID,CompanyID,GroupType,GroupID,RecordCount:int|dataset|GUID,Total:int,ErrCode:int
CreateGroupAttributes||loginID,sessionID,companyID,table:table|int|
UpdateGroupAttributes||loginID,sessionID,companyID,table:table|int|
RemoveGroupAttributes||loginID,sessionID,companyID,table:table|int|
QueryGroupAttributesInfo||LoginID,SessionID,CompanyID,GroupType,GroupID,CategoryID|dataset|ErrCode:int
QueryGroupAttributesInfoByMember||LoginID,SessionID,CompanyID,MemberID,MemberType|dataset|ErrCode:int
QueryGroupAttributesInfoExcludeSelfByMember||LoginID,SessionID,CompanyID,MemberID,MemberType|dataset|ErrCode:int
QueryAttributeCategoriesInfo||LoginID,SessionID,CompanyID,CategoryID,CategoryName|dataset|ErrCode:int
QueryAttributeInfo||LoginID,SessionID,CompanyID,CategoryID,AttributeType,AttributeID|dataset|ErrCode:int
QueryAttributeInfoWithoutGroupID||LoginID,SessionID,CompanyID,CategoryID,GroupType,GroupID|dataset|ErrCode:int
UpdateGroupAttributesByValue||loginID,sessionID,companyID,table:table|int|
QueryGroupAttributesInfoByValue||LoginID,SessionID,CompanyID,AttributeType,AttributeID,AttributeValue,MemberType|dataset|ErrCode:int
QueryEditableAttributeInfo||LoginID,SessionID,CompanyID,AttributeType|dataset|ErrCode:int
QueryUserAdminLog|Query_x0020_User_x0020_Admin_x0020_Log|LoginID,SessionID,CompanyID,UserID,StartDate,EndDate,ActionIDs|dataset|ErrCode:int
QueryRiskMan|Query_x0020_RiskMan|loginID,sessionID,companyID,targetType,startID,endID|dataset|errCode:int
QueryLoginInfo|Query_x0020_Login_x0020_Authentication_x0020_info|loginID,sessionID,companyID,beginDate,endDate,beginTime,endTime,acctID,loginResult|dataset|errCode:int
CreateGlobalAccountMap||loginID,sessionID,companyID,table:table|int|
UpdateGlobalAccountMap||loginID,sessionID,companyID,table:table|int|
RemoveGlobalAccountMap||loginID,sessionID,companyID,table:table|int|
QueryGlobalAccountMap||loginID,sessionID,companyID,Account|dataset|ErrCode:int
)";

TSoapKind kindOf(const QString& text) {
    static const QHash<QString, TSoapKind> kinds{{"int", TSoapKind::Int},         {"bool", TSoapKind::Bool},
                                                 {"list", TSoapKind::List},       {"dataset", TSoapKind::DataSet},
                                                 {"table", TSoapKind::Table},     {"login", TSoapKind::LoginResult}};
    return kinds.value(text, TSoapKind::Text);
}

QList<TSoapFieldDef> fieldsOf(const QString& text) {
    QList<TSoapFieldDef> out;
    for (const QString& field : text.split(u',', Qt::SkipEmptyParts)) {
        const int colon = field.indexOf(u':');
        out << TSoapFieldDef{colon < 0 ? field : field.left(colon),
                             colon < 0 ? TSoapKind::Text : kindOf(field.mid(colon + 1))};
    }
    return out;
}

}  // namespace

const QList<TSoapOperation>& SysAdminOperations() {
    static const QList<TSoapOperation> operations = [] {
        QList<TSoapOperation> out;
        for (const QString& line : QString::fromLatin1(kOperations).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(u'|');
            TSoapOperation op;
            op.name = cells.value(0);
            op.element = cells.value(1).isEmpty() ? op.name : cells.value(1);
            op.action = QString(op.element).replace(QLatin1String("_x0020_"), QLatin1String(" "));
            op.request = fieldsOf(cells.value(2));
            op.response << TSoapFieldDef{op.element + QStringLiteral("Result"), kindOf(cells.value(3))};
            op.response += fieldsOf(cells.value(4));
            out << op;
        }
        return out;
    }();
    return operations;
}

const TSoapOperation* FindSysAdminOperation(const QString& name) {
    for (const TSoapOperation& op : SysAdminOperations())
        if (op.name == name)
            return &op;
    return nullptr;
}

TSoapMessage::TSoapMessage(const QString& element, const QList<TSoapFieldDef>& fields) : Element(element) {
    for (const TSoapFieldDef& f : fields)
        Values << TSoapValue{f.name, f.kind, false, {}, {}};
}

TSoapValue& TSoapMessage::at(const QString& field) {
    for (TSoapValue& v : Values)
        if (v.name == field)
            return v;
    throw rt::Exception(QStringLiteral("%1 has no field %2").arg(Element, field));
}

const TSoapValue* TSoapMessage::find(const QString& field) const {
    for (const TSoapValue& v : Values)
        if (v.name == field)
            return &v;
    return nullptr;
}

void TSoapMessage::Set(const QString& field, const QString& value) {
    TSoapValue& v = at(field);
    v.text = value;
    v.stored = true;
}

void TSoapMessage::SetList(const QString& field, const QStringList& value) {
    TSoapValue& v = at(field);
    v.list = value;
    v.stored = true;
}

bool TSoapMessage::Stored(const QString& field) const {
    const TSoapValue* v = find(field);
    return v && v->stored;
}

QString TSoapMessage::Text(const QString& field) const {
    const TSoapValue* v = find(field);
    return v ? v->text : QString();
}

int TSoapMessage::Int(const QString& field) const {
    return Text(field).trimmed().toInt();
}

bool TSoapMessage::Bool(const QString& field) const {
    const QString t = Text(field).trimmed();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

QStringList TSoapMessage::List(const QString& field) const {
    const TSoapValue* v = find(field);
    return v ? v->list : QStringList();
}

TSoapMessage NewSysAdminRequest(const QString& operation) {
    const TSoapOperation* op = FindSysAdminOperation(operation);
    if (!op)
        throw rt::Exception(QStringLiteral("The administration service has no operation %1").arg(operation));
    return TSoapMessage(op->element, op->request);
}

TSoapFields SetGroupAttribute::Fields() const {
    return {textValue("loginID", loginID),         textValue("companyID", companyID),
            textValue("attributeID", attributeID), textValue("attributeType", attributeType),
            textValue("attributeValue", attributeValue), textValue("groupType", groupType),
            textValue("groupID", groupID)};
}

TSoapFields UnsetGroupAttribute::Fields() const {
    return {textValue("loginID", loginID),         textValue("companyID", companyID),
            textValue("attributeID", attributeID), textValue("attributeType", attributeType),
            textValue("groupType", groupType),     textValue("groupID", groupID)};
}

TSoapFields SendClientEmail::Fields() const {
    return {textValue("toEmail", toEmail), textValue("subject", subject), textValue("accountID", accountID),
            textValue("content", content), textValue("templateID", templateID)};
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
    for (const TSoapValue& field : fields) {
        bool carried = xmlCarries(field.text);
        for (const QString& entry : field.list)
            carried = carried && xmlCarries(entry);
        if (field.stored && !carried)
            throw rt::Exception(QStringLiteral("The %1 holds a character that cannot be sent").arg(field.name));
    }
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeNamespace(kSoapEnvelope, QStringLiteral("soap"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Envelope"));
    writer.writeStartElement(kSoapEnvelope, QStringLiteral("Body"));
    writer.writeStartElement(requestType);
    writer.writeDefaultNamespace(ServiceNamespace());
    for (const TSoapValue& field : fields) {
        switch (field.kind) {
            case TSoapKind::Int:
                writer.writeTextElement(field.name, field.stored ? field.text : QStringLiteral("0"));
                break;
            case TSoapKind::Bool:
                writer.writeTextElement(field.name, field.stored ? field.text : QStringLiteral("false"));
                break;
            case TSoapKind::Text:
                if (field.stored)
                    writer.writeTextElement(field.name, field.text);
                break;
            case TSoapKind::List:
                if (field.stored) {
                    writer.writeStartElement(field.name);
                    for (const QString& entry : field.list)
                        writer.writeTextElement(QStringLiteral("string"), entry);
                    writer.writeEndElement();
                }
                break;
            default:
                // A table travels empty: its type has no fields.
                if (field.stored)
                    writer.writeEmptyElement(field.name);
                break;
        }
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

void SysAdminWSSoap::resolve(const TSoapOperation& operation, QString& endpoint, QString& action) const {
    action = ServiceNamespace() + operation.action;
    if (m_transport->WSDLLocation.isEmpty()) {
        endpoint = m_transport->URL;
        return;
    }
    // The description is read again for every call: the service may have moved.
    const rt::DownloadResult description = rt::httpGet(m_transport->WSDLLocation, m_transport->TimeoutMs);
    if (!description.ok)
        throw rt::Exception(description.error);
    QString error;
    if (!ReadServiceDescription(description.body, m_transport->Service, m_transport->Port, operation.name,
                                endpoint, action, error))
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

QByteArray SysAdminWSSoap::post(const TSoapOperation& operation, const TSoapFields& fields) {
    QString endpoint, action;
    resolve(operation, endpoint, action);
    const rt::DownloadResult reply = rt::httpPost(
        endpoint, Envelope(operation.element, fields),
        {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", '"' + action.toUtf8() + '"'}},
        m_transport->TimeoutMs);
    // A fault comes with status 500 and says itself what went wrong.
    const QString fault = faultText(reply.body);
    if (!fault.isEmpty())
        throw rt::Exception(fault);
    if (!reply.ok)
        throw rt::Exception(reply.error);
    return reply.body;
}

int SysAdminWSSoap::callForResult(const QString& name, const TSoapFields& fields, bool& found) {
    const TSoapOperation* op = FindSysAdminOperation(name);
    found = false;
    const std::unique_ptr<TSoapMessage> response = [&] {
        TSoapMessage request(op->element, op->request);
        request.Values = fields;
        return Invoke(name, request);
    }();
    const QString result = op->response.first().name;
    if (!response || !response->Stored(result))
        return 0;
    found = true;
    return response->Int(result);
}

std::unique_ptr<TSoapMessage> ReadResponse(const QByteArray& xml, const TSoapOperation& op) {
    const QString element = op.element + QStringLiteral("Response");
    QXmlStreamReader reader(xml);
    int level = 0, depth = -1;
    std::unique_ptr<TSoapMessage> out;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (level == depth)
                break;
            --level;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++level;
        if (depth < 0) {
            if (reader.name() == element) {
                depth = level;
                out = std::make_unique<TSoapMessage>(element, op.response);
            }
            continue;
        }
        if (level != depth + 1)
            continue;
        const QString name = reader.name().toString();
        const TSoapFieldDef* def = nullptr;
        for (const TSoapFieldDef& f : op.response)
            if (f.name == name)
                def = &f;
        if (!def) {
            reader.skipCurrentElement();
        } else if (def->kind == TSoapKind::List) {
            QStringList entries;
            while (reader.readNextStartElement())
                entries << reader.readElementText(QXmlStreamReader::IncludeChildElements);
            out->SetList(name, entries);
        } else if (def->kind == TSoapKind::DataSet) {
            // The data set stays the XML it came as: its schema, then the data.
            const qint64 from = reader.characterOffset();
            qint64 to = from;
            int inner = 0;
            while (!reader.atEnd()) {
                const auto t = reader.readNext();
                if (t == QXmlStreamReader::StartElement)
                    ++inner;
                else if (t == QXmlStreamReader::EndElement && inner-- == 0)
                    break;
                to = reader.characterOffset();
            }
            out->Set(name, QString::fromUtf8(xml.mid(from, to - from)));
        } else {
            out->Set(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        --level;
    }
    return reader.hasError() && !out ? nullptr : std::move(out);
}

std::unique_ptr<TSoapMessage> SysAdminWSSoap::Invoke(const QString& operation, const TSoapMessage& request) {
    const TSoapOperation* op = FindSysAdminOperation(operation);
    if (!op)
        throw rt::Exception(QStringLiteral("The administration service has no operation %1").arg(operation));
    return ReadResponse(post(*op, request.Values), *op);
}

std::unique_ptr<SetGroupAttributeResponse> SysAdminWSSoap::SetGroupAttribute(
    const sysadminws::SetGroupAttribute& request) {
    bool found = false;
    const int result = callForResult(QStringLiteral("SetGroupAttribute"), request.Fields(), found);
    if (!found)
        return nullptr;
    auto response = std::make_unique<SetGroupAttributeResponse>();
    response->SetGroupAttributeResult = result;
    return response;
}

std::unique_ptr<UnsetGroupAttributeResponse> SysAdminWSSoap::UnsetGroupAttribute(
    const sysadminws::UnsetGroupAttribute& request) {
    bool found = false;
    const int result = callForResult(QStringLiteral("UnsetGroupAttribute"), request.Fields(), found);
    if (!found)
        return nullptr;
    auto response = std::make_unique<UnsetGroupAttributeResponse>();
    response->UnsetGroupAttributeResult = result;
    return response;
}

std::unique_ptr<SendClientEmailResponse> SysAdminWSSoap::SendClientEmail(const sysadminws::SendClientEmail& request) {
    bool found = false;
    const int result = callForResult(QStringLiteral("SendClientEmail"), request.Fields(), found);
    if (!found)
        return nullptr;
    auto response = std::make_unique<SendClientEmailResponse>();
    response->SendClientEmailResult = result;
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
