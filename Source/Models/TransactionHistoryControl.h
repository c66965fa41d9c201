#pragma once

#include "ChangeNotifier.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TAttrObject;
class zubServiceClient;

// One trade or voucher of an account as the back office reports it.
struct TTransHistoryRecord {
    QString Account, TransDate, SettleDate, Action, Exchange, Currency, Symbol, Description, Sequence;
    double Quantity = 0, Price = 0, Principal = 0, Charge1 = 0, Charge2 = 0, CreditDebit = 0;
    double Charges() const { return Charge1 + Charge2; }
};

// The client of the back-office server (BOAPI) for an account's transaction history: sends
// the query lines and turns every reply line into a record on "CID_TransHistoryData"; the
// last record of a reply, or an error line, is also told on "CID_TransHistoryLastData" (with
// no record for an error). One per program.
class TransactionHistoryControl : public TChangeNotifier {
public:
    static constexpr const char* DataChannel = "CID_TransHistoryData";
    static constexpr const char* LastDataChannel = "CID_TransHistoryLastData";
    // The link to the back office was lost: no reply still awaited will come.
    static constexpr const char* LinkLostChannel = "CID_TransHistoryLinkLost";

    // Takes over the client's line handler; the client is not owned.
    explicit TransactionHistoryControl(zubServiceClient* client);
    ~TransactionHistoryControl() override;

    // The program's model; nullptr until the main window installs it with the BOAPI link.
    static TransactionHistoryControl* GetInstance();
    static void Install(std::unique_ptr<TransactionHistoryControl> model);

    // Sends the line when the link is up (true); otherwise asks it to connect (false).
    bool SendRequest(const QString& text);
    // A request line: "<command>|10|<account>|1|<from>|2|<to>|74|<user>|", built by the field
    // builder, so that no value can add a field; empty when a value holds "|", CR or LF.
    static QString RequestLine(const QString& command, const QString& account, const QString& from,
                               const QString& to, const QString& user);
    void ClearBuffer() {}
    void OnReply(const QByteArray& line);
    [[nodiscard]] TNotifyHandle RegisterDataListener(TObjectRef key, TChangeNotifyEvent listener);
    [[nodiscard]] TNotifyHandle RegisterLastDataListener(TObjectRef key, TChangeNotifyEvent listener);
    [[nodiscard]] TNotifyHandle RegisterLinkLostListener(TObjectRef key, TChangeNotifyEvent listener);
    // The client's link went down (or back up); its previous connect handler is told first.
    void LinkChanged(bool up);

    static QString ActionText(const QString& command, int side);
    bool LastRecord() const { return m_last; }

private:
    void handle(const QByteArray& line);

    zubServiceClient* m_client = nullptr;
    std::function<void(QObject*, bool)> m_previousConnect;
    bool m_last = false;
    std::unique_ptr<TAttrObject> m_attrs;
};
