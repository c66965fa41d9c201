// The Market menu's ETNet and TSCI price views on a demo day: each logs in to the
// simulator's vendor page (ETNet with the password of the stand-in library beside the
// program, TSCI in real time with the demo organisation's key), the vendor takes the login,
// and a price link of the page reaches the order tickets as attribute 1001 of the symbol.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2ETNetPriceFrame.h"
#include "Kx2TSCIPriceFrame.h"
#include "MenuViewStep.h"
#include "SelectAttr.h"
#include "VendorQuoteWeb.h"
#include "subItem.h"
#include "subMgr.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

class VendorPriceDemoTest : public kx2startup::DemoStartUpTest,
                            public ::testing::WithParamInterface<const char*> {
protected:
    struct Seen {
        bool opened = false;
        testpeer::Request login;
        QStringList picked;
        QString itemPrice;
    };

    // Opens the view from the Market menu, waits for its login at the path, then opens the
    // address of one of the page's price links.
    template <class View>
    Seen run(const QString& caption, const QString& path, const QString& linkAddress) {
        const QByteArray mode = GetParam();
        prepare(mode);
        if (mode.isEmpty())
            EXPECT_TRUE(addDeskDatabase());
        Seen seen;
        int tag = 0;
        defaultSelection.AddOnSelect(
            &tag,
            [&seen](TAttrObject* item, int attr, bool) {
                if (attr == 1001)
                    seen.picked << item->key + u'@' + item->getValue(attr);
            },
            this);
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        kx2startup::answerLogin({}, QStringLiteral("demo"));
        auto done = std::make_shared<bool>(false);
        kx2startup::agreeToAnnouncements(done);
        bool clicked = false;
        kx2startup::every(
            20, kx2startup::menuViewStep<View>(
                    QStringLiteral("MenuMarket"), caption, seen.opened,
                    [&](TFormMain* form, View* view) {
                        for (const testpeer::Request& r : day.http.requests())
                            if (r.path == path)
                                seen.login = r;
                        if (!clicked) {
                            if (seen.login.path.isEmpty() ||
                                !view->Page()->LocationURL().contains(path))
                                return false;
                            clicked = true;
                            kx2startup::renderIfAsked(
                                view, caption + u'-' + (mode.isEmpty() ? QStringLiteral("desk") : QString::fromLatin1(mode)));
                            // The link's address, as its click opens it (a script
                            // click could run before the page has its links).
                            view->Page()->OpenURL(day.http.url(linkAddress).toString());
                            return false;
                        }
                        if (seen.picked.isEmpty())
                            return false;
                        seen.itemPrice = TsubMgr::last()->symbolOf(QStringLiteral("00700"))->getValue(1001);
                        *done = true;
                        form->close();
                        return true;
                    }));
        Kx2StartUp();
        defaultSelection.DeleteOnSelect(&tag, this);
        return seen;
    }

    // What the vendor's page answers the login the view sent: its status.
    int answerTo(const testpeer::Request& login) {
        QNetworkAccessManager network;
        QNetworkRequest request(day.http.url(login.path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = network.post(request, login.body);
        kx2test::waitUntil([&] { return reply->isFinished(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }
};

TEST_P(VendorPriceDemoTest, ETNet) {
    const Seen seen = run<TKx2ETNetPriceFrame>(
        QStringLiteral("ETNet"), QStringLiteral("/etnet/VerifyUser.do"),
        QStringLiteral("/etnet/pick?m=SPQ700%3BB%3B402.2"));
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.login.method, "POST");
    EXPECT_EQ(QString::fromLatin1(seen.login.body), "userLogin=DEMO&userPasswd=demo-quotes&userLang=eng&userBroker=DEMO");
    EXPECT_EQ(answerTo(seen.login), 200);
    EXPECT_EQ(seen.picked, QStringList{"00700@402.2"});
    EXPECT_EQ(seen.itemPrice, "402.2");
}

TEST_P(VendorPriceDemoTest, TSCI) {
    const Seen seen = run<TKx2TSCIPriceFrame>(
        QStringLiteral("TSCI"), QStringLiteral("/tsci/api/Login.aspx"),
        QStringLiteral("/tsci/pick?m=SPT700%2CS%2C402"));
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.login.method, "POST");
    EXPECT_EQ(QString::fromLatin1(seen.login.body), "org=DEMO&key=demo-tsci-key&account=DEMO&password=&lang=en-uk");
    EXPECT_EQ(answerTo(seen.login), 200);
    EXPECT_EQ(seen.picked, QStringList{"00700@402"});
    EXPECT_EQ(seen.itemPrice, "402");
}

INSTANTIATE_TEST_SUITE_P(Modes, VendorPriceDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
