#pragma once

#include "ChangeNotifier.h"
#include "eColorManager.h"
#include "rtColor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <functional>

namespace Fennick {
class TeButton;
}

// The account field of the tickets: an upper-case edit with a "..." picker button. It takes
// an account id, a shortcut or a dot command ("." opens the picker, ".." puts back the last
// submitted account, "..." clears), offers matching ids while typing, and on leaving checks
// that the session knows the account and may trade it.
class TAccountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAccountEdit(QWidget* owner = nullptr);
    ~TAccountEdit() override;

    bool EditorEnabled = true;
    bool NeedToForceClear = true;
    bool SupportDefaultAccount = false;
    // Enter takes the entry as leaving the box does (a view whose only field this is).
    bool ExitOnEnter = false;
    std::function<void(QObject* sender)> OnBrowse;
    // The account explorer the browse button opens: puts the picked account in its
    // argument, false when the user cancelled. The explorer is a view, above the controls,
    // and installs itself here.
    static std::function<bool(QString& account)> BrowseAccount;
    // The normal exit handling, run only for an accepted entry.
    std::function<void(QObject* sender)> OnExit;

    void SaveAccountId();
    bool ValidateAccountId() const;
    bool ValidateLoadedAcctID() const;
    void DoBrowseClick();
    void HideSearhBox();
    QListWidget* SearchBox() const { return m_searchBox; }
    Fennick::TeButton* BrowseButton() const { return m_browse; }
    int AccountSearchCount() const { return m_searchCount; }
    void UpdateColor(void* data = nullptr, void* custom = nullptr);
    // The flat border drawn when entries are custom painted.
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor colour);
    // Runs the leaving rules (what losing the focus runs); true when the entry was accepted.
    bool DoExit();
    // "Account Invalid." through the program's one dialog entry.
    void complain();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void textEdited(const QString& text);
    void pickSearchItem(int row);
    void UpdateDefaultAccount();
    void UpdateAccountQueryBack(TObjectRef event);
    bool validate(bool lenient) const;

    QString m_lastAccount;
    Fennick::TeButton* m_browse = nullptr;
    QPointer<QListWidget> m_searchBox;
    bool m_accountSearch = false;
    int m_searchCount = 5;
    bool m_typed = false;
    bool m_inExit = false;
    rt::TColor m_borderColor = rt::TColor(0xFBCEB6);
    Fennick::ColorUpdateRegistration m_colourRegistration;
    TNotifyHandle m_formShownHandle, m_noAccountHandle;
};

// The user's default account, or empty.
QString DefaultAccountOfUser();
