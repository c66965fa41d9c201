#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TsubListData;
class TsubMgr;

inline const QString CID_SPANFILEUPDATE = QStringLiteral("CID_SPANFILEUPDATE");

// One loaded SPAN risk-parameter file as the servers list it.
struct TSpanData {
    QString FileName;    // 0, trimmed: the key
    QString Exchange;    // 25
    QString SpanDate;    // 501
    QString UpdateTime;  // 33
};

// The "SPANFILE" list of the loaded risk-parameter files, one row per file in the order they
// first arrived, kept for the life of the program and announced on CID_SPANFILEUPDATE. The
// list comes from the order-server client in AE-Mode and from the user's ORDDDS server in
// DB-Mode; i-Mode has none. Subscribed while at least one user (a SPAN view) holds it.
class TSpanFileProcessor {
public:
    // source: the subscription of the list, or null when there is none (i-Mode, no server).
    explicit TSpanFileProcessor(std::function<TsubListData*()> source);
    ~TSpanFileProcessor();
    TSpanFileProcessor(const TSpanFileProcessor&) = delete;
    TSpanFileProcessor& operator=(const TSpanFileProcessor&) = delete;

    // Made on first use with the source of the connection mode.
    static TSpanFileProcessor* GetInstance();
    // Tests install their own (not owned); nullptr goes back to the program's.
    static void SetInstance(TSpanFileProcessor* processor);

    void AddUser();
    void ReleaseUser();
    int UserCount() const { return m_users; }
    bool Listening() const { return m_listening; }
    bool Subscribed() const { return m_list != nullptr; }

    [[nodiscard]] TNotifyHandle RegisterListener(TObjectRef owner, std::function<void(TSpanData*)> callback);
    void RemoveListener(TObjectRef owner);

    int RowCount() const { return int(m_rows.size()); }
    TSpanData* Row(int index) const { return m_rows[size_t(index)].get(); }
    TSpanData* Find(const QString& fileName) const { return m_byName.value(fileName); }

    // One row item of the list (a TsubItem).
    void ProcessRow(void* row);

private:
    void Subscribe();

    std::function<TsubListData*()> m_source;
    TsubListData* m_list = nullptr;
    std::vector<std::unique_ptr<TSpanData>> m_rows;
    QHash<QString, TSpanData*> m_byName;
    TChangeNotifier m_notifier;
    int m_users = 0;
    bool m_listening = false;
};
