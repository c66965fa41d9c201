#include "KX2MMonAlertSettingView.h"

#include "UserConfigMgr.h"

#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void warn(const QString& text) {
    rt::MessageDlg(text, rt::mtWarning, rt::mbOK);
}

bool readNumber(const QString& text, double& out) {
    bool ok = false;
    QString t = text.trimmed();
    out = t.toDouble(&ok);
    if (!ok && t.count(u',') == 1 && !t.contains(u'.'))
        out = t.replace(u',', u'.').toDouble(&ok);
    return ok;
}

}  // namespace

TKX2MMAlertDetailEditorFrm::TKX2MMAlertDetailEditorFrm(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("KX2MMAlertDetailEditorFrm"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    chkAlertField = new QCheckBox(this);
    chkAlertField->setObjectName(QStringLiteral("chkAlertField"));
    cbbAlertField = new QComboBox(this);
    cbbAlertField->setObjectName(QStringLiteral("cbbAlertField"));
    cbbAlertSide = new QComboBox(this);
    cbbAlertSide->setObjectName(QStringLiteral("cbbAlertSide"));
    cbbAlertSide->addItems({QStringLiteral("Alert Below"), QStringLiteral("Alert Above")});
    row->addWidget(chkAlertField);
    row->addWidget(cbbAlertField, 2);
    row->addWidget(cbbAlertSide, 1);
    const char* names[] = {"cbbAlertFirstLvl", "cbbAlertSndLvl", "cbbAlertThirdLvl"};
    QLineEdit** edits[] = {&cbbAlertFirstLvl, &cbbAlertSndLvl, &cbbAlertThirdLvl};
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(names[i]));
        auto* v = new QDoubleValidator(e);
        v->setLocale(QLocale::c());
        e->setValidator(v);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { levelExit(e); });
        row->addWidget(e, 1);
        *edits[i] = e;
    }
    connect(cbbAlertSide, &QComboBox::currentIndexChanged, this, [this](int) {
        const int side = GetSide();
        if (side >= 0 && !ValidateLevels(side)) {
            for (int n = 1; n <= 3; ++n)
                level(n)->clear();
        }
    });
    connect(cbbAlertField, &QComboBox::currentIndexChanged, this, [this](int) {
        if (OnFieldChanged)
            OnFieldChanged(this);
    });
}

QLineEdit* TKX2MMAlertDetailEditorFrm::level(int n) const {
    return n == 1 ? cbbAlertFirstLvl : n == 2 ? cbbAlertSndLvl : cbbAlertThirdLvl;
}

void TKX2MMAlertDetailEditorFrm::SetFieldItems(const QStringList& captions) {
    cbbAlertField->clear();
    cbbAlertField->addItems(captions);
    cbbAlertField->setCurrentIndex(-1);
}

void TKX2MMAlertDetailEditorFrm::LoadRecord(const TMMAlertDetailRecord& r) {
    chkAlertField->setChecked(r.AlertFieldEnable);
    cbbAlertField->setCurrentIndex(cbbAlertField->findText(r.AlertField));
    cbbAlertSide->setCurrentIndex(
        r.AlertSide >= 0 && r.AlertSide < cbbAlertSide->count() ? r.AlertSide : -1);
    const bool on[] = {r.FirstLvlEnable, r.SecondLvlEnable, r.ThirdLvlEnable};
    const double values[] = {r.FirstLvlValue, r.SecondLvlValue, r.ThirdLvlValue};
    for (int n = 1; n <= 3; ++n)
        level(n)->setText(on[n - 1] ? QString::number(values[n - 1], 'g', 15) : QString());
}

int TKX2MMAlertDetailEditorFrm::GetSide() const {
    const int i = cbbAlertSide->currentIndex();
    return i == 0 || i == 1 ? i : -1;
}

bool TKX2MMAlertDetailEditorFrm::IsLevelSet(int n) const {
    return !level(n)->text().trimmed().isEmpty();
}

double TKX2MMAlertDetailEditorFrm::LevelValue(int n) const {
    double v = 0;
    readNumber(level(n)->text(), v);
    return v;
}

