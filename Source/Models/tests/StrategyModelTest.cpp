// Strategies as text and files: what is written, what reads back, and what a file cannot
// make the program do.
#include "StrategyModel.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace strategy;

namespace {

// The fixed today (29 December 2026) keeps the date checks independent of the clock. The lambda
// captures its own copy of the list, so the context stays usable after this function returns.
// selectedAccount is left unset; tests that need a fallback account set it themselves.
TReadContext ownAccounts(QStringList accounts = {"C001", "C002"}) {
    TReadContext c;
    c.userId = "DEMO";
    c.isOwnAccount = [accounts](const QString& a) { return accounts.contains(a); };
    c.today = QDate(2026, 12, 29);
    return c;
}

// Ownership goes to keep and the caller gets a plain pointer for a TEditNode. Growing the vector
// moves the unique_ptrs but not the orders, so earlier pointers stay valid as long as keep lives.
TGroupOrderInfo* order(std::vector<std::unique_ptr<TGroupOrderInfo>>& keep, const QString& key,
                       const QString& symbol, int side, int qty, const QString& formula,
                       double price = 0) {
    auto o = std::make_unique<TGroupOrderInfo>();
    o->key = key;
    o->account = "C001";
    o->symbol = symbol;
    o->orderType = side;
    o->quantity = qty;
    o->aFormula = formula;
    o->price = price;
    o->checkOrderInfoCom();
    keep.push_back(std::move(o));
    return keep.back().get();
}

// An OAO group buying 00005 at A (the top node's own order) with a child selling at A+0.5.
TStrategyInfo oaoStrategy(std::vector<std::unique_ptr<TGroupOrderInfo>>& keep,
                          const QString& childFormula = "A + 0.5") {
    TStrategyInfo info("OAO5");
    TEditNode top{"OAO-Order", order(keep, "1", "00005", 0, 400, "A"), {}};
    top.children.push_back({"Order", order(keep, "2", "00005", 1, 400, childFormula), {}});
    QString error;
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(SaveStrategyInfo(info, {top}, false, nullptr, error));
    return info;
}

}  // namespace

TEST(StrategyModel, OrderTextRoundTripsAndLeavesOutEmptyItems) {
    TGroupOrderInfo o;
    o.key = "3";
    o.account = "C001";
    o.symbol = "HSIZ4";
    o.orderType = 1;
    o.quantity = 2;
    o.price = 18500.5;
    o.StepPriceEditValue = 2;
    o.aFormula = "a+b";
    // The comma and the quotes are the characters the item text itself uses, so this value reads
    // back whole only if the writer escapes it.
    o.RefID = "ref, \"x\"";
    o.instruct = kInstructFAK;
    o.GTPickerValue = QDate(2027, 1, 5);
    o.ActYearPickerValue = QDate(2026, 12, 1);  // before the reader's today, whatever the clock says
    o.ActTimePickerValue = QTime(9, 30, 0);
    const QString text = o.toStr();
    // Inner quotes must be doubled; the quoting may wrap the value alone or the whole name=value
    // item, and either form passes.
    EXPECT_TRUE(text.contains("RefID=\"ref, \"\"x\"\"\"") || text.contains("\"RefID=ref, \"\"x\"\"\""))
        << text.toStdString();

    TGroupOrderInfo back;
    QString refusal;
    ASSERT_TRUE(back.fromStr(text, ownAccounts(), refusal)) << refusal.toStdString();
    EXPECT_EQ(back.key, "3");
    EXPECT_EQ(back.account, "C001");
    // Never set on o: the user comes from the reading context, not from the text.
    EXPECT_EQ(back.userId, "DEMO");
    EXPECT_EQ(back.orderType, 1);
    EXPECT_EQ(back.quantity, 2);
    EXPECT_DOUBLE_EQ(back.price, 18500.5);
    EXPECT_DOUBLE_EQ(back.StepPriceEditValue, 2);
    // The formula comes back in capitals, and each of its variables gets a parameter starting at
    // 1, so "a+b" gives A=1 and B=1.
    EXPECT_EQ(back.aFormula, "A+B");
    EXPECT_EQ(back.parameterList, QStringList({"A=1", "B=1"}));
    EXPECT_EQ(back.RefID, "ref, \"x\"");
    EXPECT_EQ(back.instruct, kInstructFAK);
    EXPECT_TRUE(back.IsCompOrder);
    EXPECT_EQ(back.GTPickerValue, QDate(2027, 1, 5));
    EXPECT_EQ(back.ActYearPickerValue, QDate(2026, 12, 29));  // a past date reads as the reader's today
    EXPECT_EQ(back.ActTimePickerValue, QTime(9, 30, 0));

    TGroupOrderInfo plain;
    plain.key = "1";
    EXPECT_FALSE(plain.toStr().contains("RefID"));
    TGroupOrderInfo plainBack;
    ASSERT_TRUE(plainBack.fromStr(plain.toStr(), ownAccounts(), refusal));
    EXPECT_TRUE(plainBack.RefID.isEmpty());
}

