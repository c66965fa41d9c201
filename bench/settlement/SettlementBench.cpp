// The settlement import of 10,000 CSV lines (every line judged, its command handed to the
// order action service, which writes it to a stand-in link), against the floor of reading,
// splitting and checking the same lines without building or sending anything; and the
// message listener with 5,000 messages: one status change against the full reload.

#include "Account.h"
#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "Kx2MessageListenerViewFrm.h"
#include "Kx2SettlementImport.h"
#include "MsgListenerModel.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "UserProfile.h"
#include "dbAccountModel.h"
#include "subItem.h"
#include "../BenchWidgets.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times two views over data prepared once per fixture. ImportFixture writes one CSV file, puts its
// own accounts and order action service behind the singletons and clones the import view; the
// split floor, the check-only run and the full import read that same file, so their figures can be
// set against each other. ListenerFixture fills the message model, and its two benchmarks either
// refill the grid or push one altered item through the model. Both fixtures drop their view before
// they take down the singletons it was created under. BenchAccounts makes AddAccount callable from
// the fixture.
class BenchAccounts : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
};

struct ImportFixture {
    ordertest::OrderEnvironment env{0};
    QTemporaryDir dir;
    QString path;
    BenchAccounts accounts;
    TOrderActionControl service;
    std::unique_ptr<TKx2SettlementImport> view;
    int sent = 0;
    ImportFixture() {
        env.session->grant({"SIMAKER", "CD", "CW", "SD", "SW"});
        for (int i = 0; i < 100; ++i) {
            auto account = std::make_unique<TAccount>();
            account->AccountID = QStringLiteral("A%1").arg(i);
            accounts.AddAccount(std::move(account));
        }
        TAccountModel::SetInstance(&accounts);
        TCurrencyProcessor::GetInstance().AddCurrencies({"HKD", "USD"});
        // Every command is answered with true and only counted. The lambda keeps this, so the
        // fixture must stay at the address where it was built.
        service.OnSend = [this](const QByteArray&, const QString&, int, int) {
            ++sent;
            return true;
        };
        TOrderActionControl::SetInstance(&service);
        path = dir.filePath("import.csv");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("Account Code,Market,Currency/Symbol,Action Code,Amount,Remarks,Currency\r\n");
        // Four line shapes take turns over 100 accounts. As 100 is a multiple of 4, an account
        // meets just one shape: i = 5 and i = 105 both write A5,CASH,,W,250.5,,USD.
        for (int i = 0; i < 10000; ++i) {
            const QByteArray account = "A" + QByteArray::number(i % 100);
            switch (i % 4) {
            case 0: f.write(account + ",CASH,,D," + QByteArray::number(1000 + i) + ",Top-up\r\n"); break;
            case 1: f.write(account + ",CASH,,W,250.5,,USD\r\n"); break;
            case 2: f.write(account + ",SEHK," + QByteArray::number(i % 3000) + ",D,2000,Transfer in\r\n"); break;
            default: f.write(account + ",SECUR,700,W,100,\r\n"); break;
            }
        }
        f.close();
        // Clone is called on a temporary that is gone at the end of this statement; the copy it
        // returns is the one kept and owned here.
        view.reset(static_cast<TKx2SettlementImport*>(TKx2SettlementImport().Clone()));
    }
    // The body runs before any member is destroyed, so the view goes while accounts and service
    // still exist, and both instance pointers are cleared before the objects they point to are
    // gone.
    ~ImportFixture() {
        view.reset();
        TOrderActionControl::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }
};

// The same lines read, split at their commas, trimmed and their fields checked, as the
// least an import must do with each.
void BM_Floor_SplitAndCheck(benchmark::State& state) {
    ImportFixture& f = kx2bench::WidgetFixture<ImportFixture>();
    for (auto _ : state) {
        QFile in(f.path);
        in.open(QIODevice::ReadOnly);
        // Drops the column header, which would otherwise be judged as a line.
        in.readLine();
        int good = 0;
        while (!in.atEnd()) {
            // Empty parts are kept, so the amount stays at index 4 when the third column is blank:
            // A1,CASH,,W,250.5,,USD gives seven fields with 250.5 at index 4. The line end is
            // trimmed off first.
            const QStringList fields = QString::fromLatin1(in.readLine()).trimmed().split(u',');
            QStringList trimmed;
            for (const QString& field : fields)
                trimmed << field.trimmed();
            bool ok = false;
            // value() returns an empty string when the line is too short, and that leaves ok false
            // instead of reading past the list.
            trimmed.value(4).toDouble(&ok);
            good += ok && f.accounts.GetAccount(trimmed.value(0)) && trimmed.size() >= 6 ? 1 : 0;
        }
        benchmark::DoNotOptimize(good);
    }
}
BENCHMARK(BM_Floor_SplitAndCheck)->Unit(benchmark::kMillisecond);

