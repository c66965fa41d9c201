/*
 * Edits broker groups and their colours as rows of three widgets, kept in three parallel lists
 * where one index means one row. Construction loads the rows from the store and adds a blank one
 * if none came. Add and Delete change the widgets alone; the store is written by SaveRows, which
 * LoadRows also calls at its end, and by ClearSettings. Loading and deleting both pass through
 * BuildRows, which frees the old widgets and makes new ones.
 */
#include "Kx2DetailSpecialColor.h"

#include "ColorBtn.h"
#include "BrokerHighlightSettings.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSpecialBrokerSection = QStringLiteral("Preference");
constexpr int kFirstRowTop = 25;
constexpr int kRowStep = 28;

}  // namespace

TKx2DetailSpecialColor::TKx2DetailSpecialColor(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2DetailSpecialColor"));
    resize(350, 99);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(this);
    sbInput = new QScrollArea(splitter);
    sbInput->setObjectName(QStringLiteral("sbInput"));
    m_rows = new QWidget;
    sbInput->setWidget(m_rows);
    // The panel has no layout, so the scroll area must leave its size alone: addRow sets it, and
    // scrolling depends on it.
    sbInput->setWidgetResizable(false);
    auto* header = new QLabel(QStringLiteral("Broker ID"), m_rows);
    header->move(6, 4);
    auto* colorHeader = new QLabel(QStringLiteral("Color"), m_rows);
    colorHeader->move(215, 4);
    pAdd = new QWidget(splitter);
    pAdd->setObjectName(QStringLiteral("pAdd"));
    auto* buttons = new QVBoxLayout(pAdd);
    AddBtn = new QToolButton(pAdd);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setText(QStringLiteral("+"));
    AddBtn->setToolTip(QStringLiteral("Add"));
    deletebtn = new QToolButton(pAdd);
    deletebtn->setObjectName(QStringLiteral("deletebtn"));
    deletebtn->setText(QStringLiteral("-"));
    deletebtn->setToolTip(QStringLiteral("Delete"));
    buttons->addWidget(AddBtn);
    buttons->addWidget(deletebtn);
    buttons->addStretch();
    splitter->addWidget(sbInput);
    splitter->addWidget(pAdd);
    splitter->setStretchFactor(0, 1);
    box->addWidget(splitter);
    connect(AddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
    connect(deletebtn, &QToolButton::clicked, this, [this] { deletebtnClick(); });
    LoadRows();
    // Gives the user a line to type in when nothing is stored. With a row limit of 0 AddBtnClick
    // returns early and the list stays empty.
    if (m_edits.isEmpty())
        AddBtnClick();
}

TKx2DetailSpecialColor::~TKx2DetailSpecialColor() = default;

QString TKx2DetailSpecialColor::ColorText(rt::TColor color) {
    // The unsigned 32-bit cast holds the text to eight digits even when the top bit is set; 255
    // becomes "$000000ff".
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0'));
}

rt::TColor TKx2DetailSpecialColor::defaultColor() const {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // A lookup in two steps: this value names the section that holds the colour itself. A missing
    // scheme, a blank colour or one that fails to parse ends as black.
    const QString scheme = store.GetStrValue(kSpecialBrokerSection, QStringLiteral("Color"));
    if (scheme.isEmpty())
        return rt::clBlack;
    const QString text = store.GetStrValue(scheme, QStringLiteral("coSpecialBrokerColor")).trimmed();
    try {
        return text.isEmpty() ? rt::clBlack : rt::StringToColor(text);
    } catch (const std::exception&) {
        return rt::clBlack;
    }
}

void TKx2DetailSpecialColor::addRow(const QString& brokers, rt::TColor color) {
    // Counts the rows before this one is appended, so the first sits at 25 and the third at 25 + 2
    // * 28 = 81. The object names below take their number from the lists in the same way.
    const int top = kFirstRowTop + kRowStep * int(m_edits.size());
    auto* edit = new QLineEdit(brokers, m_rows);
    edit->setObjectName(QStringLiteral("edtBroker%1").arg(m_edits.size()));
    edit->setGeometry(6, top, 200, 22);
    auto* colorBtn = new TColorBtn(m_rows);
    colorBtn->setObjectName(QStringLiteral("btnColor%1").arg(m_colors.size()));
    colorBtn->setGeometry(215, top, 36, 22);
    colorBtn->SetCurrentColor(color);
    auto* check = new QCheckBox(m_rows);
    check->setObjectName(QStringLiteral("chkRow%1").arg(m_checks.size()));
    check->setGeometry(260, top, 15, 22);
    m_edits << edit;
    m_colors << colorBtn;
    m_checks << check;
    // The newest row is the lowest, so its bottom edge plus a margin of 4 sets the panel height:
    // 107 for three rows.
    m_rows->resize(280, top + 22 + 4);
    // A child made after its parent is already visible stays hidden until it is shown.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(colorBtn),
                       static_cast<QWidget*>(check)})
        w->show();
}

