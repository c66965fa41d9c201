#pragma once

#include "ChangeNotifier.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class TsubListData;
class TZUBMessage;

// One market the global ticket may route to, with the flag words a new order for it starts
// from.
struct TMktOption {
    QString Exchange;       // 20
    QString MarketName;     // 800
    QString SymbolSuffix;   // 803
    QString ExtraText;      // 801
    QString DefaultMarket;  // 802, "1" marks the default
    quint32 Flags40 = 0, Flags489 = 0, Flags490 = 0, Flags491 = 0, Flags492 = 0;
    int ShortSell = 0;  // 101

    void Assign(const TMktOption& source) { *this = source; }
    bool IsDefault() const { return DefaultMarket.trimmed() == QLatin1String("1"); }
};

// The markets of the server's AVAILABLE_MARKETS list, one option per exchange in order of
// first arrival. Listeners of CID_MKTOPTIONLIST get every new or changed option; an option
// once added stays the same object for the life of the program.
class TMktOptionList : public TChangeNotifier {
public:
    static TMktOptionList* GetInstance();
    // Tests start from an empty list.
    static void ResetInstance();

    TMktOptionList() = default;
    ~TMktOptionList() override;

    // Subscribes to the list (i- and AE-Mode through the order server, DB-Mode through the
    // user's ORDDDS manager) and takes the rows already there.
    void LoadAvailableMarkets();
    // Takes a given list (the mode's source found) and its rows.
    void AttachListData(TsubListData* list);

    TMktOption* FindByExchange(const QString& exchange) const;
    TMktOption* FindByName(const QString& name) const;
    int Count() const { return int(m_options.size()); }
    TMktOption* At(int index) const { return m_options.at(size_t(index)).get(); }

    [[nodiscard]] TNotifyHandle AddOptionListener(TChangeNotifyEvent callback, TObjectRef key) {
        return ListenChannel(Channel(), std::move(callback), key);
    }
    void RemoveOptionListener(TObjectRef key) { RemoveChannelizedCallback(Channel(), key); }
    void NotifyOption(TMktOption* option) { FireChannelizedEvent(Channel(), option); }
    static QString Channel() { return QStringLiteral("CID_MKTOPTIONLIST"); }

    bool ApplyMarketMessage(const TZUBMessage& message);
    void OnListData(void* item);

    TsubListData* ListData = nullptr;

private:
    std::vector<std::unique_ptr<TMktOption>> m_options;
    // The name index keeps the name an option first came with.
    std::vector<std::pair<QString, TMktOption*>> m_byName;
};
