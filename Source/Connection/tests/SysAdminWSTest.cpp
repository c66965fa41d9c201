// The administration service's client against the simulated service on a loopback HTTP
// server: what goes over the wire, how the description leads to the endpoint, and how the
// replies end a call.

#include "SysAdminWS.h"

#include "HttpServer.h"
#include "SysAdminService.h"

#include "rtDownload.h"
#include "rtException.h"

#include <gtest/gtest.h>

namespace {

using sysadminws::GetSysAdminWSSoap;
using sysadminws::THTTPRIO;

class SysAdminWS : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(http.listen());
        service.bind(http);
    }
    QString wsdl() const { return http.url(QStringLiteral("/SysAdminWS.asmx?WSDL")).toString(); }

    // A cut-loss request as the credit view makes it.
    static sysadminws::SetGroupAttribute cutLoss(const QString& value) {
        sysadminws::SetGroupAttribute request;
        request.loginID.Set(QStringLiteral("DEALER1"));
        request.attributeID.Set(QStringLiteral("CUTLOSS"));
        request.attributeValue.Set(value);
        request.attributeType.Set(QStringLiteral("MAM"));
        request.groupType.Set(QStringLiteral("ACCT"));
        request.groupID.Set(QStringLiteral("C001"));
        return request;
    }

    testpeer::HttpServer http;
    testpeer::SysAdminService service;
    THTTPRIO transport;
};

TEST_F(SysAdminWS, TheRequestCarriesTheFieldsSetAndTheActionTheDescriptionNames) {
    auto soap = GetSysAdminWSSoap(true, wsdl(), &transport);
    const auto response = soap->SetGroupAttribute(cutLoss(QString()));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->SetGroupAttributeResult, 0);
    ASSERT_EQ(service.calls.size(), 1);
    const testpeer::SysAdminService::Call& call = service.calls.first();
    EXPECT_EQ(call.operation, "SetGroupAttribute");
    EXPECT_EQ(call.action, "http://tempuri.org/SetGroupAttribute");
    // Set to an empty text, the value still goes; the company is never set, so never sent.
    EXPECT_TRUE(call.fields.contains("attributeValue"));
    EXPECT_EQ(call.fields.value("attributeValue"), QString());
    EXPECT_FALSE(call.fields.contains("companyID"));
    EXPECT_EQ(call.fields.value("groupID"), "C001");
    EXPECT_EQ(call.fields.value("loginID"), "DEALER1");
    // The description was read, then the call posted to the address it gives.
    const QList<testpeer::Request> requests = http.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).method, "GET");
    EXPECT_EQ(requests.at(1).method, "POST");
    EXPECT_EQ(requests.at(1).path, "/SysAdminWS.asmx");
    EXPECT_TRUE(requests.at(1).header("Content-Type").startsWith("text/xml; charset=utf-8"));

    // A field never set is not written at all; the wire order is the declaration order.
    sysadminws::SetGroupAttribute sell;
    sell.attributeID.Set(QStringLiteral("SELL"));
    sell.groupID.Set(QStringLiteral("C001"));
    sell.loginID.Set(QStringLiteral("DEALER1"));
    const QByteArray envelope = sysadminws::SysAdminWSSoap::Envelope(QStringLiteral("SetGroupAttribute"), sell.Fields());
    EXPECT_FALSE(envelope.contains("attributeValue"));
    EXPECT_LT(envelope.indexOf("<loginID>"), envelope.indexOf("<attributeID>"));
    EXPECT_LT(envelope.indexOf("<attributeID>"), envelope.indexOf("<groupID>"));
}