void TKx2DetailSpecialColor::freeRows() {
    // Deletes at once. The Delete button belongs to pAdd and not to the row panel, so it survives
    // its own click handler.
    qDeleteAll(m_edits);
    qDeleteAll(m_colors);
    qDeleteAll(m_checks);
    m_edits.clear();
    m_colors.clear();
    m_checks.clear();
}

void TKx2DetailSpecialColor::AddBtnClick() {
    // The limit is applied here and not in BuildRows: a longer stored list still shows in full,
    // and Add does nothing until the count drops below the limit.
    if (m_edits.size() >= m_maxRows)
        return;
    addRow(QString(), defaultColor());
}

void TKx2DetailSpecialColor::LoadRows() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // A missing or non-numeric setting gives a limit of 3.
    m_maxRows = rt::StrToIntDef(
        store.GetStrValue(kSpecialBrokerSection, QStringLiteral("MaxDetailSpecialBroker")).trimmed(), 3);
    // Has to run before the two reads below, so that they pick up whatever it changes in the
    // store.
    MigrateBrokerHighlightSettings(store);
    BuildRows(rt::splitCommaText(store.GetStrValue(kSpecialBrokerSection, QStringLiteral("DetailSpecialBroker"))),
              rt::splitCommaText(
                  store.GetStrValue(kSpecialBrokerSection, QStringLiteral("DetailSpecialBrokerColor"))));
    // Writes the loaded rows straight back, which drops blank ids and puts the colours into the
    // ColorText form.
    SaveRows();
}

void TKx2DetailSpecialColor::BuildRows(const QStringList& brokers, const QStringList& colors) {
    freeRows();
    const rt::TColor fallback = defaultColor();
    for (int i = 0; i < brokers.size(); ++i) {
        rt::TColor color = fallback;
        // Colours pair with brokers by position, so unequal counts make the pairing unknowable:
        // three brokers with two colours all get the default.
        if (brokers.size() == colors.size()) {
            try {
                color = rt::StringToColor(colors[i].trimmed());
            } catch (const std::exception&) {
                color = fallback;
            }
        }
        addRow(brokers[i], color);
    }
}

void TKx2DetailSpecialColor::deletebtnClick() {
    if (m_edits.isEmpty() || m_edits.size() != m_colors.size() ||
        m_edits.size() != m_checks.size())
        return;
    QStringList brokers, colors;
    for (int i = 0; i < m_edits.size(); ++i) {
        // Blank rows go as well, ticked or not: of "1", "" and "3" with "3" ticked, just "1" is
        // left. The store keeps its old text until SaveRows.
        if (m_checks[i]->isChecked() || m_edits[i]->text().trimmed().isEmpty())
            continue;
        brokers << m_edits[i]->text().trimmed();
        colors << ColorText(m_colors[i]->CurrentColor());
    }
    BuildRows(brokers, colors);
}

void TKx2DetailSpecialColor::SaveRows() {
    QStringList brokers, colors;
    for (int i = 0; i < m_edits.size() && i < m_colors.size(); ++i) {
        const QString id = m_edits[i]->text().trimmed();
        // Skips the colour together with the id, so both stored lists keep the equal length that
        // BuildRows needs to pair them.
        if (id.isEmpty())
            continue;
        brokers << id;
        colors << ColorText(m_colors[i]->CurrentColor());
    }
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(kSpecialBrokerSection, QStringLiteral("DetailSpecialBroker"), rt::joinCommaText(brokers));
    store.StoreIniValue(kSpecialBrokerSection, QStringLiteral("DetailSpecialBrokerColor"),
                        rt::joinCommaText(colors));
}

// Empties the store but leaves the rows on screen, so a later SaveRows would write them again.
void TKx2DetailSpecialColor::ClearSettings() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(kSpecialBrokerSection, QStringLiteral("DetailSpecialBroker"), QString());
    store.StoreIniValue(kSpecialBrokerSection, QStringLiteral("DetailSpecialBrokerColor"), QString());
}
