#pragma once

#include "Account.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;
namespace rt {
class TStringGrid;
}

// The account explorer: the accounts of the login user, of one of its member users or of
// all, searched or filtered by the sort column, sorted by any column and ticked into the
// process-wide hot list. The menu instance adds the account shortcut editor; the account
// picker, the custom account group editor and the hot list view host their own instances
// and override the virtual operations below (keep their order).
class TKx2AccountListViewFrm;
// The ids of the rows selected in an explorer, as comma text.
QString GetSelectedAcctList(TKx2AccountListViewFrm* view);

class TKx2AccountListViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AccountListViewFrm(QWidget* owner = nullptr);
    ~TKx2AccountListViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Account List"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 730, 330); }
    QString GetRequireEntitlement() const override { return {}; }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void UnloadFrame() override;

    // Own operations that the derived explorers override; they call the base versions.
    virtual void HotListOnChanged(TObjectRef sender);
    virtual void FillDataList();
    virtual void BatchLoadEnd(TObjectRef sender);
    virtual void HandleGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    virtual void HandleGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    virtual void HandleGridDbClick();
    virtual void HandleHotListClick(int col, int row, bool confirm);
    virtual void RefreshAllRecord();
    virtual void SortAccountList();
    virtual void InitialUI();
    virtual void initializeFrame(bool restore);
    virtual void RegisterCallback();
    virtual void ClearGridContent(bool clearAll);
    virtual void RefreshRecord(int index);

    void comboUserSelectChange();
    void RefreshData();
    void LoadAccountData(bool force);
    void updateColor();
    void updateFont();
    void SetIsMultiSelected(bool value);
    void SetShortCutVisible(bool show);
    void UpdateSelection(int row, bool clearSearchModified, bool mark);
    // The status line naming the selected account, in the desk's language of the moment.
    void ShowSelectedStatus();
    // The one explorer outlives a language switch (the desk shows it again, as it was): the
    // line written at the last selection is written again in the new language.
    void LanguageChanged() override { ShowSelectedStatus(); }
    void ClearGrid();
    void LoadHotListAccounts();
    void SaveHotListAccounts();
    void FilterRecords();
    void FilterModeChanged();
    void NewAccountLoaded(TObjectRef account);
    void AccountQueryEnd(TObjectRef account);
    void UpdateAcctEncoding(TObjectRef account);

    // Shortcut editor and name decoding.
    void edtAcctShortcutChange();
    void setBtnShortcutRemoveEnable();
    void btnShortCutUpdateClick();
    void btnShortcutRemoveClick();
    void DecodeAsSimplifiedChineseClick();
    void DecodeAsTraditionalChineseClick();

    // The value an account shows in a column of this field.
    QString CellValue(TAccount* account, TAccountStringField field) const;
    static QString GetClientID(const TAccount* account);
    static bool IsInHotList(const QString& accountId);
    // Adds (or removes) an id of the process-wide hot list.
    static void AmendHotList(const QString& accountId, bool add);
    static QStringList HotList();
    // Puts these ids in place of the hot list, in this order (a sort, or the ids the account
    // model kept).
    static void ReplaceHotList(const QStringList& ids);
    // The hot list in another order: `ids` is the list itself reordered (each listed id
    // once), as a sort gives it, so the set of listed ids stays as it is. Anything else goes
    // through ReplaceHotList.
    static void ReorderHotList(const QStringList& ids);
    // The login user's hot list file in the user folder (made when missing); empty without
    // a user folder.
    static QString HotListFilePath(const QString& login);
    // Empties the process-wide state (tests).
    static void ResetUnitState();

    QString SelectedAccount() const { return FSelectedAccountID; }

    QWidget* panelUserSelect = nullptr;
    QLabel* lblUserId = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* SelectedAccountID = nullptr;
    QLabel* SelectedAccountName = nullptr;
    QComboBox* comboUserSelect = nullptr;
    QLineEdit* edtAccountEntry = nullptr;
    rt::TStringGrid* gridAccountList = nullptr;
    QWidget* panelShortcutEdit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtAcctShortcut = nullptr;
    QPushButton* btnShortCutUpdate = nullptr;
    QPushButton* btnShortcutRemove = nullptr;
    QStatusBar* statAccountList = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* DecodeAsSimplifiedChinese = nullptr;
    QAction* DecodeAsTraditionalChinese = nullptr;

    // Called with true while accounts arrive in a background batch and false when it ends.
    std::function<void(QObject* owner, bool loading)> OnLoading;
    std::function<void(QObject* sender, bool loading)> OnLoadingChange;

    // The account of a shown row (rows from 1), nullptr outside the list.
    TAccount* ShownAccount(int row) const {
        return row >= 1 && row <= FShownAccounts.size() ? FShownAccounts.at(row - 1) : nullptr;
    }
    int ShownCount() const { return int(FShownAccounts.size()); }

protected:
    friend QString GetSelectedAcctList(TKx2AccountListViewFrm* view);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool matchesFilter(TAccount* account, const QString& upperText) const;
    QString SearchValue(TAccount* account) const;
    void JumpSearch();
    void closeHost(bool accepted);
    void setLoading(bool loading);
    QString loginUser() const;
    // Widens the columns to their captions and to the texts of these accounts, so no caption
    // or field is cut; a column is never narrowed. Run when accounts arrive or change, not on
    // a filter or sort, which only show some of the accounts already measured.
    void widenColumns(const QList<TAccount*>& accounts);

    QList<TAccount*> FAllAccounts;
    QList<TAccount*> FShownAccounts;
    std::vector<TAccountStringField> FColumnFields;
    TAccountStringField FSortField = afDisplayAcctName;
    bool FSortDescending = false;
    QString FSelectedAccountID;
    QString FSelectedAccountName;
    int FClickedRow = -1;
    int FClickedCol = -1;
    bool FShowShortcutEditor = false;
    bool FUpdatingSelection = false;
    QStringList FMoreClientInfo;
    bool FSupportMultiLang = false;
    bool FFilterMode = false;
    bool FLastFilterMode = false;
    QString FHotListFile;
    int FLastUserIndex = -1;
    bool FLoading = false;
    bool FQuxVariant = false;
    bool FDestroying = false;
    std::vector<TNotifyHandle> FHandles;
};

