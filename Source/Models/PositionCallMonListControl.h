#pragma once

#include "AttrObject.h"
#include "ChangeNotifier.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class zubServiceClient;

inline const QString CID_PositionCallMonData = QStringLiteral("CID_PositionCallMonData");

// One client row of a margin call server answer.
class TPositionCallMonData {
public:
    QString Account;
    QString Name;
    QString ClientTypeText;
    QString AECode;
    double Shares = 0;
    double PortfolioMarketValue = 0;
    double TDCash = 0;
    double TDBalanceMV = 0;
    double PositionRatio = 0;
    double Price = 0;
    double TotalMarginValue = 0;

    // What the client lacks to cover its portfolio: -(TD cash + market value).
    double GetDeficit() const { return -(TDCash + PortfolioMarketValue); }
};

// The client of the margin call server ("Find Client by Position"): sends the four query
// kinds, turns each answer row into a TPositionCallMonData on CID_PositionCallMonData and
// reports each user's end line and the server's status lines. One per program; it is the
// only reader of its connection's lines.
class TPositionCallMonListControl : public TChangeNotifier {
public:
    enum TQueryKind { qkSymbol = 0, qkAmount = 1, qkRatio = 2, qkRatio10 = 3 };

    // The client of the connection manager's MARGINCALL socket (none when the program has
    // no such connection).
    explicit TPositionCallMonListControl(zubServiceClient* client);
    ~TPositionCallMonListControl() override;

    static TPositionCallMonListControl* GetInstance();
    // Tests install their own (not owned); nullptr goes back to the program's.
    static void SetInstance(TPositionCallMonListControl* control);

    // The query line of a kind, or empty when the value cannot form one (a ratio query with
    // neither ratio nor cash, or a value holding "|", CR or LF, which would let typed text
    // add fields to the server's query).
    static QString BuildQuery(int kind, const QString& user, const QString& value);
    static QString BuildRatioQuery(const QString& user, const QString& value);
    static QString GetClientTypeText(const QString& code);

    // True when sent; a disconnected link is asked to reconnect and nothing is queued.
    bool SendQuery(int kind, const QString& user, const QString& value);
    bool SendQueryToUsers(int kind, const QStringList& users, const QString& value);

    void ProcessLine(const QByteArray& line);

    [[nodiscard]] TNotifyHandle RegisterDataCallback(TObjectRef owner,
                                                     std::function<void(TPositionCallMonData*)> handler);
    // Hands the record to the listeners; one that keeps it takes it (sets *taken).
    void FireData(TPositionCallMonData* record);

    zubServiceClient* Client() const { return m_client; }
    int CodePage() const { return m_codePage; }

    std::function<void(TPositionCallMonListControl* sender, const QString& line)> OnQueryEnd;
    std::function<void(TPositionCallMonListControl* sender)> OnQueryStart;
    std::function<void(TPositionCallMonListControl* sender)> OnStatus;

    // Set by a data listener that keeps the record being fired.
    bool RecordTaken = false;

private:
    zubServiceClient* m_client = nullptr;
    TAttrObject m_row;
    bool m_multiLang = false;
    int m_codePage = 950;
};
