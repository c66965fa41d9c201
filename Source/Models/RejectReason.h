#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TRejectReasonbase {
public:
    virtual ~TRejectReasonbase() = default;
};

// The ready-made texts a dealer picks when rejecting, approving or pending-approving an
// order, in Chinese and English (the n-th texts of a kind belong together). DB-Mode reads
// the table Reject_Reason, AE-Mode asks the order server, i-Mode has none.
class TRejectReason : public TRejectReasonbase {
public:
    // Made on first use.
    static TRejectReason& GetInstance();
    static void ResetInstance();

    // Empties the six lists and loads them again from the mode's source.
    void Load();
    // One reply row of the order server (the raw line and whether it is the last row).
    void OnReasonData(const QByteArray& raw, bool last);

    using TReasonCallback = std::function<void(TRejectReason* sender, const QStringList& chinese,
                                               bool last, const QStringList& english)>;
    void SetRejectReasonCallback(TReasonCallback callback) { m_reject = std::move(callback); }
    void SetApprovalReasonCallback(TReasonCallback callback) { m_approval = std::move(callback); }
    void SetPendingReasonCallback(TReasonCallback callback) { m_pending = std::move(callback); }

    QStringList RejectChinese, RejectEnglish;
    QStringList PendingChinese, PendingEnglish;
    QStringList ApprovalChinese, ApprovalEnglish;
    bool MultiLanguage = false;

private:
    void loadFromDatabase();
    void add(const QString& kind, const QString& chinese, const QString& english, bool last,
             bool notify);

    TReasonCallback m_reject, m_approval, m_pending;
};
