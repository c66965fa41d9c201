// The account feed of the dealing desk: account, currency, cut-loss, on-line and bank-balance
// items of the server, each line an item ("a" account, "c" currency, "l" cut-loss, "o" on
// line, "b" bank balance, then the attribute pairs), on a model holding two accounts.
#include "FuzzSupport.h"
#include "AttrObject.h"
#include "dbAccountModel.h"

#include <utility>

namespace {

class FuzzAccountModel : public TDBAccountModel {
public:
    FuzzAccountModel() {
        for (const char* id : {"A1", "A2"}) {
            auto account = std::make_unique<TAccount>();
            account->AccountID = QString::fromLatin1(id);
            account->UserID = QStringLiteral("U1");
            AddAccount(std::move(account));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    FuzzAccountModel model;
    using Handler = void (TDBAccountModel::*)(const TAttrObject*);
    static const std::pair<char, Handler> handlers[] = {
        {'a', &TDBAccountModel::AccountUpdate},
        {'c', &TDBAccountModel::AccountCurrencyUpdate},
        {'l', &TDBAccountModel::AccountCutLossInfoUpdate},
        {'o', &TDBAccountModel::AccountOnLineStatusUpdate},
        {'b', &TDBAccountModel::BankBalanceUpdate},
    };
    TAttrObject item;
    for (const QByteArray& raw : fuzz::lines(data, size, 64)) {
        if (raw.isEmpty())
            continue;
        item.clear();
        item.processCommand("image|ACCT_A1|" + raw.mid(1));
        item.key = QStringLiteral("ACCT_A1");
        for (const auto& [kind, handler] : handlers)
            if (kind == raw.at(0))
                (model.*handler)(&item);
    }
    return 0;
}
