#include "Kx2MessageListenerViewFrm.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubContainers.h"

#include "rtClock.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

struct RegisterMessageListener {
    RegisterMessageListener() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2MessageListenerViewFrm); });
    }
} registerMessageListener;

struct mlColumn {
    const char* caption;
    int width;
};
constexpr mlColumn mlKColumns[] = {{"Message ID", 100}, {"Arrival Date", 190}, {"Sender", 100},
                               {"Subject", 235},    {"Message Type", 130}, {"Status", 100},
                               {"Recipient", 325}};

QString mlText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

bool mlNewCategoryStyle() {
    static const bool ncs = TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                                          QStringLiteral("NewCategoryStyle"));
    return ncs;
}

bool mlHolds(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

QString mlLoginUser() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : QString();
}

rt::TColor mlSchemeColour(const QString& key) {
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    return config.GetColorValue(config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")), key);
}

}  // namespace

TKx2MessageListenerViewFrm::TKx2MessageListenerViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2MessageListenerViewFrm"));
}

TKx2MessageListenerViewFrm::~TKx2MessageListenerViewFrm() {
    m_listHandle.reset();
    m_dataHandle.reset();
    if (m_attached)
        TMsgListenerModel::GetInstance().Detach();
}

int TKx2MessageListenerViewFrm::GetFrameMenuItemIndex() const {
    return mlNewCategoryStyle() ? 15 : 25;
}

QString TKx2MessageListenerViewFrm::GetMenuCaption() const {
    return mlText("Message Listener");
}

bool TKx2MessageListenerViewFrm::GetIsVisible() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 1 && mlHolds(QStringLiteral("OEMsgListener"));
}

TFrameKx2Base* TKx2MessageListenerViewFrm::Clone() {
    auto* view = new TKx2MessageListenerViewFrm();
    view->InitView();
    TMsgListenerModel& model = TMsgListenerModel::GetInstance();
    model.Attach();
    view->m_attached = true;
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    view->m_colorHandle = hub.ListenChannel(kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ApplyViewColors(); }, view);
    view->m_fontHandle = hub.ListenChannel(kx2cid::FONTUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeFont(); }, view);
    view->m_listHandle = model.RegisterListListener(view, [view](TObjectRef, TObjectRef) { view->FillGrid(); });
    view->m_dataHandle = model.RegisterDataListener(view, [view](TObjectRef event, TObjectRef) {
        if (const auto* record = event.as<TMsgListenerRecord>())
            view->OnRecordChanged(*record);
    });
    view->ApplyViewColors();
    view->FillGrid();
    return view;
}

void TKx2MessageListenerViewFrm::build() {
    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("panel1"));
    auto* top = new QHBoxLayout(panel1);
    top->setContentsMargins(8, 4, 8, 4);
    const auto labelled = [&](const char* caption, QComboBox*& box, const char* name) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(mlText(caption), panel1);
        box = new QComboBox(panel1);
        box->setObjectName(QLatin1String(name));
        box->setFixedWidth(161);
        column->addWidget(label);
        column->addWidget(box);
        top->addLayout(column);
    };
    labelled("Filter by Message Type", CbFilterbyMsgType, "CbFilterbyMsgType");
    labelled("Filter by Arrival Date", cbFilterbyArrivalDate, "cbFilterbyArrivalDate");
    top->addStretch();

    grid = new rt::TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColCount(int(std::size(mlKColumns)));
    grid->setRowCount(2);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setAlignment(rt::alLeft);
    for (int col = 0; col < int(std::size(mlKColumns)); ++col) {
        grid->setColWidths(col, mlKColumns[col].width);
        grid->setCells(col, 0, mlText(mlKColumns[col].caption));
    }
    grid->OnSelectCell = [this](int, int row, bool&) {
        if (row >= 1 && row <= m_rowIds.size())
            MemoGridMsgDetail->setPlainText(FormatMessageDetail(m_rowIds.at(row - 1)));
    };

    auto* panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFixedHeight(240);
    auto* bottom = new QVBoxLayout(panel3);
    bottom->setContentsMargins(8, 4, 8, 4);
    auto* boxes = new QHBoxLayout;
    const auto box = [&](const char* caption, const char* name) {
        auto* b = new QCheckBox(mlText(caption), panel3);
        b->setObjectName(QLatin1String(name));
        b->setChecked(true);
        boxes->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this] { statusBoxChanged(); });
        return b;
    };
    ckbPend = box("Pend", "ckbPend");
    ckbInProgress = box("In Progress", "ckbInProgress");
    ckbConfirm = box("Confirm", "ckbConfirm");
    ckbReject = box("Reject", "ckbReject");
    boxes->addStretch();
    bottom->addLayout(boxes);
    MemoGridMsgDetail = new QPlainTextEdit(panel3);
    MemoGridMsgDetail->setObjectName(QStringLiteral("MemoGridMsgDetail"));
    MemoGridMsgDetail->setReadOnly(true);
    MemoGridMsgDetail->setLineWrapMode(QPlainTextEdit::NoWrap);
    bottom->addWidget(MemoGridMsgDetail);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel1);
    layout->addWidget(grid, 1);
    layout->addWidget(panel3);
    resize(912, 407);
}