// A bad number does not refuse the order; the field falls back. A step of 2.5 reads as 0 instead
// of rounding to 2 or 3, a quantity of 1.5 reads as 0, and a side of "x" reads as -1, which is
// neither the 0 nor the 1 used for the two sides.
TEST(StrategyModel, ReadsHalfStepsAndBadNumbersAsTheirDefaults) {
    struct Case {
        const char* text;
        double step;
        int side, quantity;
    } cases[] = {
        {"key=1,StepPriceEditValue=2.5,orderType=0,quantity=10", 0, 0, 10},
        {"key=1,StepPriceEditValue=2,orderType=x,quantity=1.5", 2, -1, 0},
    };
    for (const Case& c : cases) {
        TGroupOrderInfo o;
        QString refusal;
        ASSERT_TRUE(o.fromStr(c.text, ownAccounts(), refusal));
        EXPECT_DOUBLE_EQ(o.StepPriceEditValue, c.step) << c.text;
        EXPECT_EQ(o.orderType, c.side) << c.text;
        EXPECT_EQ(o.quantity, c.quantity) << c.text;
    }
}

TEST(StrategyModel, RefusesOrdersThePanelCouldNotHaveMade) {
    // The escape \x1b ends at Z, which is no hex digit, so the last symbol holds a control
    // character. Each text must fail and also give a reason.
    for (const char* text :
         {"key=1,account=C001,algoCommand=TWAP:X=1", "key=1,account=C001,instruct=4096",
          "key=1,instruct1=2", "key=1,account=C001,symbol=|HSIZ4", "key=1,\"symbol=HSI\x1bZ4\""}) {
        // Fresh for each text, so a reason left by an earlier refusal cannot satisfy the check
        // below.
        TGroupOrderInfo o;
        QString refusal;
        EXPECT_FALSE(o.fromStr(text, ownAccounts(), refusal)) << text;
        EXPECT_FALSE(refusal.isEmpty()) << text;
    }
    // An account that is not the user's is no refusal: the selected account takes its place.
    TReadContext context = ownAccounts();
    context.selectedAccount = "C002";
    TGroupOrderInfo o;
    QString refusal;
    EXPECT_TRUE(o.fromStr("key=1,account=X999", context, refusal));
    EXPECT_EQ(o.account, "C002");
}