bool TKX2MMAlertDetailEditorFrm::ValidateLevels(int side) const {
    if (side != 0 && side != 1)
        return false;
    auto ordered = [side](double a, double b) { return side == 0 ? a > b : a < b; };
    if (IsLevelSet(1)) {
        if (IsLevelSet(2)) {
            if (!ordered(LevelValue(1), LevelValue(2)))
                return false;
        } else if (IsLevelSet(3) && !ordered(LevelValue(1), LevelValue(3))) {
            return false;
        }
    }
    if (IsLevelSet(2) && IsLevelSet(3) && !ordered(LevelValue(2), LevelValue(3)))
        return false;
    return true;
}

void TKX2MMAlertDetailEditorFrm::levelExit(QLineEdit* edit) {
    if (cbbAlertSide->currentIndex() < 0) {
        warn(QStringLiteral("Please choose alert below or above first!"));
        return;
    }
    if (!ValidateLevels(GetSide())) {
        warn(QStringLiteral("Value is not allow!"));
        edit->clear();
        edit->setFocus();
    }
}

TKX2MMonAlertSettingView::TKX2MMonAlertSettingView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("KX2MMonAlertSettingView"));
    resize(655, 160);
    auto* outer = new QVBoxLayout(this);
    auto* extra = new QWidget(this);
    extra->setObjectName(QStringLiteral("pnlAlertExtraInfo"));
    auto* top = new QHBoxLayout(extra);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Alert applied to "), extra));
    auto check = [&](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromLatin1(text), extra);
        c->setObjectName(QString::fromLatin1(name));
        top->addWidget(c);
        return c;
    };
    chkGroup = check("chkGroup", "Group");
    chkIndividual = check("chkIndividual", "Individual");
    chkSoundAlert = check("chkSoundAlert", "Sound Alert");
    top->addWidget(new QLabel(QStringLiteral("Below: 1st > 2nd > 3rd"), extra));
    top->addWidget(new QLabel(QStringLiteral("Above: 1st < 2nd < 3rd"), extra));
    auto button = [&](QWidget* parent, QBoxLayout* layout, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        layout->addWidget(b);
        return b;
    };
    btnApply = button(extra, top, "btnApply", "Apply");
    btnClear = button(extra, top, "btnClear", "Clear");
    outer->addWidget(extra);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlAlertInfoHeader"));
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(22, 0, 2, 0);
    for (const char* caption :
         {"Alert Field", "Below/Above", "1st Level", "2nd Level", "3rd Level"})
        hl->addWidget(new QLabel(QString::fromLatin1(caption), header), caption[0] == 'A' ? 2 : 1);
    outer->addWidget(header);
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("pnlAlertDetailInfo"));
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    outer->addWidget(rows);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("pnlAlertInfoBtn"));
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    btnAddAlertField = button(buttons, bl, "btnAddAlertField", "Add Row");
    btnDeleteAlertField = button(buttons, bl, "btnDeleteAlertField", "Delete Row");
    bl->addStretch(1);
    outer->addWidget(buttons);
    outer->addStretch(1);
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnAddAlertField, &QPushButton::clicked, this, [this] { btnAddAlertFieldClick(); });
    connect(btnDeleteAlertField, &QPushButton::clicked, this,
            [this] { btnDeleteAlertFieldClick(); });
}

QString TKX2MMonAlertSettingView::GetTitleCaption() const {
    const QString style = TUserConfigMgr::GetInstance().GetStrValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return style.startsWith(u'Y') || style.startsWith(u'y')
               ? QStringLiteral("Margin Alert Setting")
               : QStringLiteral("Margin Alert Level Setting");
}

void TKX2MMonAlertSettingView::SetFieldList(const QString& commaText) {
    m_ids.clear();
    m_captions.clear();
    rt::TStringList pairs;
    pairs.SetCommaText(commaText);
    for (int i = 0; i < pairs.Count(); ++i) {
        m_ids << pairs.Names(i);
        m_captions << pairs.ValueFromIndex(i);
    }
}

