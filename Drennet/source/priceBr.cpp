/*
 * Shows four values of one instrument in a single row beside a code picker. Enter, a choice in the
 * picker and the program all end in setSymbol, which moves the listener to the new item;
 * processMessage then redraws the labels on each delivery. setListSymbol asks the source for a
 * group, and processComplete fills the picker and passes the first member to setSymbol. The item
 * listener and the wait for a group are separate registrations, kept in m_item and m_awaitedList,
 * and the destructor ends both.
 */
#include "priceBr.h"

#include "FennickSet.h"
#include "PriceSource.h"
#include "multiPriceFormat.h"
#include "zubFormat.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSplitter>

TpriceBr::TpriceBr(QWidget* owner) : QWidget(owner) {
    resize(426, 24);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Panel1 = new QWidget(this);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addWidget(Panel1);

    itemBox = new Fennick::TColorCombobox(Panel1);
    itemBox->setEditable(true);
    // Typed codes are not added to the list, so it holds just the members that processComplete put
    // there.
    itemBox->setInsertPolicy(QComboBox::NoInsert);
    // Enter may arrive at the box or at its inner edit, so both are filtered. The first to see it
    // consumes it, and enterSymbol runs once.
    itemBox->installEventFilter(this);
    if (itemBox->lineEdit())
        itemBox->lineEdit()->installEventFilter(this);
    row->addWidget(itemBox);

    splitter = new QSplitter(Qt::Horizontal, Panel1);
    splitter->setChildrenCollapsible(false);
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    for (QLabel** l : {&Label1, &Label2, &Label3, &Label4}) {
        *l = new QLabel(splitter);
        (*l)->setFont(fixed);
        // Values come from the server: shown as sent, never read as markup.
        (*l)->setTextFormat(Qt::PlainText);
        (*l)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label is already a child of the splitter; adding it again moves it to the end, which
        // keeps the order Label1 to Label4.
        splitter->addWidget(*l);
    }
    // The last value takes the rest of the bar.
    splitter->setStretchFactor(3, 1);
    row->addWidget(splitter, 1);

    connect(itemBox, qOverload<int>(&QComboBox::activated), this, &TpriceBr::symbolChange);
}

TpriceBr::~TpriceBr() {
    try {
        stopListening();
        stopWaitingForList();
    } catch (...) {
        // Clean-up errors must not escape a destructor.
    }
}

QLabel* TpriceBr::label(int slot) const {
    switch (slot) {
        case 1:
            return Label1;
        case 2:
            return Label2;
        case 3:
            return Label3;
        case 4:
            return Label4;
        default:
            return nullptr;
    }
}

int TpriceBr::getAttrs(int slot) const {
    // Slots count from 1 and the array from 0: slot 2 reads m_attrs[1], which is 48 by default.
    return slot >= 1 && slot <= 4 ? m_attrs[size_t(slot - 1)] : -1;
}

// Only stores the id; the labels follow at the next processMessage.
void TpriceBr::setAttrs(int slot, int id) {
    if (slot >= 1 && slot <= 4)
        m_attrs[size_t(slot - 1)] = id;
}

void TpriceBr::stopListening() {
    if (m_item && TPriceSource::last())
        TPriceSource::last()->DeleteOnData(m_item, this);
    // Forgotten even without a source, so a second call does nothing.
    m_item = nullptr;
}

void TpriceBr::stopWaitingForList() {
    if (!m_awaitedList.isEmpty() && TPriceSource::last())
        TPriceSource::last()->cancelList(m_awaitedList, this);
    m_awaitedList.clear();
}

void TpriceBr::setSymbol(const QString& code) {
    m_symbol = Convertsymbol(code);
    itemBox->setEditText(m_symbol);
    if (itemBox->lineEdit())
        itemBox->lineEdit()->selectAll();
    TPriceSource* source = TPriceSource::last();
    if (!source)
        return;
    // The old values are cleared before the new item is looked up, so an empty or unknown code
    // leaves blank labels instead of another instrument's prices.
    if (m_item) {
        stopListening();
        for (int slot = 1; slot <= 4; ++slot)
            label(slot)->clear();
    }
    if (m_symbol.isEmpty())
        return;
    m_item = source->symbolOf(m_symbol);
    if (!m_item)
        return;
    source->AddOnData(m_item, this, [this](TAttrObject* item) { processMessage(item); });
    // In any state but 0 the item is drawn at once, without waiting for a delivery.
    if (source->stateOf(m_item) != 0)
        processMessage(m_item);
}

void TpriceBr::processMessage(void* sender) {
    // The cast cannot check its argument: sender must be a TAttrObject pointer or null.
    const auto* item = static_cast<const TAttrObject*>(sender);
    if (!item)
        return;
    const QLocale c = QLocale::c();
    for (int slot = 1; slot <= 4; ++slot) {
        QLabel* l = label(slot);
        const int id = m_attrs[size_t(slot - 1)];
        if (id < 0) {
            l->clear();
            l->hide();
            continue;
        }
        bool number = false;
        // The raw value decides the side, read with a decimal point whatever the user's locale:
        // 12.5 goes right, a name goes left. Slot 4 is right-aligned in either case.
        c.toDouble(item->getValue(id).trimmed(), &number);
        l->setAlignment(((number || slot == 4) ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignVCenter);
        l->setText(
            multiPriceFormat::attrMap(item, id, -1, pricePrecision, false, 0, false).trimmed());
        // A label only ever grows, so the bar does not jitter as values change length.
        const int w = l->fontMetrics().horizontalAdvance(l->text());
        if (l->minimumWidth() < w)
            l->setMinimumWidth(w);
        l->show();
    }
}

void TpriceBr::setListSymbol(const QString& key) {
    m_listSymbol = key;
    TPriceSource* source = TPriceSource::last();
    if (!source || key.isEmpty())
        return;
    stopWaitingForList();
    // Stored before the request, because processComplete can run inside listOf and cancels by this
    // name.
    m_awaitedList = key;
    // A complete group is taken at once through the event; then nothing is left to wait for.
    if (source->listOf(key, this, [this](const QStringList& m) { processComplete(m); }))
        m_awaitedList.clear();
}

void TpriceBr::processComplete(const QStringList& members) {
    // symbolChange ignores the picker while this is set, so refilling the list cannot switch the
    // instrument by itself.
    m_fillingPicker = true;
    itemBox->clear();
    itemBox->addItems(members);
    m_fillingPicker = false;
    // Waiting ends with the first completion; a later one (after a reconnect) is not ours.
    if (!m_awaitedList.isEmpty() && TPriceSource::last())
        TPriceSource::last()->cancelList(m_awaitedList, this);
    m_awaitedList.clear();
    // An empty group leaves the current instrument and its listener in place.
    if (!members.isEmpty())
        setSymbol(members.first());
}

void TpriceBr::enterSymbol() {
    setSymbol(itemBox->currentText());
}

void TpriceBr::symbolChange(int index) {
    if (!m_fillingPicker && index >= 0)
        setSymbol(itemBox->itemText(index));
}

bool TpriceBr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enterSymbol();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