TEST_F(SysAdminWS, EachCallReadsTheDescriptionAgain) {
    for (int i = 0; i < 2; ++i)
        GetSysAdminWSSoap(true, wsdl(), &transport)->SetGroupAttribute(cutLoss(QStringLiteral("1")));
    int descriptions = 0;
    for (const testpeer::Request& r : http.requests())
        descriptions += r.method == "GET";
    EXPECT_EQ(descriptions, 2);
    // Without a description the address is the endpoint itself.
    http.clearRequests();
    GetSysAdminWSSoap(false, http.url(QStringLiteral("/SysAdminWS.asmx")).toString(), &transport)
        ->SetGroupAttribute(cutLoss(QStringLiteral("1")));
    ASSERT_EQ(http.requestCount(), 1);
    EXPECT_EQ(http.lastRequest().method, "POST");
}

TEST_F(SysAdminWS, RepliesEndTheCallWithACodeNoneOrAnError) {
    struct {
        const char* name;
        int result;
        bool withResponse;
        bool responds;
    } cases[] = {
        {"success", 0, true, true},
        {"the service's error code", 5, true, true},
        {"no response element", 0, false, false},
    };
    for (const auto& c : cases) {
        service.result = c.result;
        service.withResponse = c.withResponse;
        const auto response = GetSysAdminWSSoap(true, wsdl(), &transport)->SetGroupAttribute(cutLoss("1"));
        ASSERT_EQ(response != nullptr, c.responds) << c.name;
        if (response) {
            EXPECT_EQ(response->SetGroupAttributeResult, c.result) << c.name;
        }
    }
    // Failures raise an error with their text: a description without the service's port, a
    // SOAP fault, an address that answers nothing, and no address at all.
    http.setRoute(QStringLiteral("/empty.wsdl"), [](const testpeer::Request&) {
        return testpeer::Response::text("<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\"/>");
    });
    const auto failure = [&](bool useWsdl, const QString& address) {
        try {
            GetSysAdminWSSoap(useWsdl, address, &transport)->SetGroupAttribute(cutLoss("1"));
        } catch (const rt::Exception& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_TRUE(failure(true, http.url("/empty.wsdl").toString()).contains("No SOAP address for service SysAdminWS, port SysAdminWSSoap"));
    EXPECT_FALSE(failure(true, http.url("/missing?WSDL").toString()).isEmpty());
    EXPECT_FALSE(failure(true, QString()).isEmpty());
    // An operation the service does not know comes back as a fault whose text is raised.
    http.setRoute(QStringLiteral("/fault"), [](const testpeer::Request&) {
        testpeer::Response r = testpeer::Response::text(
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
            "<faultcode>soap:Server</faultcode><faultstring>Account locked</faultstring></soap:Fault></soap:Body></soap:Envelope>",
            500, "text/xml");
        return r;
    });
    EXPECT_EQ(failure(false, http.url("/fault").toString()), "Account locked");

    // A value XML cannot carry is refused with a message, not sent with the character dropped.
    http.clearRequests();
    sysadminws::SetGroupAttribute odd = cutLoss(QStringLiteral("x\x01y"));
    QString refused;
    try {
        GetSysAdminWSSoap(false, http.url(QStringLiteral("/SysAdminWS.asmx")).toString(),
                          &transport)
            ->SetGroupAttribute(odd);
    } catch (const rt::Exception& e) {
        refused = e.message();
    }
    EXPECT_TRUE(refused.startsWith("The attributeValue holds a character that cannot be sent"))
        << qPrintable(refused);
    EXPECT_EQ(http.requestCount(), 0);
}

// A line end in the description's action (a character reference carries one) would add
// header lines of the server's choosing to the post that carries the login id: the
// description is refused before anything is posted, and no request goes out with a line end
// in a header.
TEST_F(SysAdminWS, AControlCharacterInTheDescriptionIsRefusedBeforeThePost) {
    service.ns = QStringLiteral("http://tempuri.org/&#13;&#10;X-Evil: 1/");
    QString error;
    try {
        GetSysAdminWSSoap(true, wsdl(), &transport)->SetGroupAttribute(cutLoss("1"));
    } catch (const rt::Exception& e) {
        error = e.message();
    }
    EXPECT_TRUE(error.contains("cannot be read: the soapAction holds a control character"))
        << qPrintable(error);
    ASSERT_EQ(http.requestCount(), 1);
    EXPECT_EQ(http.lastRequest().method, "GET");
    EXPECT_TRUE(service.calls.isEmpty());

    const rt::DownloadResult sent =
        rt::httpPost(http.url(QStringLiteral("/SysAdminWS.asmx")).toString(), "<x/>",
                     {{"SOAPAction", "\"a\r\nX-Evil: 1\""}}, 5000);
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.error, "Invalid value of the request header SOAPAction");
    EXPECT_EQ(http.requestCount(), 1);
}

}  // namespace

