#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "Kx2AccountListViewFrm.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QFrame;
class QSplitter;
class QStackedWidget;
namespace rt {
class TOwnerDrawTabBar;
}
namespace Fennick {
class TeButton;
}

// The accounts of one custom group: the explorer's grid without its user choice, search,
// shortcut editor and status bar, showing only the accounts put into the group, in their order.
class TKx2CustomAcctGroupFrm : public TKx2AccountListViewFrm {
    Q_OBJECT
public:
    explicit TKx2CustomAcctGroupFrm(QWidget* owner = nullptr);
    // False when the account is shown already.
    bool AddAccount(const QString& accountId);
    void RemoveAccount(const QString& accountId);
    void ClearAccounts();
    // The shown account ids, in the grid's order.
    QStringList Accounts() const;
    QStringList SelectedIds() const;
    // A double click picks nothing here: the editor is no account picker.
    void HandleGridDbClick() override {}
    void HotListOnChanged(TObjectRef) override {}

private:
    void redraw();
};

// Tabs of named pages with a last "+ New" tab that adds one; the tab menu renames and
// deletes them. Names are unique without regard to case.
class TCustomPageCtrlFrm : public QWidget {
    Q_OBJECT
public:
    explicit TCustomPageCtrlFrm(QWidget* owner = nullptr);

    void InitPageControl();
    // The tab index of the new page, which becomes the active one.
    int AddPage(int index, const QString& name);
    void RemovePage(int index);
    QString MakeUniqueName(const QString& name) const;
    void UpdateUsedNames(const QString& name, bool remove);
    // The used names become those of the account model's groups.
    void RefreshUsedNames();
    int PageCount() const { return int(m_pages.size()); }
    QWidget* Page(int index) const;
    QString PageName(int index) const;
    void SetPageName(int index, const QString& name);
    int ActiveIndex() const;
    void SetActiveIndex(int index);

    void actNewTabExecute();
    void actRenameExecute();
    void actDeleteTabExecute();
    void actDeleteOtherTabsExecute();

    QString FDefaultName = QStringLiteral("New Group");
    std::function<void(int index, QWidget* page)> OnPageAdded;
    std::function<void(int index, QWidget* page)> OnPageRemoved;
    std::function<void(const QString& oldName, const QString& newName)> OnPageRenamed;
    rt::TOwnerDrawTabBar* TabBar = nullptr;

private:
    void tabChanged(int index);
    QStackedWidget* m_stack = nullptr;
    std::vector<QWidget*> m_pages;
    QStringList FUsedNames;
    int m_counter = 0;
    bool m_adding = false;
};

// The editor of the user's custom account groups: all accounts above, one tab per group
// below; the groups change in the account model at once and reach the file on Save.
class TCustomAcctGrpView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TCustomAcctGrpView(QWidget* owner = nullptr);
    ~TCustomAcctGrpView() override;

    QString GetFrameName() const override { return QStringLiteral("Custom Account Group"); }
    QString GetTitleCaption() const override { return QStringLiteral("Custom Account Group"); }
    QRect GetDefaultSize() const override { return {0, 0, 800, 600}; }
    bool GetIsDialog() const override { return true; }

    void Init();
    // The user's group file in the user folder.
    static QString GroupFileName();
    // The file as group=accounts pairs in comma text; false when it cannot be read.
    static bool ReadGroupsFile(const QString& file, QString& text);
    // Written whole or not at all: a failed write keeps the file as it was.
    static bool WriteGroupsFile(const QString& text, const QString& file);
    bool BuildGroupsText(QString& text);
    void ApplyGroupsText(const QString& text);
    void LoadDefaultFile();
    TKx2CustomAcctGroupFrm* GetGroupFrame(int index) const;
    void AddAccountToFrame(const QString& accountId, TKx2CustomAcctGroupFrm* frame);
    bool Saved() const { return FSaved; }

    void btnAddClick();
    void btnRemoveClick();
    void btnClearAcctGroupClick();
    void btnLoadFromFileClick();
    void btnSaveClick();
    void btnSaveAsClick();
    void btnCancelClick();
    void OnColorUpdate();
    void OnFontUpdate();

    TKx2AccountListViewFrm* FAccountList = nullptr;
    TCustomPageCtrlFrm* FPageFrame = nullptr;
    Fennick::TeButton *btnAdd = nullptr, *btnRemove = nullptr, *btnClearAcctGroup = nullptr,
                      *btnLoadFromFile = nullptr, *btnSave = nullptr, *btnSaveAs = nullptr, *btnCancel = nullptr;
    std::function<void(QObject* sender)> OnSaved;
    QSplitter* splAcctGrpInfo = nullptr;
    QFrame* pnlEditBtnSplitterLine = nullptr;

private:
    void CreateGroupFrame(int index, QWidget* page);
    void DropGroupPage(int index, QWidget* page);
    // Writes the groups text to the file and tells the user how it went.
    bool saveTo(const QString& text, const QString& file);
    QStringList selectedAllAccounts() const;
    bool FSaved = true;
    std::vector<TNotifyHandle> m_handles;
};

// The "Account Group" window: one per process, made by the first view that needs the
// groups (which loads the user's file into the account model) and shown modally.
class TKx2AcctGroupList : public QDialog {
    Q_OBJECT
public:
    static TKx2AcctGroupList* GetInstance();
    static bool HasInstance();
    static void ResetInstance();
    TCustomAcctGrpView* View() const { return m_view; }

private:
    TKx2AcctGroupList();
    TCustomAcctGrpView* m_view = nullptr;
};