// The tree is an OAO with its own order, holding an OCO without one, which holds two orders. Keys
// join the node's kind to its position in a parent-first walk, so the OCO takes 1 before its
// children take 2 and 3.
TEST(StrategyModel, SavingKeysGroupsInPreOrderAndCountsVariables) {
    std::vector<std::unique_ptr<TGroupOrderInfo>> keep;
    TStrategyInfo info("S");
    TEditNode top{"OAO-Order", order(keep, "1", "00005", 0, 400, "A"), {}};
    TEditNode oco{"OCO", nullptr, {}};
    oco.children.push_back({"Order", order(keep, "2", "00005", 1, 400, "A + 0.5"), {}});
    oco.children.push_back({"Order", order(keep, "3", "00005", 1, 400, "1+2"), {}});
    // Moved in after its children are added: the parent holds its own node from here on, and later
    // changes to oco would not reach the tree.
    top.children.push_back(std::move(oco));
    QString error;
    ASSERT_TRUE(SaveStrategyInfo(info, {top}, false, nullptr, error));
    QStringList keys;
    for (const TStrategyGroupInfo* g : info.groupList)
        keys << g->key;
    EXPECT_EQ(keys, QStringList({"OAO-Order_0", "OCO_1", "Order_2", "Order_3"}));
    EXPECT_EQ(info.rootGroup->strategyType, KindOAO);
    // The root has no parent, which is stored as -1 because 0 upward can be real kinds.
    EXPECT_EQ(info.rootGroup->parentGroupType, -1);
    EXPECT_EQ(info.groupList[1]->strategyType, KindOCO);
    EXPECT_EQ(info.groupList[2]->parentGroupKey, "OCO_1");
    // A occurs in the formulas of orders 1 and 2, while "1+2" has no variable, hence 2. The root
    // carries the count for the whole tree.
    EXPECT_EQ(info.rootGroup->parameterCounts, QStringList({"A=2"}));
    EXPECT_EQ(info.groupList[2]->orderInfo->aFormula, "A+0.5");
    // A formula of numbers alone is stored as its value.
    EXPECT_TRUE(info.groupList[3]->orderInfo->aFormula.isEmpty());
    EXPECT_DOUBLE_EQ(info.groupList[3]->orderInfo->price, 3);
    // Cutting at the first "orderInfo" limits the check to the group's own items. The root's empty
    // parent key is left out, yet its parent type of -1 is written.
    EXPECT_FALSE(info.rootGroup->toStr().section("orderInfo", 0, 0).contains("parentGroupKey"));
    EXPECT_TRUE(info.rootGroup->toStr().contains("parentGroupType=-1"));
    // The nested order text has commas of its own, so the whole item is quoted to stay one item of
    // the group.
    EXPECT_TRUE(info.rootGroup->toStr().contains("\"orderInfo=key=1,"));
}