TEST_F(SysAdminWS, TheOtherAttributeCallAndTheMailCarryTheirFieldsAndEndByTheirResult) {
    sysadminws::UnsetGroupAttribute lift;
    lift.loginID.Set(QStringLiteral("DEALER1"));
    lift.attributeID.Set(QStringLiteral("SELL"));
    lift.attributeType.Set(QStringLiteral("ORD"));
    lift.groupType.Set(QStringLiteral("ACCT"));
    lift.groupID.Set(QStringLiteral("C001"));
    sysadminws::SendClientEmail mail;
    mail.toEmail.Set(QStringLiteral("c001@example.com"));
    mail.accountID.Set(QStringLiteral("C001"));
    mail.subject.Set(QStringLiteral("Risk Notify"));
    mail.content.Set(QStringLiteral("Below margin, \"today\""));
    mail.templateID.Set(QStringLiteral("DefaultTemplate"));
    struct {
        const char* name;
        int result;
        bool withResponse, withResult, responds;
    } cases[] = {
        {"success", 0, true, true, true},
        {"the service's error code", 5, true, true, true},
        {"no response element", 0, false, true, false},
        {"a response without its result", 0, true, false, false},
    };
    for (const auto& c : cases) {
        service.calls.clear();
        service.result = c.result;
        service.withResponse = c.withResponse;
        service.withResult = c.withResult;
        const auto unset = GetSysAdminWSSoap(true, wsdl(), &transport)->UnsetGroupAttribute(lift);
        const auto sent = GetSysAdminWSSoap(true, wsdl(), &transport)->SendClientEmail(mail);
        ASSERT_EQ(unset != nullptr, c.responds) << c.name;
        ASSERT_EQ(sent != nullptr, c.responds) << c.name;
        if (c.responds) {
            EXPECT_EQ(unset->UnsetGroupAttributeResult, c.result) << c.name;
            EXPECT_EQ(sent->SendClientEmailResult, c.result) << c.name;
        }
        ASSERT_EQ(service.calls.size(), 2) << c.name;
        EXPECT_EQ(service.calls.at(0).action, "http://tempuri.org/UnsetGroupAttribute");
        EXPECT_FALSE(service.calls.at(0).fields.contains("companyID"));
        EXPECT_FALSE(service.calls.at(0).fields.contains("attributeValue"));
        EXPECT_EQ(service.calls.at(1).fields.value("content"), "Below margin, \"today\"");
        EXPECT_EQ(service.calls.at(1).fields.value("templateID"), "DefaultTemplate");
    }
}

