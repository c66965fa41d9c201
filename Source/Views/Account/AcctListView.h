#pragma once

#include <QDialog>

class TKx2AccountListViewFrm;

// The one "Account Explorer" picker of the program, hosting the account explorer frame.
class TAccountListView : public QDialog {
    Q_OBJECT
public:
    // Created on first use; each call readies it for a new pick.
    static TAccountListView& GetInstance();
    static bool HasInstance();
    // The picker when it was made, without readying it (nullptr before its first use).
    static TAccountListView* Existing();
    // Frees the picker (tests, and the end of the program).
    static void ResetInstance();

    QString GetAccountSelected() const;
    void RefreshData();
    void UnloadFrame();
    void ResetCaption(QObject* owner, bool loading);
    TKx2AccountListViewFrm* Frame() const { return m_frame; }

private:
    TAccountListView();
    TKx2AccountListViewFrm* m_frame = nullptr;
};
