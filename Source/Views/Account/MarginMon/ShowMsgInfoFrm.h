#pragma once

#include "FrameKx2Base.h"

class QPlainTextEdit;
class TBroadcastMsgObj;

// "Send Out Message": the risk notifications sent to one account, one line each with its
// send time. Only the margin monitor opens it, modally.
class TshowMsgInfoFrm : public TFrameKx2Base {
public:
    explicit TshowMsgInfoFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Send Out Message"); }
    int GetFrameCategory() const override { return 0; }
    QString GetTitleCaption() const override { return QStringLiteral("Send Out Message"); }
    bool GetIsSingleInstance() const override { return true; }
    bool GetIsDialog() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 460, 317); }
    bool GetIsMenuOffered() const override { return false; }

    void ApplyMsgColors();
    void LoadHistory(const QString& accountId);
    void AddHistoryLine(const TBroadcastMsgObj& message);
    QString Text() const;

    QPlainTextEdit* mmoMsgInfo = nullptr;
};