TEST_F(SysAdminWS, EveryOperationIsDeclaredFromOneTable) {
    EXPECT_EQ(sysadminws::SysAdminOperations().size(), 87);
    struct {
        const char* operation;
        const char* element;
        const char* action;
        const char* result;
    } cases[] = {
        {"GetVersion", "Get_x0020_version", "Get version", "Get_x0020_versionResult"},
        {"GetDDSImageInfo", "GetDDSImageInfo_x0020_", "GetDDSImageInfo ", "GetDDSImageInfo_x0020_Result"},
        {"QueryBrokerMarketDataEntitlement", "Query_x0020_Broker_x0020_MarketData_x0020_Entitlement",
         "Query Broker MarketData Entitlement", "Query_x0020_Broker_x0020_MarketData_x0020_EntitlementResult"},
        {"SendClientEmail", "SendClientEmail", "SendClientEmail", "SendClientEmailResult"},
    };
    for (const auto& c : cases) {
        const sysadminws::TSoapOperation* op = sysadminws::FindSysAdminOperation(c.operation);
        ASSERT_NE(op, nullptr) << c.operation;
        EXPECT_EQ(op->element, c.element);
        EXPECT_EQ(op->action, c.action);
        EXPECT_EQ(op->response.first().name, c.result);
    }
    // An empty request of GetVersion is its element alone; integers and booleans are always
    // written, optional texts only once set (also when set empty).
    EXPECT_TRUE(sysadminws::SysAdminWSSoap::Envelope("Get_x0020_version", sysadminws::NewSysAdminRequest("GetVersion").Values)
                    .contains("<Get_x0020_version xmlns=\"http://tempuri.org/\"/>"));
    sysadminws::TSoapMessage action = sysadminws::NewSysAdminRequest("UpdateActionData");
    action.Set("CompID", QString());
    const QByteArray xml = sysadminws::SysAdminWSSoap::Envelope(action.Element, action.Values);
    EXPECT_TRUE(xml.contains("<status>0</status>") && xml.contains("<flag>0</flag>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<CompID></CompID>") || xml.contains("<CompID/>")) << xml.constData();
    EXPECT_FALSE(xml.contains("ActionName"));
    sysadminws::TSoapMessage mail = sysadminws::NewSysAdminRequest("SendEmail");
    EXPECT_TRUE(sysadminws::SysAdminWSSoap::Envelope(mail.Element, mail.Values).contains("<IsUser>false</IsUser>"));

    // A reply is read by the operation's fields; a data set keeps its XML, a missing one
    // leaves its flag clear; the action goes with the blank the service spells.
    http.setRoute(QStringLiteral("/generic"), [](const testpeer::Request& request) {
        const QString action = QString::fromUtf8(request.header("SOAPAction"));
        QByteArray body;
        if (action == "\"http://tempuri.org/GetDDSImageInfo \"")
            body = "<GetDDSImageInfo_x0020_Response xmlns=\"http://tempuri.org/\"><GetDDSImageInfo_x0020_Result>img"
                   "</GetDDSImageInfo_x0020_Result><ErrCode>7</ErrCode></GetDDSImageInfo_x0020_Response>";
        else if (action == "\"http://tempuri.org/GetDDSListInfo\"")
            body = "<GetDDSListInfoResponse xmlns=\"http://tempuri.org/\"><GetDDSListInfoResult><string>A</string>"
                   "<string>B</string></GetDDSListInfoResult><ErrCode>0</ErrCode></GetDDSListInfoResponse>";
        else
            body = "<QueryGroupTypesResponse xmlns=\"http://tempuri.org/\"><ErrCode>3</ErrCode></QueryGroupTypesResponse>";
        return testpeer::Response::text(
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + body +
                "</soap:Body></soap:Envelope>",
            200, "text/xml");
    });
    auto soap = GetSysAdminWSSoap(false, http.url("/generic").toString(), &transport);
    const auto image = soap->Invoke("GetDDSImageInfo", sysadminws::NewSysAdminRequest("GetDDSImageInfo"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Text("GetDDSImageInfo_x0020_Result"), "img");
    EXPECT_EQ(image->Int("ErrCode"), 7);
    const auto list = soap->Invoke("GetDDSListInfo", sysadminws::NewSysAdminRequest("GetDDSListInfo"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->List("GetDDSListInfoResult"), QStringList({"A", "B"}));
    const auto groups = soap->Invoke("QueryGroupTypes", sysadminws::NewSysAdminRequest("QueryGroupTypes"));
    ASSERT_NE(groups, nullptr);
    EXPECT_FALSE(groups->Stored("QueryGroupTypesResult"));
    EXPECT_EQ(groups->Int("ErrCode"), 3);
}
