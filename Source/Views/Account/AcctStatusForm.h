#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

class TKx2AcctStatusFrm;

// The stand-alone window of the account status frame. It keeps its place, size and panel
// heights for the next window of the run, and saves and restores them with the desktop.
class TAcctStatusFrm : public QWidget {
    Q_OBJECT
public:
    explicit TAcctStatusFrm(QWidget* owner = nullptr);
    ~TAcctStatusFrm() override;

    virtual QByteArray GetLayoutData();
    virtual void SetLayoutData(const QByteArray& data);
    void UpdateCaption(const QString& caption);

    TKx2AcctStatusFrm* HostedFrame = nullptr;

    // What the order dialog controller does with the window: show an account in it (an
    // empty account: the selected one), bring it back from a desktop layout, or close it.
    static TAcctStatusFrm* DisplayAccountStatus(const QString& account);
    static TAcctStatusFrm* DisplayAccountStatusFromLayout(const QByteArray& layout);
    static void HideAccountStatus();
    // The window open now, nullptr when none (the desktop saves it under "Account Status").
    static TAcctStatusFrm* Current();
    // Forgets the remembered place and heights (tests).
    static void ResetRemembered();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    static TAcctStatusFrm* makeWindow(bool& created);
    bool m_destroying = false;
};
