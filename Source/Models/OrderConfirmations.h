#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class TzubOrder;

namespace rt {
class ClockTimer;
}

// New orders written to an order link and not yet seen in the order records. A lost link
// leaves the ones still unseen in doubt: written, but perhaps never read by the server. Once
// the link is back and the records have had time to come in, each whose reference (the
// ORDERREF extra attribute, else the user reference 74) is still absent is reported as not
// confirmed, so the user checks the book instead of the program sending it again: no order
// command is ever resent.
class TOrderConfirmations {
public:
    static TOrderConfirmations& GetInstance();
    // Frees the instance (tests).
    static void ResetInstance();

    TOrderConfirmations();
    ~TOrderConfirmations();

    // An order command as written to a link ("ORD|" left off); only adds are kept.
    void noteSent(const void* link, const QString& command);
    // A command taken back before it was written: it is reported on its own.
    void forget(const void* link, const QString& command);
    void linkLost(const void* link);
    void linkBack(const void* link);

    // An order command (add, change or cancel) written to a link and not yet answered: what
    // an error line naming only the command's word tells the user it was about.
    struct Awaited {
        QString word, orderNo, symbol, side;
    };
    // The oldest command of the word on the link, taken out; false when none waits. An add
    // taken so is no longer kept for the check after a reconnect: the server has answered it.
    bool takeAwaited(const void* link, const QString& word, Awaited& awaited);
    int awaitedCount() const { return int(m_awaited.size()); }
    // The latest change or cancel of the order written and not yet answered ("change",
    // "cancel"), empty when none waits: the book marks the order meanwhile.
    QString awaitedAction(const QString& orderNo) const;
    // An order record came: the command it answers waits no more (an add by its reference,
    // a change or cancel by the order number, the oldest first).
    void answered(const TzubOrder& order);

    int trackedCount() const { return int(m_sent.size()); }
    int inDoubtCount() const;

    // The reference of an add command, empty for other commands.
    static QString referenceOf(const QString& command);
    // A new order as the user is told of it: side, quantity, symbol, price, account and
    // reference.
    static QString describe(const TzubOrder& order, const QString& ref);

    // The references of the orders on record; unset, those of the session's order list.
    std::function<QSet<QString>()> RecordedRefs;
    // How long the records get after a reconnect before the check.
    int settleMs = 3000;
    // Orders kept for the check at most; the oldest go first.
    static constexpr int MaxTracked = 1000;

private:
    struct Sent {
        const void* link = nullptr;
        QString ref;
        QString logged;
        QString named;  // the order as the user is told of it
        bool inDoubt = false;
    };
    QSet<QString> recorded() const;
    void check();

    QList<Sent> m_sent;
    struct AwaitedOn {
        const void* link = nullptr;
        QString ref;
        Awaited awaited;
    };
    QList<AwaitedOn> m_awaited;
    QSet<const void*> m_back;  // links back since they were lost, awaiting the check
    std::unique_ptr<rt::ClockTimer> m_timer;
};
