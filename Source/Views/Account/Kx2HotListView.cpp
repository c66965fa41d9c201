#include "Kx2HotListView.h"

#include "AccountModel.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubLog.h"

#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>
#include <utility>

namespace hotlist {

// The column codes stored in the layout and the fields they stand for.
constexpr std::pair<int, TAccountStringField> kColumnCodes[] = {
    {0, afAcctId},  {1, afDisplayAcctName}, {2, afDayPhone}, {3, afHomePhone},  {4, afMobile},
    {5, afFax},     {6, afShortCut},        {7, afClientID}, {8, afNationalID}, {9, afGender},
    {10, afStatus}, {11, afHotList}};

int codeOf(TAccountStringField field) {
    for (const auto& [code, f] : kColumnCodes)
        if (f == field)
            return code;
    return -1;
}

bool fieldOf(int code, TAccountStringField& field) {
    for (const auto& [c, f] : kColumnCodes)
        if (c == code) {
            field = f;
            return true;
        }
    return false;
}

QString clientApp(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), key);
}

bool newCategoryStyle() {
    static const bool on = TUserConfigMgr::GetInstance().GetBooleanValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return on;
}

struct RegisterHotList {
    RegisterHotList() {
        // The menu category moves with the style, read only once preferences are in.
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2HotListViewFrm); });
    }
} registerHotList;

}  // namespace hotlist

TKx2HotListViewFrm::TKx2HotListViewFrm(QWidget* owner) : TKx2AccountListViewFrm(owner) {
    setObjectName(QStringLiteral("Kx2HotListViewFrm"));
}

int TKx2HotListViewFrm::GetFrameCategory() const {
    return hotlist::newCategoryStyle() ? 9 : 7;
}

int TKx2HotListViewFrm::GetFrameMenuItemIndex() const {
    return hotlist::newCategoryStyle() ? 2 : 6;
}

bool TKx2HotListViewFrm::GetIsVisible() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 0 &&
           hotlist::clientApp(QStringLiteral("MoreClientInfo")).contains(QLatin1String("HOTLIST"));
}

TFrameKx2Base* TKx2HotListViewFrm::Clone() {
    auto* view = new TKx2HotListViewFrm;
    view->Start();
    return view;
}

void TKx2HotListViewFrm::Start() {
    for (QWidget* panel :
         std::initializer_list<QWidget*>{panelUserSelect, panelShortcutEdit, statAccountList}) {
        panel->hide();
        panel->setEnabled(false);
    }
    // A click selects (on mouse up) and a double click or Enter picks nothing; the explorer's
    // drawing stays, so the hot list column is the same check box there and here.
    gridAccountList->OnSelectCell = nullptr;
    gridAccountList->OnDblClick = nullptr;
    RegisterCallback();
    InitialUI();
    PrepareHotList();
    updateColor();
    updateFont();
}

bool TKx2HotListViewFrm::nationalIdLayout() const {
    return std::find(FColumnFields.begin(), FColumnFields.end(), afNationalID) !=
           FColumnFields.end();
}

void TKx2HotListViewFrm::PrepareHotList() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!profile)
        return;
    FHotListFile = HotListFilePath(profile->UserID);
    LoadHotListAccounts();
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        QStringList ids = HotList();
        model->LoadHotListAccounts(ids);
        if (ids != HotList())
            ReplaceHotList(ids);
    }
    ClearGridContent(true);
    SortHotList();
    FillHotListRows();
}

void TKx2HotListViewFrm::SortHotList() {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model)
        return;
    const bool national = nationalIdLayout();
    const Qt::CaseSensitivity cs =
        hotlist::clientApp(QStringLiteral("AcctListView_SortCaseSensitive"))
                .startsWith(u'N', Qt::CaseInsensitive)
            ? Qt::CaseInsensitive
            : Qt::CaseSensitive;
    const TAccountStringField field = FSortField;
    const bool flag = FSortDescending;
    auto text = [this, field](TAccount* account) {
        return field == afHotList ? CellValue(account, afHotList) : CellValue(account, field);
    };
    // Keys are read once per id; ids the model does not know sort first, equal among themselves.
    struct Keyed {
        QString id;
        TAccount* account;
        QString first, second;
    };
    std::vector<Keyed> keyed;
    for (const QString& id : HotList()) {
        TAccount* account = model->Accounts.Get(id);
        Keyed k{id, account, {}, {}};
        if (account) {
            k.first = national ? account->GetFieldValue(afAcctId) : text(account);
            if (national)
                k.second = account->GetFieldValue(afNationalID);
        }
        keyed.push_back(std::move(k));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (!a.account || !b.account)
            return !a.account && b.account;
        int order = QString::compare(a.first, b.first, cs);
        if (national && order == 0)
            order = QString::compare(a.second, b.second, cs);
        // The national-id layout sorts ascending with the flag set; the others with it clear.
        const bool reverse = national ? !flag : flag;
        return reverse ? order > 0 : order < 0;
    });
    QStringList ids;
    ids.reserve(qsizetype(keyed.size()));
    for (const Keyed& k : keyed)
        ids << k.id;
    ReorderHotList(ids);
}

