#include "BulkOrderApprove.h"

#include "DatabaseAccess.h"
#include "KX2Dialogs.h"
#include "MsgForm.h"
#include "UserConfigMgr.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubMessage.h"
#include "zubMsgClient.h"
#include "zubOrder.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

TBulkOrderApproveControl* g_control = nullptr;

QString numberText(double value) {
    return rt::FormatFloat(QStringLiteral("#,##0.######"), value);
}

QGroupBox* levelBox(QWidget* owner, int level, QLineEdit*& user, QLineEdit*& password,
                    QPushButton*& ok, QPushButton*& cancel) {
    auto* box = new QGroupBox(QStringLiteral("Approve Level %1").arg(level), owner);
    box->setObjectName(QStringLiteral("GroupBox%1").arg(level));
    auto* form = new QFormLayout(box);
    user = new QLineEdit(box);
    user->setObjectName(QStringLiteral("edtLevel%1UserID").arg(level));
    password = new QLineEdit(box);
    password->setObjectName(QStringLiteral("edtLevel%1PWD").arg(level));
    password->setEchoMode(QLineEdit::Password);
    const auto label = [&](const QString& name, const char* caption) {
        auto* text = new QLabel(QLatin1String(caption), box);
        text->setObjectName(name);
        return text;
    };
    form->addRow(label(QStringLiteral("lbLevel%1UserID").arg(level), "User"), user);
    form->addRow(label(QStringLiteral("lbLevel%1PWD").arg(level), "Password"), password);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), box);
    ok->setObjectName(QStringLiteral("btnLevel%1OK").arg(level));
    cancel = new QPushButton(QStringLiteral("Cancel"), box);
    cancel->setObjectName(QStringLiteral("btnLevel%1Cancel").arg(level));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    return box;
}

}  // namespace

// --- the form ---

TBulkOrderApproveFm::TBulkOrderApproveFm(QWidget* owner, const TBulkOrderApproveData& data)
    : QDialog(owner) {
    setObjectName(QStringLiteral("BulkOrderApproveFm"));
    setWindowTitle(QStringLiteral("BulkOrderApproveFm"));
    auto* layout = new QVBoxLayout(this);
    auto* info = new QFrame(this);
    info->setObjectName(QStringLiteral("PanelOrderInfo"));
    auto* form = new QFormLayout(info);
    const auto field = [&](const char* name, const char* caption) {
        auto* edit = new QLineEdit(info);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        // The label is named after its field ("lb" for "ed"), so the language module finds it.
        auto* label = new QLabel(QLatin1String(caption), info);
        label->setObjectName(QStringLiteral("lb") + QLatin1String(name).mid(2));
        form->addRow(label, edit);
        return edit;
    };
    edUserID = field("edUserID", "User");
    edAccount = field("edAccount", "Account");
    edSymbol = field("edSymbol", "Symbol");
    edPrice = field("edPrice", "Price");
    edQuantity = field("edQuantity", "Quantity");
    layout->addWidget(info);
    GroupBox1 = levelBox(this, 1, edtLevel1UserID, edtLevel1PWD, btnLevel1OK, btnLevel1Cancel);
    layout->addWidget(GroupBox1);
    GroupBox2 = levelBox(this, 2, edtLevel2UserID, edtLevel2PWD, btnLevel2OK, btnLevel2Cancel);
    layout->addWidget(GroupBox2);
    LoadView(data);
    updateColor();
}

void TBulkOrderApproveFm::LoadView(const TBulkOrderApproveData& data) {
    edUserID->setText(data.User);
    edAccount->setText(data.Account);
    edSymbol->setText(data.Symbol);
    edPrice->setText(numberText(data.Price));
    edQuantity->setText(numberText(data.Quantity));
    if (data.Level2Value.isEmpty()) {
        GroupBox2->hide();
        resize(width(), 420);
    } else {
        GroupBox2->show();
        SetApproveLevel2Visible(false);
    }
}

void TBulkOrderApproveFm::SetApproveLevel1Visible(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{edtLevel1UserID, edtLevel1PWD, btnLevel1OK,
                                                      btnLevel1Cancel})
        w->setEnabled(on);
}

void TBulkOrderApproveFm::SetApproveLevel2Visible(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{edtLevel2UserID, edtLevel2PWD, btnLevel2OK,
                                                      btnLevel2Cancel})
        w->setEnabled(on);
}

