// The administration service's replies and service description: any bytes read as a reply or
// a description end the read without a crash, and a text found is the element's whole text.
#include "FuzzSupport.h"
#include "SysAdminWS.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool found = false;
    const QString text = sysadminws::ReplyElementText(bytes, QStringLiteral("SetGroupAttributeResponse"),
                                                      QStringLiteral("SetGroupAttributeResult"), found);
    if (!found && !text.isEmpty())
        std::abort();  // a result outside the response element
    QString endpoint, action = QStringLiteral("kept"), error;
    const bool read = sysadminws::ReadServiceDescription(bytes, QStringLiteral("SysAdminWS"),
                                                         QStringLiteral("SysAdminWSSoap"),
                                                         QStringLiteral("SetGroupAttribute"), endpoint,
                                                         action, error);
    if (!read && error.isEmpty())
        std::abort();  // a refused description always says why
    // What a description gives goes into the request line and a header.
    for (const QString& value : {endpoint, action})
        if (read &&
            std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x20; }))
            std::abort();
    // Every operation's response read from the same bytes: a field came only as its kind.
    for (const char* name : {"QueryGroupTypes", "GetDDSListInfo", "LoginSSM", "QueryByPage"}) {
        const sysadminws::TSoapOperation* op = sysadminws::FindSysAdminOperation(QLatin1String(name));
        if (const auto response = sysadminws::ReadResponse(bytes, *op))
            if (response->Values.size() != op->response.size())
                std::abort();
    }
    return 0;
}