void TKx2MessageListenerViewFrm::InitView() {
    m_rows.clear();
    m_rowIds.clear();
    m_codes.clear();
    m_fillAllowed = true;
    m_kinds = MsgListener::DefaultKindTexts();
    MsgListener::ApplyKindCaptions(m_kinds, MsgListener::ReadKindCaptions(MsgListener::CaptionFolder(),
                                                                          MsgListener::PreferenceLanguage()));
    build();
    InitTypeFilter();
    InitDateFilter();
    CbFilterbyMsgType->setCurrentIndex(CbFilterbyMsgType->count() > 0 ? 0 : -1);
    cbFilterbyArrivalDate->setCurrentIndex(cbFilterbyArrivalDate->count() > 0 ? 0 : -1);
    const auto refill = [this] {
        if (m_fillAllowed)
            FillGrid();
    };
    connect(CbFilterbyMsgType, &QComboBox::currentIndexChanged, this, refill);
    connect(cbFilterbyArrivalDate, &QComboBox::currentIndexChanged, this, refill);
}

void TKx2MessageListenerViewFrm::InitTypeFilter() {
    for (const char* code : {"CD", "CW", "SD", "SW"}) {
        const QString c = QLatin1String(code);
        if (!mlHolds(c))
            continue;
        m_codes << c;
        CbFilterbyMsgType->addItem(m_kinds.names.value(c));
    }
    if (!m_codes.isEmpty()) {
        CbFilterbyMsgType->insertItem(0, mlText("<Show All>"));
        m_codes.prepend(QStringLiteral("All"));
    }
}

void TKx2MessageListenerViewFrm::InitDateFilter() {
    const QString setting =
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ArrivalDates"));
    const QString form = mlText("Latest %s Day(s)");
    const QStringList items = setting.trimmed().isEmpty() ? QStringList{"7", "14", "30", "60", "90"} : setting.split(u',');
    for (const QString& item : items) {
        bool ok = false;
        const int days = item.trimmed().toInt(&ok);
        if (!ok)
            continue;
        m_days << days;
        cbFilterbyArrivalDate->addItem(QString(form).replace(QStringLiteral("%s"), item.trimmed()));
    }
}

QString TKx2MessageListenerViewFrm::TypeName(const QString& code) const {
    if (MsgListener::PreferenceLanguage() == 1)
        return code;
    return m_kinds.names.value(code, code);
}

QString TKx2MessageListenerViewFrm::CaptionOfType(const QString& code) const {
    return m_kinds.captions.value(code);
}

MsgListener::TFilter TKx2MessageListenerViewFrm::CurrentFilter() const {
    MsgListener::TFilter filter;
    filter.user = mlLoginUser();
    const int type = CbFilterbyMsgType->currentIndex();
    filter.selectedCode = type >= 0 && type < m_codes.size() ? m_codes.at(type) : QString();
    filter.codes = m_codes.mid(m_codes.value(0) == QLatin1String("All") ? 1 : 0);
    const int date = cbFilterbyArrivalDate->currentIndex();
    // Without any arrival entry (a setting of no whole number) the arrival does not limit.
    filter.days = date >= 0 && date < m_days.size() ? m_days.at(date) : -1;
    filter.today = rt::Clock::now().date();
    filter.pend = m_boxes[0];
    filter.inProgress = m_boxes[1];
    filter.confirm = m_boxes[2];
    filter.reject = m_boxes[3];
    return filter;
}

void TKx2MessageListenerViewFrm::setCells(int row, const TMsgListenerRecord& r) {
    grid->setCells(0, row, r.MessageId);
    grid->setCells(1, row, QString(r.ArrivalTime).replace(u'-', u'/'));
    grid->setCells(2, row, r.Sender);
    grid->setCells(3, row, CaptionOfType(r.MessageType));
    grid->setCells(4, row, TypeName(r.MessageType));
    grid->setCells(5, row, MsgListener::StatusText(r.Status));
    grid->setCells(6, row, MsgListener::FormatRemark(r.Remark));
}

void TKx2MessageListenerViewFrm::FillGrid() {
    m_rows.clear();
    m_rowIds.clear();
    const TMsgListenerModel& model = TMsgListenerModel::GetInstance();
    const MsgListener::TFilter filter = CurrentFilter();
    QList<const TMsgListenerRecord*> shown;
    for (int i = 0; i < model.Count(); ++i)
        if (const TMsgListenerRecord* r = model.At(i); r && MsgListener::PassesFilter(*r, filter))
            shown << r;
    grid->setRowCount(qMax(2, int(shown.size()) + 1));
    grid->clearRow(1);
    for (int i = 0; i < shown.size(); ++i) {
        m_rowIds << shown.at(i)->MessageId;
        m_rows.insert(shown.at(i)->MessageId, i + 1);
        setCells(i + 1, *shown.at(i));
    }
}

