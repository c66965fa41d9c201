#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TexchOrder;
class TzubOrder;
class TzubTrade;

// What the order server sent that the order list could not take as it stood: a fill past the
// order's quantity, an image older than the state the order already holds, a trade number
// sent again with other figures. The list keeps the exchange's most advanced state; the
// trader is told each case once (order, symbol, what came), in one notice for the cases of
// a round of lines, and the log keeps every one. The notice is the desk's to show, without
// stopping the trader: until the desk binds it, the lines wait (the day's records come
// while the login loads them).
class TOrderReconcile {
public:
    static TOrderReconcile& GetInstance();
    static void ResetInstance();

    // An image of a record already held: where it would take the record back from a final
    // state (filled, cancelled) while its time (33) is not later than the held one's, or
    // back from filled while the record's trades fill it, the held state stays. True when
    // the image's state was set aside.
    bool keepAdvancedState(const TexchOrder& held, TexchOrder& incoming, const QString& symbol);
    // The order's fills past its quantity: told, and a working order shows filled.
    void checkFilled(TzubOrder& order);
    // A trade number held already, sent again with another quantity, price, side or
    // exchange order.
    void checkRepeatedTrade(const TzubTrade& held, const TzubTrade& incoming,
                            const TzubOrder* order);

    // Where the lines of a round go; bound, it takes the lines that waited for it too.
    void SetOnNotice(std::function<void(const QStringList& lines)> notice);

    // The lines told so far (tests read them).
    QStringList told() const { return m_told; }

private:
    void tell(const QString& key, const QString& orderNo, const QString& symbol,
              const QString& what);
    void showPending();
    void queuePending();

    QSet<QString> m_keys;
    QStringList m_told;
    QStringList m_pending;
    bool m_queued = false;
    std::function<void(const QStringList& lines)> m_onNotice;
};