QString TBulkOrderApproveFm::GetApproveLevel1UserID() const {
    return edtLevel1UserID->text().trimmed();
}
QString TBulkOrderApproveFm::GetApproveLevel1PWD() const {
    return edtLevel1PWD->text().trimmed();
}
QString TBulkOrderApproveFm::GetApproveLevel2UserID() const {
    return edtLevel2UserID->text().trimmed();
}
QString TBulkOrderApproveFm::GetApproveLevel2PWD() const {
    return edtLevel2PWD->text().trimmed();
}

void TBulkOrderApproveFm::updateColor() {
    ApplyReasonFormColours(this);
}

// --- the control ---

TBulkOrderApproveControl::TBulkOrderApproveControl() = default;

TBulkOrderApproveControl::~TBulkOrderApproveControl() {
    if (g_control == this)
        g_control = nullptr;
}

TBulkOrderApproveControl* TBulkOrderApproveControl::GetInstance() {
    return g_control;
}

void TBulkOrderApproveControl::SetInstance(TBulkOrderApproveControl* control) {
    g_control = control;
}

zubSSMClient* TBulkOrderApproveControl::client() {
    if (SSMClient)
        return SSMClient;
    if (!m_ownClient)
        m_ownClient =
            std::make_unique<zubSSMClient>(nullptr, TUserConfigMgr::GetInstance().GetSSMSection());
    return m_ownClient.get();
}

void TBulkOrderApproveControl::OnReceiveNeedApproveOrder(TzubOrder* order) {
    if (order)
        ProcessNeedApproveOrder(order);
}

void TBulkOrderApproveControl::GetApproveDataFromOrder(const TzubOrder& order) {
    m_data = TBulkOrderApproveData();
    m_data.User = order.user;
    m_data.Account = order.account;
    m_data.Symbol = order.symbol;
    m_data.Price = order.price;
    m_data.Quantity = order.qty;
    const QStringList items =
        order.riskCtrlLevel().split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    if (!items.isEmpty())
        m_data.Level1Value = QueryApproveRulerFromDB(items.at(0).trimmed());
    if (items.size() >= 2)
        m_data.Level2Value = QueryApproveRulerFromDB(items.at(1).trimmed());
}

QString TBulkOrderApproveControl::QueryApproveRulerFromDB(const QString& item) const {
    try {
        rt::TDatabase* db = TZubDM::GetInstance().GetDatabase(DatabaseAlias);
        if (!db)
            return QString();
        rt::TQuery query(db);
        query.setSQL(
            QStringLiteral("select Value from RiskMan_file where TargetSystem = :t and "
                           "ReceiverID = :rid and ReceiverType = :rt and Attribute = :a"));
        query.ParamByName(QStringLiteral("t")).setValue(QStringLiteral("UIM"));
        query.ParamByName(QStringLiteral("rid")).setValue(QStringLiteral("***"));
        query.ParamByName(QStringLiteral("rt")).setValue(QStringLiteral("20"));
        query.ParamByName(QStringLiteral("a")).setValue(item);
        query.Open();
        return query.Eof() ? QString()
                           : query.FieldByName(QStringLiteral("Value")).AsString().trimmed();
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Basket approval rule %1 not read: %2")
                      .arg(item, QString::fromLocal8Bit(e.what())),
                  zubLogError);
        return QString();
    }
}

void TBulkOrderApproveControl::ProcessNeedApproveOrder(TzubOrder* order) {
    m_order = std::make_unique<TzubOrder>();
    m_order->assign(*order);
    m_level1User.clear();
    GetApproveDataFromOrder(*m_order);
    TBulkOrderApproveFm form(nullptr, m_data);
    m_form = &form;
    QObject::connect(form.btnLevel1OK, &QPushButton::clicked, &form,
                     [this] { ApprFormbtnLevel1OKClick(); });
    QObject::connect(form.btnLevel2OK, &QPushButton::clicked, &form,
                     [this] { ApprFormbtnLevel2OKClick(); });
    QObject::connect(form.btnLevel1Cancel, &QPushButton::clicked, &form,
                     [this] { ApprFormbtnLevel1CancelClick(); });
    QObject::connect(form.btnLevel2Cancel, &QPushButton::clicked, &form,
                     [this] { ApprFormbtnLevel2CancelClick(); });
    if (RunForm)
        RunForm(form);
    else
        form.exec();
    m_form = nullptr;
}

void TBulkOrderApproveControl::closeForm() {
    if (m_form)
        m_form->done(QDialog::Accepted);
}

