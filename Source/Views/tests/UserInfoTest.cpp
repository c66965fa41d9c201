// The user information view over the risk model and the order server's live user item,
// spoken over loopback in AE-Mode.
#include "Kx2FunctionRegistry.h"
#include "Kx2EventMgr.h"
#include "Kx2UserInfo.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "RiskManModel.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "zubServiceClient.h"

#include "rtStringGrid.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace userinfotest {

class UserInfo : public ::testing::Test {
protected:
    void SetUp() override {
        TRiskManModel::SetInstance(&risk);
        limit("APPROVALLIMIT", "5000000");
        limit("APPRLMTUP", "200000");
    }
    void TearDown() override {
        view.reset();
        TRiskManModel::SetInstance(nullptr);
    }
    void limit(const char* attribute, const QString& value) {
        TRiskManRecord record;
        record.TargetSystem = QStringLiteral("ORD");
        record.ReceiverType = QStringLiteral("13");
        record.ReceiverID = QStringLiteral("DEMO");
        record.Attribute = QLatin1String(attribute);
        record.Value = value;
        record.Action = 1;
        // Updates reach only records the cache holds: look the record up first.
        risk.GetRiskmanRecord(record.TargetSystem, record.ReceiverType, record.ReceiverID,
                              record.Attribute);
        risk.ApplyRecordUpdate(record);
    }
    void precision(int digits) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("AmountPrecision"),
                                                    QString::number(digits));
    }
    TKx2UserInfoFrm* open() {
        view.reset(static_cast<TKx2UserInfoFrm*>(TKx2UserInfoFrm().Clone()));
        view->resize(400, 110);
        return view.get();
    }
    QStringList values() const {
        QStringList out;
        for (int row = 0; row < 3; ++row)
            out << view->UserInfoGrid->Cells(1, row);
        return out;
    }

    ordertest::OrderEnvironment env{2, QStringLiteral("DEMO")};
    TRiskManModel risk;
    std::unique_ptr<TKx2UserInfoFrm> view;
};

// The risk model's figures alone: a bound the user does not have reads "-", and a changed
// bound is re-shown; the view is offered in DB-Mode and AE-Mode only, and not when turned off.
TEST_F(UserInfo, ShowsTheRiskLimitsAndIsOfferedOutsideIMode) {
    precision(2);
    open();
    EXPECT_EQ(values(), (QStringList{"5,000,000.00", "200,000.00", "-"}));
    limit("APPRLMTDW", "1000");
    limit("APPRLMTUP", "250000");
    EXPECT_EQ(values(), (QStringList{"5,000,000.00", "250,000.00", "1,000.00"}));
    EXPECT_EQ(view->UserInfoGrid->Cells(0, 2), "Min Per Order Approval Limit");

    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("UserInfo");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetMenuCaption(), "User Info");
    struct Case {
        int mode;
        const char* show;
        bool offered;
    } cases[] = {{0, "", true}, {2, "Y", true}, {1, "", false}, {0, "N", false}, {2, "no", false}};
    for (const Case& c : cases) {
        TKx2ApplicationProfile::GetInstance().Mode = c.mode;
        TUserConfigMgr::GetInstance().StoreIniValue(
            QStringLiteral("Preference"), QStringLiteral("ShowUserInfo"), QLatin1String(c.show));
        EXPECT_EQ(function->GetIsVisible(), c.offered) << c.mode << c.show;
    }
    TKx2ApplicationProfile::GetInstance().Mode = 2;

    // A closed view is no longer told of risk updates.
    view.reset();
    limit("APPRLMTUP", "1");
}

// The live item wins over the risk model's total; a precision change re-reads the cells'
// texts until the next live update brings the exact figure again.
TEST_F(UserInfo, LiveItemOverLoopbackAndPrecisionChanges) {
    kx2test::TempDir dir;
    dir.write("its.txt", "user      DEMO A1\nitem      USERINFO_DEMO 155|1234567.8|116|90000|\n");
    testpeer::OrderServerSimulator server{dir.filePath("its.txt")};
    server.sessionValid = [](const QString&, const QString&) { return true; };
    ASSERT_TRUE(server.listen());
    orderITS its;
    zubServiceClient client(nullptr, "127.0.0.1", server.its().port(), true);
    client.SetKeepAlive(false);
    its.attachClient(&client, true);
    orderITS::SetInstance(&its);
    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its.Verified; }));

    precision(0);
    open();
    EXPECT_EQ(values(), (QStringList{"5,000,000", "200,000", "-"}));
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->LiveData; }));
    EXPECT_EQ(values(), (QStringList{"1,234,568", "90,000", "-"}));

    precision(2);
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(QStringLiteral("CID_DATAPRECISION"), nullptr);
    EXPECT_EQ(values(), (QStringList{"1,234,568.00", "90,000.00", "-"}));

    // The risk file's total no longer moves the row once the server's is in; the bound does.
    limit("APPROVALLIMIT", "7000000");
    limit("APPRLMTUP", "95000");
    EXPECT_EQ(values(), (QStringList{"1,234,568.00", "95,000.00", "-"}));

    // A bad figure leaves its row; a good one is shown exactly.
    server.pushItem(QStringLiteral("USERINFO_DEMO"), "155|1234567.8|116|abc|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return values().first() == "1,234,567.80"; }));
    EXPECT_EQ(values(), (QStringList{"1,234,567.80", "95,000.00", "-"}));
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        view->grab().save(QDir(dirName).filePath("user-info.png"));
    view.reset();
    orderITS::SetInstance(nullptr);
}

}  // namespace userinfotest
