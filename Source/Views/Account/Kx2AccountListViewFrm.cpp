#include "Kx2AccountListViewFrm.h"

#include "AccountModel.h"
#include "EntrySettings.h"
#include "UserProfile.h"
#include "eColorManager.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
const QString kAllUsers = QStringLiteral("All");
}

TKx2AccountListViewFrm::TKx2AccountListViewFrm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Kx2AccountListViewFrm"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    comboUserSelect = new QComboBox(this);
    comboUserSelect->setObjectName(QStringLiteral("comboUserSelect"));
    edtAccountEntry = new QLineEdit(this);
    edtAccountEntry->setObjectName(QStringLiteral("edtAccountEntry"));
    top->addWidget(new QLabel(QStringLiteral("User"), this));
    top->addWidget(comboUserSelect, 1);
    top->addWidget(new QLabel(QStringLiteral("Account"), this));
    top->addWidget(edtAccountEntry, 1);
    layout->addLayout(top);
    lstAccounts = new QListWidget(this);
    lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
    layout->addWidget(lstAccounts, 1);
    resize(360, 300);
}

TKx2AccountListViewFrm::~TKx2AccountListViewFrm() = default;

void TKx2AccountListViewFrm::InitialUI() {
    comboUserSelect->clear();
    comboUserSelect->addItem(kAllUsers);
    if (const TUserProfile* profile = TUserProfile::GetInstance()) {
        QStringList users = profile->GetAccessableUser().Keys();
        if (!profile->UserID.isEmpty() && !users.contains(profile->UserID))
            users.prepend(profile->UserID);
        comboUserSelect->addItems(users);
    }
}

void TKx2AccountListViewFrm::initializeFrame(bool) {
    fillList();
}

void TKx2AccountListViewFrm::RegisterCallback() {
    connect(comboUserSelect, &QComboBox::currentIndexChanged, this,
            [this] { comboUserSelectChange(); });
    connect(edtAccountEntry, &QLineEdit::textChanged, this, [this] { fillList(); });
    connect(edtAccountEntry, &QLineEdit::returnPressed, this, [this] {
        if (lstAccounts->count() > 0)
            pick(lstAccounts->currentRow() < 0 ? 0 : lstAccounts->currentRow());
    });
    connect(lstAccounts, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { pick(lstAccounts->row(item)); });
    connect(lstAccounts, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { pick(lstAccounts->row(item)); });
}

void TKx2AccountListViewFrm::RefreshData() {
    fillList();
}

void TKx2AccountListViewFrm::comboUserSelectChange() {
    fillList();
}

void TKx2AccountListViewFrm::UnloadFrame() {
    m_selected.clear();
}

void TKx2AccountListViewFrm::updateColor() {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    EntrySettings::setBackground(lstAccounts, table.GridBackColor);
    EntrySettings::setTextColour(lstAccounts, table.DataColor);
}

void TKx2AccountListViewFrm::updateFont() {
    lstAccounts->setFont(font());
}

void TKx2AccountListViewFrm::fillList() {
    if (OnLoading)
        OnLoading(this, true);
    lstAccounts->clear();
    m_ids.clear();
    const QString user = comboUserSelect->currentText();
    const QString search = edtAccountEntry->text().trimmed().toUpper();
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        for (int i = 0; i < model->Accounts.Count(); ++i) {
            const TAccount* account = model->Accounts.At(i);
            if (user != kAllUsers && !user.isEmpty() && account->UserID != user)
                continue;
            if (profile && !profile->isAccessableUser(account->UserID))
                continue;
            if (!search.isEmpty() && !account->AccountID.toUpper().startsWith(search))
                continue;
            m_ids << account->AccountID;
            lstAccounts->addItem(account->AccountID + QStringLiteral("  ") +
                                 account->DisplayAcctName);
        }
    }
    if (OnLoading)
        OnLoading(this, false);
}

void TKx2AccountListViewFrm::pick(int row) {
    if (row < 0 || row >= m_ids.size())
        return;
    m_selected = m_ids.at(row);
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(up)) {
            dialog->accept();
            break;
        }
    }
}
