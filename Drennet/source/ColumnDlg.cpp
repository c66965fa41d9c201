#include "ColumnDlg.h"

#include "KX2Dialogs.h"
#include "SelectAttr.h"
#include "multiPriceFormat.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

TColumnDlg* ColumnDlg = nullptr;

TColumnFr::TColumnFr(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColumnFr"));
    attrCombo = new QComboBox(this);
    attrCombo->setObjectName(QStringLiteral("attrCombo"));
    attrCombo->setEditable(true);
    labelEdit = new QLineEdit(this);
    labelEdit->setObjectName(QStringLiteral("labelEdit"));
    alignCombo = new QComboBox(this);
    alignCombo->setObjectName(QStringLiteral("alignCombo"));
    alignCombo->addItems(
        {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    alignCombo->setCurrentIndex(0);
    widthEdit = new QSpinBox(this);
    widthEdit->setObjectName(QStringLiteral("widthEdit"));
    widthEdit->setRange(INT_MIN, INT_MAX);
    precEdit = new QSpinBox(this);
    precEdit->setObjectName(QStringLiteral("precEdit"));
    precEdit->setRange(-1, 15);
    precEdit->setValue(-1);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Field"), attrCombo);
    form->addRow(QStringLiteral("Label"), labelEdit);
    form->addRow(QStringLiteral("Alignment"), alignCombo);
    form->addRow(QStringLiteral("Min Width"), widthEdit);
    form->addRow(QStringLiteral("Decimals"), precEdit);

    connect(attrCombo, &QComboBox::editTextChanged, this, [this] { setAttr(); });
    connect(attrCombo, &QComboBox::currentIndexChanged, this, [this] { setAttr(); });
    connect(labelEdit, &QLineEdit::textChanged, this, [this] { setLabel(); });
    connect(alignCombo, &QComboBox::currentIndexChanged, this, [this] { setAlign(); });
    connect(widthEdit, &QSpinBox::textChanged, this, [this] { setWidth(); });
    connect(precEdit, &QSpinBox::textChanged, this, [this] { setPrecision(); });
}

void TColumnFr::setData(const TAttrObject* attrObject) {
    m_attrObject = attrObject;
    bool showing = m_showing;
    m_showing = true;  // refilling must not edit the definition
    attrCombo->clear();
    if (attrObject) {
        const QHash<int, QString>& names = attrNameMap();
        for (int i = 0; i < attrObject->attrCount(); ++i) {
            const attrValue* a = attrObject->attrAt(i);
            QString name = QString::number(a->id);
            QString label = names.value(a->id);
            if (!label.isEmpty())
                name = label;
            QString value = multiPriceFormat::attrMap(attrObject, a->id, -1, -1, false, 0, false);
            attrCombo->addItem(rt::Format(QStringLiteral("%s - %s"), {name, value}), a->id);
        }
    }
    m_showing = showing;
}

void TColumnFr::setColinfo(PColinfo definition) {
    m_colinfo = std::move(definition);
    if (!m_colinfo)
        return;
    m_showing = true;
    const Tcolinfo& c = *m_colinfo;
    attrCombo->setEditText(QString::number(c.attr));
    for (int i = 0; i < attrCombo->count(); ++i)
        if (attrCombo->itemData(i).toInt() == c.attr)
            attrCombo->setEditText(attrCombo->itemText(i));
    labelEdit->setText(c.showLabel);
    if (c.alignment == rt::alRight)
        alignCombo->setCurrentIndex(2);
    else if (c.alignment == rt::alLeft)
        alignCombo->setCurrentIndex(0);
    else if (c.alignment == rt::alCenter)
        alignCombo->setCurrentIndex(1);
    widthEdit->setValue(c.width);
    precEdit->setValue(c.precision);
    m_showing = false;
}

void TColumnFr::setAttr() {
    if (!m_colinfo || m_showing)
        return;
    QString text = attrCombo->currentText();
    for (int i = 0; i < attrCombo->count(); ++i) {
        if (attrCombo->itemText(i) == text) {
            m_colinfo->attr = attrCombo->itemData(i).toInt();
            return;
        }
    }
    int id = 0;
    if (rt::TryStrToInt(text, id))
        m_colinfo->attr = id;
}

void TColumnFr::setLabel() {
    if (!m_colinfo || m_showing)
        return;
    m_colinfo->showLabel = labelEdit->text();
}

void TColumnFr::setAlign() {
    if (!m_colinfo || m_showing)
        return;
    QString text = alignCombo->currentText();
    if (text == QLatin1String("Left"))
        m_colinfo->alignment = rt::alLeft;
    else if (text == QLatin1String("Center"))
        m_colinfo->alignment = rt::alCenter;
    else if (text == QLatin1String("Right"))
        m_colinfo->alignment = rt::alRight;
}

void TColumnFr::setWidth() {
    if (!m_colinfo || m_showing)
        return;
    int v = 0;
    if (rt::TryStrToInt(widthEdit->cleanText(), v))
        m_colinfo->width = v;
}

void TColumnFr::setPrecision() {
    if (!m_colinfo || m_showing)
        return;
    int v = 0;
    if (rt::TryStrToInt(precEdit->cleanText(), v))
        m_colinfo->precision = v;
}

TColumnDlg::TColumnDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ColumnDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    Column = new TColumnFr(this);
    Column->setObjectName(QStringLiteral("Column"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Column);
    layout->addLayout(buttons);
    // Centred on the maximised main window's monitor, else on the screen.
    QWidget* main = KX2CentreParent();
    QScreen* screen = main ? main->screen() : this->screen();
    if (screen) {
        adjustSize();
        QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}