void TKx2MessageListenerViewFrm::removeRow(const QString& messageId) {
    const int row = m_rows.value(messageId, -1);
    if (row < 1)
        return;
    m_rowIds.removeAt(row - 1);
    m_rows.remove(messageId);
    for (int i = row - 1; i < m_rowIds.size(); ++i)
        m_rows.insert(m_rowIds.at(i), i + 1);
    if (m_rowIds.isEmpty())
        grid->clearRow(1);
    else
        grid->deleteRow(row);
}

void TKx2MessageListenerViewFrm::OnRecordChanged(const TMsgListenerRecord& record) {
    if (!MsgListener::PassesFilter(record, CurrentFilter())) {
        removeRow(record.MessageId);
        return;
    }
    int row = m_rows.value(record.MessageId, -1);
    if (row < 1) {
        m_rowIds << record.MessageId;
        row = int(m_rowIds.size());
        m_rows.insert(record.MessageId, row);
        grid->setRowCount(qMax(2, row + 1));
    }
    setCells(row, record);
}

void TKx2MessageListenerViewFrm::statusBoxChanged() {
    const bool now[4] = {ckbPend->isChecked(), ckbInProgress->isChecked(), ckbConfirm->isChecked(),
                         ckbReject->isChecked()};
    if (std::equal(std::begin(now), std::end(now), std::begin(m_boxes)))
        return;
    std::copy(std::begin(now), std::end(now), std::begin(m_boxes));
    if (m_fillAllowed)
        FillGrid();
}

QString TKx2MessageListenerViewFrm::FormatMessageDetail(const QString& messageId) const {
    const TMsgListenerRecord* r = TMsgListenerModel::GetInstance().Find(messageId);
    if (!r)
        return {};
    const QString crlf = QStringLiteral("\r\n");
    return crlf + mlText("Message ID") + QStringLiteral(" : ") + r->MessageId + crlf + CaptionOfType(r->MessageType) +
           crlf + QString(48, u'*') + crlf + mlText("Sender") + QStringLiteral(" : ") + r->Sender + crlf +
           MsgListener::FormatContent(r->MessageType, r->Text);
}

QByteArray TKx2MessageListenerViewFrm::GetLayoutData() {
    QStringList items;
    const auto flag = [&](const char* name, QCheckBox* box) {
        items << QLatin1String(name) + u'=' + (box->isChecked() ? u'1' : u'0');
    };
    flag("ShowckbPend", ckbPend);
    flag("ShowckbInProgress", ckbInProgress);
    flag("ShowckbConfirm", ckbConfirm);
    flag("ShowckbReject", ckbReject);
    items << QStringLiteral("sCbFilterbyMsgType=") + CbFilterbyMsgType->currentText();
    items << QStringLiteral("scbFilterbyArrivalDate=") + cbFilterbyArrivalDate->currentText();
    LayoutData = GetBytes(rt::joinCommaText(items));
    return LayoutData;
}

void TKx2MessageListenerViewFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!grid)
        return;
    QHash<QString, QString> values;
    for (const QString& item : rt::splitCommaText(GetString(data))) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0)
            values.insert(item.left(eq).toLower(), item.mid(eq + 1));
    }
    m_fillAllowed = false;
    const auto tick = [&](const char* name, QCheckBox* box) {
        box->setChecked(values.value(QString::fromLatin1(name).toLower()) == QLatin1String("1"));
    };
    tick("ShowckbPend", ckbPend);
    tick("ShowckbInProgress", ckbInProgress);
    tick("ShowckbConfirm", ckbConfirm);
    tick("ShowckbReject", ckbReject);
    const auto select = [&](const char* name, QComboBox* box) {
        const int index = box->findText(values.value(QString::fromLatin1(name).toLower()));
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    select("sCbFilterbyMsgType", CbFilterbyMsgType);
    select("scbFilterbyArrivalDate", cbFilterbyArrivalDate);
    FillGrid();
    m_fillAllowed = true;
}

void TKx2MessageListenerViewFrm::ApplyViewColors() {
    InitializeColor();
    if (!grid)
        return;
    grid->setColor(mlSchemeColour(QStringLiteral("GridBackColor")));
    grid->setFontColor(mlSchemeColour(QStringLiteral("DataColor")));
    grid->setFixedColor(mlSchemeColour(QStringLiteral("TitleBackColor")));
    grid->setRowFontColor(0, mlSchemeColour(QStringLiteral("TitleFontColor")));
}