// The import's own share: every line judged and its command built, nothing handed on.
void BM_Import_CheckAndBuildOnly(benchmark::State& state) {
    ImportFixture& f = kx2bench::WidgetFixture<ImportFixture>();
    // Taken once outside the timed loop, so the figure holds the judging of lines and not the
    // gathering of settings.
    const TSettlementImportSettings settings = f.view->Settings();
    for (auto _ : state) {
        QFile in(f.path);
        in.open(QIODevice::ReadOnly);
        in.readLine();
        int good = 0;
        // A line counts as good when its Code is negative; zero and above are left out of the
        // count.
        while (!in.atEnd())
            good += CheckSettlementImportLine(QString::fromLatin1(in.readLine()).trimmed(), settings).Code < 0;
        benchmark::DoNotOptimize(good);
    }
}
BENCHMARK(BM_Import_CheckAndBuildOnly)->Unit(benchmark::kMillisecond);

void BM_Import_10000Lines(benchmark::State& state) {
    ImportFixture& f = kx2bench::WidgetFixture<ImportFixture>();
    for (auto _ : state) {
        f.view->ImportPath(f.path);
        // Clears away the error file so that the next pass starts without one. The removal lies
        // inside the timed loop and is part of the figure.
        QFile::remove(f.view->ErrorFilePath());
    }
    // The fixture never resets sent, so this is a running total over all passes and not the number
    // of commands per import.
    state.counters["sent"] = f.sent;
}
BENCHMARK(BM_Import_10000Lines)->Unit(benchmark::kMillisecond);

struct ListenerFixture {
    ordertest::OrderEnvironment env{1};
    std::unique_ptr<TKx2MessageListenerViewFrm> view;
    TsubItem item;
    int status = 0;
    ListenerFixture() {
        env.session->grant({"OEMsgListener", "CD", "CW", "SD", "SW"});
        TUserProfile::setInstance(std::make_unique<TUserProfile>(QStringLiteral("U1"), QString()));
        TMsgListenerModel::ResetInstance();
        view.reset(static_cast<TKx2MessageListenerViewFrm*>(TKx2MessageListenerViewFrm().Clone()));
        // One time stamp is made for all messages and for the changed item, so they agree even if
        // the clock moves on during the loading.
        const QString today = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const char* const kinds[] = {"CD", "CW", "SD", "SW"};
        TMsgListenerModel& model = TMsgListenerModel::GetInstance();
        // The first arg call fills both %1 places and the second fills %2 and both %3 places: i =
        // 2499 gives image|2500/5000 and SI2500, the number the item below carries.
        for (int i = 0; i < 5000; ++i)
            model.OnInternalMessageInfo(
                nullptr, QStringLiteral("image|%1/5000|457|GetInternalMessageInfo|160|SI%1|161|U1|158|%2|5|0|501|%3|"
                                        "162|Acknowledged by BO1 on %3|200|Amount: 1000|")
                             .arg(i + 1)
                             .arg(QLatin1String(kinds[i % 4]), today)
                             .toLatin1());
        // These fields stay fixed for the whole run; the status in field 5 is the one the
        // benchmark sets before each call.
        item.state = 1;
        item.setValue(160, QStringLiteral("SI2500"));
        item.setValue(161, QStringLiteral("U1"));
        item.setValue(158, QStringLiteral("CW"));
        item.setValue(501, today);
        item.setValue(200, QStringLiteral("Amount: 1000"));
    }
    ~ListenerFixture() {
        view.reset();
        TMsgListenerModel::ResetInstance();
        TUserProfile::setInstance(nullptr);
    }
};

void BM_Listener_FullReload(benchmark::State& state) {
    ListenerFixture& f = kx2bench::WidgetFixture<ListenerFixture>();
    for (auto _ : state)
        f.view->FillGrid();
    // Reports the number of messages loaded by the fixture, provided the view has a grid.
    state.counters["rows"] = f.view->grid ? 5000 : 0;
}
BENCHMARK(BM_Listener_FullReload)->Unit(benchmark::kMillisecond);

void BM_Listener_OneStatusChange(benchmark::State& state) {
    ListenerFixture& f = kx2bench::WidgetFixture<ListenerFixture>();
    for (auto _ : state) {
        // Goes 0, 1, 2, 1, 2 and so on, so each call brings a status different from the one
        // before. It is kept in the fixture so that the alternation carries on when the benchmark
        // function is entered again.
        f.status = f.status == 1 ? 2 : 1;
        f.item.setValue(5, QString::number(f.status));
        TMsgListenerModel::GetInstance().OnInternalMsgItem(&f.item);
    }
}
// The unit here is microseconds and that of the full reload milliseconds, so allow for the factor
// of 1,000 when setting them side by side.
BENCHMARK(BM_Listener_OneStatusChange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