TEST(StrategyModel, FileRoundTripKeepsTheTree) {
    kx2test::TempDir dir;
    std::vector<std::unique_ptr<TGroupOrderInfo>> keep;
    TStrategyInfo info = oaoStrategy(keep);
    QString error;
    ASSERT_TRUE(SaveStrategyInfoAsFile(dir.path(), info, error)) << error.toStdString();
    auto back = LoadStrategyInfoFromFile(dir.filePath("OAO5.txt"), ownAccounts());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->strategyName, "OAO5");
    // The list is flat and includes the root: one root plus one child makes 2, while the root's
    // childGroups holds just the child.
    ASSERT_EQ(back->groupList.size(), 2);
    ASSERT_EQ(back->rootGroup->childGroups.size(), 1u);
    const TGroupOrderInfo* child = back->rootGroup->childGroups[0]->orderInfo.get();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->aFormula, "A+0.5");
    EXPECT_EQ(child->orderType, 1);
    EXPECT_EQ(back->rootGroup->orderInfo->aFormula, "A");
    EXPECT_EQ(back->fileName, dir.filePath("OAO5.txt"));

    // An account that is not the user's (another user's, an unknown one) loads as the
    // account selected now, and the order stays in the tree.
    TStrategyInfo empty("Empty");
    empty.groupList.clear();
    ASSERT_TRUE(SaveStrategyInfoAsFile(dir.path(), empty, error));
    // The saved orders carry C001, which this reader does not own, so both the root's and the
    // child's account must change to C002.
    TReadContext otherUser = ownAccounts({"C002"});
    otherUser.selectedAccount = "C002";
    auto foreign = LoadStrategyInfoFromFile(dir.filePath("OAO5.txt"), otherUser);
    ASSERT_TRUE(foreign);
    ASSERT_TRUE(foreign->rootGroup->orderInfo);
    EXPECT_EQ(foreign->rootGroup->orderInfo->account, "C002");
    EXPECT_EQ(foreign->rootGroup->orderInfo->aFormula, "A");
    ASSERT_EQ(foreign->rootGroup->childGroups.size(), 1u);
    EXPECT_EQ(foreign->rootGroup->childGroups[0]->orderInfo->account, "C002");
    // Even with no groups saved, loading yields a root group, so rootGroup can be followed here;
    // it simply has no children.
    auto headerOnly = LoadStrategyInfoFromFile(dir.filePath("Empty.txt"), ownAccounts());
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->rootGroup->childGroups.empty());

    // The folder was not created beforehand, and saving reports an error instead of creating it.
    EXPECT_FALSE(SaveStrategyInfoAsFile(dir.filePath("missing"), info, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(StrategyModel, FolderReadingSkipsWhatIsNotAStrategy) {
    kx2test::TempDir dir;
    dir.write("a.txt", "StrategyName:First\r\nGroupInfo:key=OAO_0,strategyType=1\r\n");
    dir.write("b.txt", "StrategyName:First\r\nGroupInfo:key=OCO_0,strategyType=2\r\n");
    dir.write("c.TXT", "StrategyName:Caps\r\n");
    dir.write("d.txt", "StrategyName:\r\n");
    dir.write("e.txt", "");
    // The header is cut off by length and not compared: thirteen characters, as many as
    // "StrategyName:", are dropped and "Other" remains as the name.
    dir.write("f.txt", "XXXXXXXXXXXXXOther\r\n");
    // A folder whose name ends like a strategy file: it must be logged as failed without stopping
    // the files around it from loading.
    QDir(dir.path()).mkdir("sub.txt");
    // Must exist before ReadFiles runs, or the lines logged while reading would be missed.
    kx2test::LogCapture log;
    const auto loaded = ReadFiles(dir.path(), ownAccounts());
    QStringList names;
    for (const auto& s : loaded)
        names << s->strategyName;
    EXPECT_EQ(names, QStringList({"First", "Other"}));
    EXPECT_EQ(loaded[0]->rootGroup->strategyType, KindOAO);  // the first of two headers stays
    bool headerLogged = false, folderLogged = false;
    for (const auto& e : log.entries()) {
        headerLogged |= e.text.contains("its strategy header not right!");
        folderLogged |= e.text.contains("sub.txt fail");
    }
    EXPECT_TRUE(headerLogged);
    EXPECT_TRUE(folderLogged);
}

TEST(StrategyModel, AnEmptyFolderIsSeededAndRecoverAsksBeforeReplacing) {
    kx2test::TempDir dir;
    const QString folder = dir.filePath("strategy"), defaults = dir.filePath("strategy/default");
    // The strategy folder itself has no .txt file yet, just the default subfolder, so the one
    // strategy loaded below must come from this backup.
    dir.write("strategy/default/OAO5.backup", "StrategyName:OAO5\r\nGroupInfo:key=OAO_0\r\n");
    const auto loaded = InitialStrategy(folder, defaults, ownAccounts());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->strategyName, "OAO5");

    // The root key now differs from the backup's (OCO_0 against OAO_0), so reading it later tells
    // which of the two files is in place.
    dir.write("strategy/OAO5.txt", "StrategyName:OAO5\r\nGroupInfo:key=OCO_0\r\n");
    dir.write("strategy/Mine.txt", "StrategyName:Mine\r\n");
    // A conflict is a backup whose .txt counterpart already exists. Mine.txt has no backup, so it
    // is not listed, and recovery leaves it alone.
    EXPECT_EQ(RecoverConflicts(defaults, folder), QStringList({"OAO5.txt"}));
    // Declining is not a failure: the call still returns true and the existing file keeps its
    // content.
    EXPECT_TRUE(RecoverFromFile(defaults, folder, [](const QString&) { return false; }));
    EXPECT_EQ(LoadStrategyInfoFromFile(dir.filePath("strategy/OAO5.txt"), ownAccounts())
                  ->rootGroup->key,
              "OCO_0");
    EXPECT_TRUE(RecoverFromFile(defaults, folder, [](const QString&) { return true; }));
    EXPECT_EQ(LoadStrategyInfoFromFile(dir.filePath("strategy/OAO5.txt"), ownAccounts())
                  ->rootGroup->key,
              "OAO_0");
    EXPECT_TRUE(QFile::exists(dir.filePath("strategy/Mine.txt")));
    // A source folder that does not exist does fail, unlike a declined replacement.
    EXPECT_FALSE(RecoverFromFile(dir.filePath("none"), folder, nullptr));
}

// Separators, a drive colon and a pipe are refused on whatever platform the test runs. "HSI.oco"
// shows that a dot inside a name is fine, although ".." is not.
TEST(StrategyModel, NamesMustBeBareFileNames) {
    for (const char* bad : {"", "..", "a/b", "..\\x", "c:x", "a|b"})
        EXPECT_FALSE(IsBareName(bad)) << bad;
    EXPECT_TRUE(IsBareName("OAO5"));
    EXPECT_TRUE(IsBareName("HSI.oco"));
}

TEST(StrategyModel, FilesKeepWhatTheyLoadOrAreRefused) {
    kx2test::TempDir dir;
    kx2test::LogCapture log;
    // A Big5 group key comes back byte for byte; bytes Big5 does not define refuse the file.
    const QByteArray big5 = "StrategyName:S\r\nGroupInfo:key=\xa4\xa4_0,strategyType=1\r\n";
    dir.write("S.txt", big5);
    auto kept = LoadStrategyInfoFromFile(dir.filePath("S.txt"), ownAccounts());
    ASSERT_TRUE(kept);
    QString error;
    // The strategy is named S, so this overwrites the file it was loaded from, and the bytes read
    // next are the writer's own.
    ASSERT_TRUE(SaveStrategyInfoAsFile(dir.path(), *kept, error)) << error.toStdString();
    QFile saved(dir.filePath("S.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compared as raw bytes, since decoding first could hide a changed encoding.
    EXPECT_TRUE(saved.readAll().contains("key=\xa4\xa4_0"));
    dir.write("T.txt", "StrategyName:T\r\nGroupInfo:key=\xff\xfe_0,strategyType=1\r\n");
    EXPECT_FALSE(LoadStrategyInfoFromFile(dir.filePath("T.txt"), ownAccounts()));

    // A text the code page cannot hold is refused on saving, not written as "?".
    kept->rootGroup->key = QString::fromUtf8("\xe0\xb8\x81_0");
    EXPECT_FALSE(SaveStrategyInfoAsFile(dir.path(), *kept, error));
    EXPECT_EQ(error, "Save file failed! The strategy holds text the code page cannot hold.");

    // The model itself keeps a name from a header inside the folder.
    for (const QString& name : {dir.filePath("outside"), QStringLiteral("../outside"), QStringLiteral("a\\b")}) {
        TStrategyInfo info(name);
        EXPECT_FALSE(SaveStrategyInfoAsFile(dir.path(), info, error)) << name.toStdString();
        EXPECT_EQ(error, "Strategy name should be a file name without a folder!");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("outside.txt")));
    dir.write("U.txt", "StrategyName:../outside\r\nGroupInfo:key=OAO_0\r\n");
    // The name inside the header is checked on reading too: U.txt is a plain file name, but its
    // header points outside the folder, so nothing is loaded.
    EXPECT_FALSE(LoadStrategyInfoFromFile(dir.filePath("U.txt"), ownAccounts()));
}