bool TBulkOrderApproveControl::DoSSMSubscribe(const QString& user, const QString& password,
                                              QStringList& rights) {
    rights.clear();
    zubSSMClient* ssm = client();
    QString session, userOut, entitlement;
    const bool granted =
        ssm && ssm->CheckPassword(ssmUser, user, password, session, userOut, entitlement, WaitMs);
    const QString reply = ssm ? ssm->lastReply : QString();
    zubLogMsg(QStringLiteral("SSM>|") + zubMaskLine(reply), zubLogInfo);
    if (granted) {
        TZUBMessage message(QStringLiteral("|"));
        message.AddFromString(reply);
        message.SetHeaderLength(1);
        for (int id = 200; id <= 299; ++id) {
            const QString right = message.GetAttribute(id);
            if (right.isEmpty())
                break;
            rights << right;
        }
        return true;
    }
    // The code is the field after a whole field "39": a user id or text ending in 39 comes
    // before it in the reply and must not be taken for it.
    const int at = reply.lastIndexOf(QLatin1String("|39|"));
    const QString code = at >= 0 ? reply.mid(at + 4).section(u'|', 0, 0) : QString();
    QString text;
    if (code == QLatin1String("12"))
        text = QStringLiteral("Password expired.");
    else if (ssm && !ssm->errorText.isEmpty())
        text = ssm->errorText;
    else
        text = QStringLiteral("Invalid user or password !");
    rt::DialogRequest request;
    request.caption = rt::moduleText(QStringLiteral("System Alert"));
    request.text = text;
    request.type = rt::mtError;
    request.buttons = rt::mbOK;
    rt::ShowDialog(request);
    return false;
}

void TBulkOrderApproveControl::ApprFormbtnLevel1OKClick() {
    if (!m_form)
        return;
    m_form->btnLevel1OK->setEnabled(false);
    QStringList rights;
    const QString user = m_form->GetApproveLevel1UserID();
    if (!DoSSMSubscribe(user, m_form->GetApproveLevel1PWD(), rights)) {
        // A typo must not leave only Cancel: the approver may try again.
        m_form->btnLevel1OK->setEnabled(true);
        return;
    }
    if (m_data.Level1Value.isEmpty() || !rights.contains(m_data.Level1Value)) {
        KX2ShowMessage(QStringLiteral("You have not entitlement to approve the basket."));
        m_form->btnLevel1OK->setEnabled(true);
        return;
    }
    if (m_data.Level2Value.isEmpty()) {
        closeForm();
        ApproveOrder(m_order.get());
        return;
    }
    m_data.Level1Passed = true;
    m_level1User = user;
    m_form->SetApproveLevel1Visible(false);
    m_form->SetApproveLevel2Visible(true);
}

void TBulkOrderApproveControl::ApprFormbtnLevel2OKClick() {
    if (!m_form)
        return;
    m_form->btnLevel2OK->setEnabled(false);
    const QString user = m_form->GetApproveLevel2UserID();
    if (user.compare(m_level1User, Qt::CaseInsensitive) == 0 ||
        (m_order && user.compare(m_order->user, Qt::CaseInsensitive) == 0)) {
        KX2ShowMessage(
            QStringLiteral("The second approver must be another user than the first "
                           "approver and the dealer."));
        m_form->btnLevel2OK->setEnabled(true);
        return;
    }
    QStringList rights;
    if (!DoSSMSubscribe(user, m_form->GetApproveLevel2PWD(), rights)) {
        m_form->btnLevel2OK->setEnabled(true);
        return;
    }
    if (m_data.Level1Passed && !m_data.Level2Value.isEmpty() &&
        rights.contains(m_data.Level2Value)) {
        m_data.Level2Passed = true;
        closeForm();
        ApproveOrder(m_order.get());
        return;
    }
    KX2ShowMessage(QStringLiteral("You have not entitlement to approve the basket."));
    m_form->btnLevel2OK->setEnabled(true);
}

void TBulkOrderApproveControl::ApprFormbtnLevel1CancelClick() {
    RejectOrder(m_order.get());
    closeForm();
}

void TBulkOrderApproveControl::ApprFormbtnLevel2CancelClick() {
    RejectOrder(m_order.get());
    closeForm();
}

void TBulkOrderApproveControl::ApproveOrder(TzubOrder* order) {
    if (!order)
        return;
    order->status = 5;
    if (OnResult)
        OnResult(this, order);
}

void TBulkOrderApproveControl::RejectOrder(TzubOrder* order) {
    if (!order)
        return;
    order->status = -1;
    if (OnResult)
        OnResult(this, order);
}