void TKX2MMonAlertSettingView::LoadAlertInfo(const TMMAlertInfo& info) {
    chkGroup->setChecked(info.IsGroupAlert);
    chkIndividual->setChecked(info.IsIndividualAlert);
    chkSoundAlert->setChecked(info.IsSoundAlert);
    for (int i = 0; i < info.AlertFieldInfoList.Count(); ++i)
        AddRow()->LoadRecord(*info.AlertFieldInfoList.At(i));
}

TKX2MMAlertDetailEditorFrm* TKX2MMonAlertSettingView::AddRow() {
    auto* row = new TKX2MMAlertDetailEditorFrm(this);
    row->SetFieldItems(m_captions);
    row->OnFieldChanged = [this](TKX2MMAlertDetailEditorFrm* r) { fieldChanged(r); };
    m_rowsLayout->addWidget(row);
    m_rows.push_back(row);
    resize(652, height() + row->sizeHint().height());
    return row;
}

void TKX2MMonAlertSettingView::btnAddAlertFieldClick() {
    if (int(m_rows.size()) >= m_captions.size()) {
        rt::MessageDlg(
            rt::moduleText(QStringLiteral("Achieve to the max %1 count for alert filed!"))
                .arg(m_captions.size()),
            rt::mtInformation, rt::mbOK);
        return;
    }
    AddRow();
}

void TKX2MMonAlertSettingView::btnDeleteAlertFieldClick() {
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if ((*it)->chkAlertField->isChecked()) {
            (*it)->deleteLater();
            (*it)->hide();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
}

void TKX2MMonAlertSettingView::btnClearClick() {
    for (auto* row : m_rows) {
        row->chkAlertField->setChecked(false);
        row->cbbAlertField->setCurrentIndex(-1);
        row->cbbAlertSide->setCurrentIndex(0);
        row->cbbAlertFirstLvl->clear();
        row->cbbAlertSndLvl->clear();
        row->cbbAlertThirdLvl->clear();
    }
}

void TKX2MMonAlertSettingView::fieldChanged(TKX2MMAlertDetailEditorFrm* changed) {
    const QString text = changed->cbbAlertField->currentText().trimmed();
    if (text.isEmpty())
        return;
    for (auto* row : m_rows)
        if (row != changed && row->cbbAlertField->currentText().trimmed() == text) {
            rt::MessageDlg(QStringLiteral("Alert Field is existing"), rt::mtWarning, rt::mbOK);
            changed->cbbAlertField->blockSignals(true);
            changed->cbbAlertField->setCurrentIndex(-1);
            changed->cbbAlertField->blockSignals(false);
            return;
        }
}

void TKX2MMonAlertSettingView::btnApplyClick() {
    if (!chkGroup->isChecked() && !chkIndividual->isChecked()) {
        rt::MessageDlg(QStringLiteral("Please select alert type: Group/Individual!"), rt::mtWarning,
                       rt::mbOK);
        return;
    }
    m_info.Reset();
    m_info.IsGroupAlert = chkGroup->isChecked();
    m_info.IsIndividualAlert = chkIndividual->isChecked();
    m_info.IsSoundAlert = chkSoundAlert->isChecked();
    for (auto* row : m_rows) {
        const QString caption = row->cbbAlertField->currentText().trimmed();
        if (caption.isEmpty())
            continue;
        TMMAlertDetailRecord r;
        bool ok = false;
        const int id = m_ids.value(row->cbbAlertField->currentIndex()).toInt(&ok);
        r.AlertFieldID = ok ? id : -1;
        r.AlertField = caption;
        r.AlertFieldEnable = row->chkAlertField->isChecked();
        r.AlertSide = row->GetSide();
        r.FirstLvlEnable = row->IsLevelSet(1);
        r.SecondLvlEnable = row->IsLevelSet(2);
        r.ThirdLvlEnable = row->IsLevelSet(3);
        r.FirstLvlValue = row->LevelValue(1);
        r.SecondLvlValue = row->LevelValue(2);
        r.ThirdLvlValue = row->LevelValue(3);
        m_info.AddRecord(r);
    }
    if (OnApply)
        OnApply(m_info);
}
