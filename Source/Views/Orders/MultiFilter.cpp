#include "MultiFilter.h"

#include "AccountModel.h"
#include "FilterControl.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool iMode() {
    const QString mode = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                                   QStringLiteral("ConnectionMode"));
    return mode.startsWith(QLatin1Char('I'), Qt::CaseInsensitive) ||
           mode.startsWith(QLatin1Char('M'), Qt::CaseInsensitive);
}

}  // namespace

TMultiFilterFrm::TMultiFilterFrm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("MultiFilterFrm"));
    setWindowTitle(tr("Multi Filter"));
    auto* grid = new QGridLayout(this);
    auto addField = [&](int col, const QString& label, QWidget* field, const QString& name) {
        field->setObjectName(name);
        grid->addWidget(new QLabel(label, this), 0, col);
        grid->addWidget(field, 1, col);
        field->installEventFilter(this);
    };
    cmbResult = new QComboBox(this);
    cmbResult->addItems({QStringLiteral("="), QStringLiteral("<>")});
    addField(0, tr("Result"), cmbResult, QStringLiteral("cmbResult"));
    edAccount = new QLineEdit(this);
    addField(1, tr("Account"), edAccount, QStringLiteral("edAccount"));
    edSymbol = new QLineEdit(this);
    addField(2, tr("Symbol"), edSymbol, QStringLiteral("edSymbol"));
    connect(edSymbol, &QLineEdit::textEdited, this,
            [this](const QString& t) { edSymbol->setText(t.toUpper()); });
    edUser = new QLineEdit(this);
    addField(3, tr("User"), edUser, QStringLiteral("edUser"));
    cbBuySell = new QComboBox(this);
    cbBuySell->addItems({tr("Buy"), tr("Sell"), tr("N/A")});
    addField(4, tr("B / S "), cbBuySell, QStringLiteral("cbBuySell"));
    edSource = new QLineEdit(this);
    addField(5, tr("Source"), edSource, QStringLiteral("edSource"));
    edExchange = new QLineEdit(this);
    edExchange->setMaxLength(15);
    addField(6, tr("Exchange"), edExchange, QStringLiteral("edExchange"));
    cbInstruct = new QComboBox(this);
    addField(7, tr("Instruct"), cbInstruct, QStringLiteral("cbInstruct"));
    bOK = new QPushButton(tr("Apply"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bClear = new QPushButton(tr("Clear"), this);
    bClear->setObjectName(QStringLiteral("bClear"));
    grid->addWidget(bOK, 0, 8);
    grid->addWidget(bClear, 1, 8);
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bClear, &QPushButton::clicked, this, [this] { bClearClick(); });
    cmbResult->setCurrentIndex(0);
}

TMultiFilterFrm::~TMultiFilterFrm() = default;

void TMultiFilterFrm::SetFilterControl(TFilterControl* filter) {
    m_filter = filter;
    FormShow();
}

void TMultiFilterFrm::FormShow() {
    if (!m_filter)
        return;
    cbInstruct->clear();
    for (const QString& line : std::as_const(m_filter->FInstructFilters))
        cbInstruct->addItem(line.section(QLatin1Char('='), 0, 0));
    cbInstruct->addItem(tr("N/A"));
    cbInstruct->setCurrentIndex(-1);
    TUserProfile* profile = TUserProfile::GetInstance();
    if (iMode() && profile && !profile->AdminUser) {
        edAccount->setEnabled(false);
        edAccount->setText(profile->UserID);
    }
    cbBuySell->setCurrentIndex(2);
    int op = cmbResult->findText(m_filter->FMultiOperator);
    if (op >= 0)
        cmbResult->setCurrentIndex(op);
    for (const QString& c : std::as_const(m_filter->FConditions)) {
        const QString name = c.section(QLatin1Char('='), 0, 0);
        QString value = c.section(QLatin1Char('='), 1);
        const QString plain = QString(value).replace(QLatin1Char('~'), QLatin1Char(','));
        if (name == QLatin1String("RAccount") && edAccount->isEnabled())
            edAccount->setText(plain);
        else if (name == QLatin1String("RUser"))
            edUser->setText(plain);
        else if (name == QLatin1String("RSymbol"))
            edSymbol->setText(plain);
        else if (name == QLatin1String("RExchange"))
            edExchange->setText(plain);
        else if (name == QLatin1String("ROrder_Source"))
            edSource->setText(plain);
        else if (name == QLatin1String("ROrder_Side"))
            cbBuySell->setCurrentIndex(value.toInt());
        else if (name == QLatin1String("ROrder_Instruct"))
            cbInstruct->setCurrentIndex(m_filter->FindInstructEntry(value));
    }
}

void TMultiFilterFrm::BuildMultiFilter() {
    if (!m_filter)
        return;
    m_filter->FMultiOperator = cmbResult->currentText();
    // Built as a list and written with comma-text quoting, so that a value with blanks
    // stays one condition.
    QStringList conditions;
    auto add = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            conditions.append(QString::fromLatin1(name) + QLatin1Char('=') +
                              QString(value).replace(QLatin1Char(','), QLatin1Char('~')));
    };
    add("RAccount", edAccount->text());
    add("RUser", edUser->text());
    add("RSymbol", edSymbol->text());
    add("RExchange", edExchange->text());
    add("ROrder_Source", edSource->text());
    if (cbBuySell->currentIndex() >= 0 && cbBuySell->currentIndex() != 2)
        conditions.append(QStringLiteral("ROrder_Side=%1").arg(cbBuySell->currentIndex()));
    const int instruct = cbInstruct->currentIndex();
    if (instruct >= 0 && instruct < m_filter->FInstructFilters.size()) {
        const QString entries = m_filter->FInstructFilters[instruct].section(QLatin1Char('='), 1);
        QString value;
        for (const QString& e : entries.split(QLatin1Char(','), Qt::SkipEmptyParts))
            value += QLatin1Char('_') + e;
        if (!value.isEmpty())
            conditions.append(QStringLiteral("ROrder_Instruct=") + value);
    }
    m_filter->SetMultiFilter(rt::joinCommaText(conditions));
}

void TMultiFilterFrm::bOKClick() {
    if (m_filter) {
        m_filter->FMultiFilterOn = true;
        BuildMultiFilter();
    }
    accept();
}

void TMultiFilterFrm::bClearClick() {
    for (QLineEdit* e : {edAccount, edSymbol, edUser, edSource, edExchange})
        if (e->isEnabled())
            e->clear();
    cbBuySell->setCurrentIndex(2);
    cbInstruct->setCurrentIndex(-1);
    cmbResult->setCurrentIndex(0);
    BuildMultiFilter();
    if (m_filter && m_filter->GetMultiFilter().remove(QLatin1Char(',')).isEmpty())
        m_filter->FMultiFilterOn = false;
    reject();
}

bool TMultiFilterFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == edSymbol) {
                edSymbol->setText(edSymbol->text().trimmed().toUpper());
            } else if (watched == edAccount) {
                TAccountModel* model = TAccountModel::GetInstance();
                TUserProfile* profile = TUserProfile::GetInstance();
                if (model && profile) {
                    QString account;
                    model->GetAccountIdByShortcut(profile->UserID, edAccount->text(), account);
                    if (!account.isEmpty())
                        edAccount->setText(account);
                }
            }
            bOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