void TKx2HotListViewFrm::FillHotListRows() {
    TAccountModel* model = TAccountModel::GetInstance();
    FShownAccounts.clear();
    FAllAccounts.clear();
    if (model)
        for (const QString& id : HotList())
            if (TAccount* account = model->Accounts.Get(id))
                FShownAccounts << account;
    FAllAccounts = FShownAccounts;
    gridAccountList->setRowCount(qMax(int(FShownAccounts.size()) + 1, 2));
    for (int i = 0; i < FShownAccounts.size(); ++i)
        RefreshRecord(i);
    widenColumns(FShownAccounts);
}

void TKx2HotListViewFrm::HotListOnChanged(TObjectRef) {
    ClearGridContent(true);
    SortHotList();
    FillHotListRows();
}

void TKx2HotListViewFrm::HandleGridMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
    const QPoint cell = gridAccountList->MouseToCell(pos);
    const int col = cell.x(), row = cell.y();
    if (col < 0 || row < 0 || col >= int(FColumnFields.size()))
        return;
    const TAccountStringField field = FColumnFields[size_t(col)];
    if (row == 0) {
        if (nationalIdLayout() && field != afAcctId)
            return;
        if (field != FSortField)
            FSortField = field;
        else
            FSortDescending = !FSortDescending;
        ClearGridContent(true);
        SortHotList();
        FillHotListRows();
        gridAccountList->update();
    } else {
        HandleHotListClick(col, row, true);
    }
    if (FSupportMultiLang) {
        DecodeAsSimplifiedChinese->setVisible(field == afDisplayAcctName);
        DecodeAsTraditionalChinese->setVisible(field == afDisplayAcctName);
    }
    FClickedRow = row;
    FClickedCol = col;
}

void TKx2HotListViewFrm::HandleGridMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
    const QPoint cell = gridAccountList->MouseToCell(pos);
    const auto idColumn = std::find(FColumnFields.begin(), FColumnFields.end(), afAcctId);
    if (cell.y() < 1 || idColumn == FColumnFields.end())
        return;
    const QString id =
        gridAccountList->Cells(int(idColumn - FColumnFields.begin()), cell.y()).trimmed();
    if (id.isEmpty())
        return;
    // Emptied first, so every listener hears a change even for the account already selected.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.setValue(10, QString());
    selection.setValue(10, id);
}

QByteArray TKx2HotListViewFrm::GetLayoutData() {
    QStringList codes, widths;
    for (size_t c = 0; c < FColumnFields.size(); ++c) {
        codes << QString::number(hotlist::codeOf(FColumnFields[c]));
        widths << QString::number(gridAccountList->ColWidths(int(c)));
    }
    rt::TStringList values;
    values.Add(QStringLiteral("ColumnMapList=") + codes.join(u','));
    values.Add(QStringLiteral("ColumnWidth=") + widths.join(u','));
    LayoutData = GetBytes(values.CommaText());
    return LayoutData;
}

void TKx2HotListViewFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QStringList codes =
        values.Values(QStringLiteral("ColumnMapList")).split(u',', Qt::SkipEmptyParts);
    // A list saved before the settings changed the columns is no longer this view's.
    if (codes.size() != int(FColumnFields.size()))
        return;
    std::vector<TAccountStringField> fields;
    for (const QString& text : codes) {
        TAccountStringField field;
        bool number = false;
        const int code = text.trimmed().toInt(&number);
        if (!number || !hotlist::fieldOf(code, field) ||
            std::find(FColumnFields.begin(), FColumnFields.end(), field) == FColumnFields.end() ||
            std::find(fields.begin(), fields.end(), field) != fields.end())
            return;
        fields.push_back(field);
    }
    FColumnFields = fields;
    ClearGrid();
    FillHotListRows();
    const QStringList widths =
        values.Values(QStringLiteral("ColumnWidth")).split(u',', Qt::SkipEmptyParts);
    if (widths.size() != int(FColumnFields.size())) {
        if (!widths.isEmpty())
            zubLogMsg(QStringLiteral("Hot List:") +
                          QStringLiteral("column widths do not match the columns"),
                      zubLogInfo);
        return;
    }
    for (int c = 0; c < widths.size(); ++c) {
        bool number = false;
        const int width = widths.at(c).toInt(&number);
        if (number && width > 0)
            gridAccountList->setColWidths(c, width);
    }
}
