/*
 * Builds the panel for working a part of an order, and the dialog around it. LoadOrder copies the
 * source order into a work order owned by the panel, computes the quantity still available and
 * fills the fields; the quantity and percentage edits then update each other. FSubmitClick checks
 * the entry, writes it into the work order and passes that to OnSubmitWork, and the dialog closes
 * only when this reports success. The dialog relays the panel's callbacks and applies its lock
 * settings when it is shown.
 */
#include "WorkingForm.h"

#include "AcctEdit.h"
#include "Account.h"
#include "AccountModel.h"
#include "AttrObject.h"
#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2Utils.h"
#include "RecordServices.h"
#include "Kx2ApplicationProfile.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubOrder.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Upper bound of the figure workQtyText formats; it stays below 2,147,483,647, the largest signed
// 32-bit number.
constexpr qint64 kWorkShownQtyCap = 2100000000;

bool workEntitled(const char* code) {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    // Without a session nothing is entitled, so the choices that depend on a right are left out.
    return s && s->CheckEntitlement(QString::fromLatin1(code));
}

QString workQtyText(qint64 qty) {
    return rt::FormatFloat(QStringLiteral("#,##0"), double(qty > kWorkShownQtyCap ? kWorkShownQtyCap : qty));
}

// The whole part of a quantity as a 64-bit integer, 0 for what does not fit.
qint64 workWholeQty(double qty) {
    // Converting a double that is not finite or does not fit is undefined in C++. The bound lies
    // just below the 64-bit maximum of about 9.22e18. 1500.7 gives 1500.
    if (!std::isfinite(qty) || std::fabs(qty) > 9e18)
        return 0;
    return qint64(std::trunc(qty));
}

QString workPreference(const QString& key) {
    return TRecordServices::Instance().Preference(key);
}

}  // namespace

TOrderWorking::TOrderWorking(QWidget* owner) : QFrame(owner), m_work(std::make_unique<TzubOrder>()) {
    setObjectName(QStringLiteral("OrderWorking"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Fills one grid row with the label in column 1, the field in column 2 and an optional lock
    // box in column 3, then moves on to the next row.
    const auto add = [&](const char* name, const QString& caption, QWidget* field,
                         QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(name));
        grid->addWidget(label, row, 1);
        grid->addWidget(field, row, 2);
        if (extra)
            grid->addWidget(extra, row, 3);
        ++row;
        return label;
    };
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto combo = [this](const char* name) {
        auto* c = new Fennick::TColorCombobox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto check = [this](const char* name) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    FAccountEdit = new TAccountEdit(this);
    FAccountEdit->setObjectName(QStringLiteral("FAccountEdit"));
    FAccountEdit->setEnabled(false);
    add("FAccountLabel", QStringLiteral("Account"), FAccountEdit);
    FOrderNumEdit = edit("FOrderNumEdit");
    FOrderNumEdit->setEnabled(false);
    add("lOrderNum", QStringLiteral("Order No"), FOrderNumEdit);
    FOrderSideCBBox = combo("FOrderSideCBBox");
    FOrderSideCBBox->addItems({QStringLiteral("BUY"), QStringLiteral("SELL")});
    FOrderSideCBBox->setEnabled(false);
    add("lOrderSide", QStringLiteral("Order Side"), FOrderSideCBBox);
    FSymbolEdit = edit("FSymbolEdit");
    FSymbolEdit->setEnabled(false);
    add("FSymbolLabel", QStringLiteral("Symbol"), FSymbolEdit);
    FPriceCbx = check("FPriceCbx");
    // The row has not advanced yet, so this box lands in column 0 of the price row that the next
    // add call fills.
    grid->addWidget(FPriceCbx, row, 0);
    FPriceEdit = edit("FPriceEdit");
    FPriceEdit->setMaxLength(15);
    cFixedPrice = check("cFixedPrice");
    cFixedPrice->hide();
    add("FPriceLabel", QStringLiteral("Price"), FPriceEdit, cFixedPrice);
    AvailableQty = edit("AvailableQty");
    AvailableQty->setEnabled(false);
    add("Label1", QStringLiteral("Available Qty"), AvailableQty);
    FQuantityEdit = edit("FQuantityEdit");
    FQuantityEdit->setMaxLength(11);
    FQuantityEdit->setText(QStringLiteral("0"));
    cFixedQty = check("cFixedQty");
    cFixedQty->hide();
    add("FQuantityLabel", QStringLiteral("Quantity"), FQuantityEdit, cFixedQty);
    Percentage = edit("Percentage");
    cFixedPercentage = check("cFixedPercentage");
    cFixedPercentage->hide();
    add("Label2", QStringLiteral("Percentage"), Percentage, cFixedPercentage);
    cbOrdType = combo("cbOrdType");
    // LO must stay the first item, and the blank one first among the conditions: ClearEntry goes
    // back to index 0 in both.
    cbOrdType->addItem(QStringLiteral("LO"));
    if (workEntitled("OEAO"))
        cbOrdType->addItem(QStringLiteral("AO"));
    add("lOrdType", QStringLiteral("Order Type"), cbOrdType);
    cbCondition = combo("cbCondition");
    cbCondition->addItem(QString());
    if (workEntitled("OEFAK"))
        cbCondition->addItem(QStringLiteral("FAK"));
    if (workEntitled("OEFOK"))
        cbCondition->addItem(QStringLiteral("FOK"));
    add("lCondition", QStringLiteral("Condition"), cbCondition);
    cbOrderRoute = combo("cbOrderRoute");
    cbOrderRoute->setEditable(true);
    cbOrderRoute->addItems({QStringLiteral("SHSE"), QStringLiteral("SZSE"),
                            QStringLiteral("SEHK_NASD"), QStringLiteral("SEHK_2")});
    add("OrderRoute", QStringLiteral("OrderRoute"), cbOrderRoute)->hide();
    // Hidden but still in use: LoadOrder writes the order's exchange into it, and FSubmitClick and
    // FillWorkOrder read it back.
    cbOrderRoute->hide();
    cmbCCOGInvestorID = combo("cmbCCOGInvestorID");
    lblCCOGInvestorID = add("lblCCOGInvestorID", QStringLiteral("CCOG Investor\nID"), cmbCCOGInvestorID);
    lblCCOGInvestorID->hide();
    cmbCCOGInvestorID->hide();
    WorktoORVOcbx = check("WorktoORVOcbx");
    WorktoORVOLabel = new QLabel(QStringLiteral("Work To ORVO"), this);
    WorktoORVOLabel->setObjectName(QStringLiteral("WorktoORVOLabel"));
    grid->addWidget(WorktoORVOcbx, row, 1, Qt::AlignRight);
    grid->addWidget(WorktoORVOLabel, row, 2);
    ++row;
    // Read once, while the panel is built; hidden boxes also switch the ORVO route off at Submit,
    // which asks for a visible box.
    const bool orvo = workEntitled("ORVOWork");
    WorktoORVOcbx->setVisible(orvo);
    WorktoORVOLabel->setVisible(orvo);
    FSubmit = new QPushButton(QStringLiteral("Submit"), this);
    FSubmit->setObjectName(QStringLiteral("FSubmit"));
    FClear = new QPushButton(QStringLiteral("Clear"), this);
    FClear->setObjectName(QStringLiteral("FClear"));
    FClear->setEnabled(false);
    grid->addWidget(FSubmit, row, 1);
    grid->addWidget(FClear, row, 2);

    connect(FSubmit, &QPushButton::clicked, this, [this] { FSubmitClick(); });
    connect(FClear, &QPushButton::clicked, this, [this] { FClearClick(); });
    // textChanged also fires when code sets the text, so filling one of these two edits updates
    // the other; m_guard keeps that from going round in circles.
    connect(FQuantityEdit, &QLineEdit::textChanged, this, [this] { FQuantityEditChange(); });
    connect(Percentage, &QLineEdit::textChanged, this, [this] { PercentageChange(); });
    connect(FPriceEdit, &QLineEdit::editingFinished, this, [this] { FPriceEditExit(); });
    // textEdited leaves out texts set by code, so a price loaded from the order does not count as
    // typed.
    connect(FPriceEdit, &QLineEdit::textEdited, this, [this] { m_priceTyped = true; });
    connect(cFixedPrice, &QCheckBox::clicked, this, [this] { cFixedPriceClick(); });
    connect(cFixedQty, &QCheckBox::clicked, this, [this] { cFixedQtyClick(); });
    connect(cFixedPercentage, &QCheckBox::clicked, this, [this] { cFixedPercentageClick(); });
    // Lets a click on the label toggle the box beside it.
    WorktoORVOLabel->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(FPriceEdit), static_cast<QWidget*>(FQuantityEdit),
                       static_cast<QWidget*>(Percentage), static_cast<QWidget*>(cmbCCOGInvestorID)})
        w->installEventFilter(this);
}

TOrderWorking::~TOrderWorking() {
    // The registered callback captures this panel and must be gone before it is.
    unlisten();
}

void TOrderWorking::listen(const QString& symbol) {
    // One symbol is listened to at a time. The old registration goes first because unlisten finds
    // it by the symbol still in m_symbol.
    unlisten();
    m_symbol = symbol;
    TRecordServices::Instance().AddOnData(symbol, this, [this] { OnSymbolData(); });
}

void TOrderWorking::unlisten() {
    if (!m_symbol.isEmpty())
        TRecordServices::Instance().DeleteOnData(m_symbol, this);
    m_symbol.clear();
}

bool TOrderWorking::eventFilter(QObject* watched, QEvent* event) {
    if (watched == WorktoORVOLabel && event->type() == QEvent::MouseButtonRelease) {
        WorktoORVOcbx->setChecked(!WorktoORVOcbx->isChecked());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Shift+Tab arrives as Key_Backtab, so walking backwards keeps Qt's own focus order.
        if (key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Candidates in order of preference; null entries are skipped and the first one that is
        // enabled, visible and focusable gets the focus. From the quantity, an enabled Percentage
        // is next; with Percentage disabled, FSubmit is.
        QList<QWidget*> next;
        if (watched == FPriceEdit)
            next = {FQuantityEdit, Percentage, cmbCCOGInvestorID};
        else if (watched == FQuantityEdit)
            next = {Percentage->isEnabled() ? nullptr : FSubmit, Percentage, cmbCCOGInvestorID};
        else if (watched == Percentage)
            next = {FQuantityEdit->isEnabled() ? nullptr : FSubmit, FPriceEdit, FSubmit};
        else if (watched == cmbCCOGInvestorID)
            next = {FSubmit};
        for (QWidget* w : next) {
            if (w && w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus();
                return true;
            }
        }
    }
    // When no candidate qualifies, the key goes on to the widget's normal handling.
    return false;
}

qint64 TOrderWorking::QuantityValue() const {
    qint64 out = 0;
    // "1,500" reads as 1500. An unreadable text reads as 0, which FSubmitClick refuses.
    return rt::TryStrToInt64(StripCommas(FQuantityEdit->text().trimmed()), out) ? out : 0;
}

double TOrderWorking::PriceValue() const {
    return rt::StrToFloatDef(FPriceEdit->text().trimmed(), 0);
}

double TOrderWorking::PercentageValue() const {
    return rt::StrToFloatDef(Percentage->text().trimmed(), 0);
}

void TOrderWorking::showQuantity(qint64 qty) {
    FQuantityEdit->setText(workQtyText(qty));
}

void TOrderWorking::SetQuantityValue(qint64 qty) {
    showQuantity(qty);
}

void TOrderWorking::LoadOrder(const TzubOrder* order, int focusField) {
    if (!order)
        return;
    m_work->reset();
    m_work->assign(*order);
    // Set before the quantity is shown, because FQuantityEditChange divides by it. It is the full
    // order quantity, so percentages refer to the whole order and not to what is left.
    BaseQty = order->qty;
    double available = 0;
    if (order->IsParentWorkOrder()) {
        double committed = 0;
        QTime latest;
        const TzubOrder* latestChild = nullptr;
        if (TElHashList* children = order->GetChildWorkOrderList()) {
            for (int i = 0; i < children->Count(); ++i) {
                const auto* child = static_cast<const TzubOrder*>(children->GetByIndex(i));
                if (!child)
                    continue;
                const int s = child->status;
                // In these four states a child takes up only what it filled, in others its full
                // quantity. An order of 10,000 with a child of 4,000 in state 4 that filled 1,000,
                // and another of 2,000 in state 0, has 3,000 committed and 7,000 available.
                committed += (s == 3 || s == 4 || s == 7 || s == -1) ? child->fillQty : child->qty;
                // An unreadable time never replaces the candidate; it keeps no dialog closed.
                const QTime t = QTime::fromString(child->createTime.trimmed(), QStringLiteral("H:mm:ss"));
                // The first child is taken even with an unreadable time, and the first readable
                // time then replaces it. Equal times keep the earlier child. The times hold no
                // date, so they compare within one day.
                if (!latestChild || (t.isValid() && (!latest.isValid() || t > latest))) {
                    if (!latestChild || t.isValid()) {
                        latestChild = child;
                        latest = t;
                    }
                }
            }
        }
        // Kept for RefreshInvestorIDs, which offers the latest child's ID ahead of the order's
        // own.
        if (latestChild && !latestChild->GetCCOGInvestorID().isEmpty())
            m_childInvestorId = latestChild->GetCCOGInvestorID();
        available = order->qty - committed;
    } else {
        // An order of 10,000 with 3,000 filled and 2,000 queued leaves 5,000.
        available = order->qty - order->fillQty - order->CalculateQueuQty();
    }
    // An order committed beyond its quantity shows 0 and not a negative number; a fraction is cut
    // off.
    m_available = std::max<qint64>(0, workWholeQty(available));
    AvailableQty->setText(workQtyText(m_available));
    FAccountEdit->setText(order->account);
    FOrderNumEdit->setText(order->zubOrderNo);
    // The box only displays the side: the price and investor checks use m_work->side, and
    // FillWorkOrder does not read the box.
    if (order->side == 0) {
        FOrderSideCBBox->setCurrentIndex(0);
    } else if (order->side == 1) {
        FOrderSideCBBox->setCurrentIndex(1);
    }
    FSymbolEdit->setText(order->symbol);
    // An order without a price leaves the box unticked, which turns off the price limit and the
    // direction question.
    if (order->price != 0) {
        FPriceCbx->setChecked(true);
        FPriceEdit->setText(rt::FloatToStr(order->price));
    } else {
        FPriceCbx->setChecked(false);
        FPriceEdit->clear();
    }
    // Starts at the order's own price, so the direction question stays silent until another price
    // is entered.
    EnteredPrice = order->price;
    const QString out = workPreference(QStringLiteral("WorkOrderQtyOut"));
    // Only the preference "0" starts the entry at zero; otherwise the whole available quantity is
    // proposed.
    showQuantity(out == QLatin1String("0") ? 0 : m_available);
    cbOrderRoute->setEditText(order->exchange);
    FClear->setEnabled(true);
    QLineEdit* focused = focusField == 1 ? FQuantityEdit : FPriceEdit;
    focused->setFocus();
    focused->selectAll();
    if (!order->symbol.isEmpty()) {
        // A record already at hand gives the lot size now; otherwise the panel waits for the
        // symbol's data.
        const TRecordServices::SymbolItem item = TRecordServices::Instance().symbolOf(order->symbol);
        if (item.has())
            OnSymbolData();
        else
            listen(order->symbol);
    }
    // The search keeps a second LoadOrder from adding the item twice.
    if (OddLotMode && cbCondition->findText(QStringLiteral("ODD LOT")) < 0)
        cbCondition->addItem(QStringLiteral("ODD LOT"));
    if (OnRouteShown)
        OnRouteShown(false);
    m_orderInvestorId = order->GetCCOGInvestorID();
    // Only an order that carries an investor ID shows the ID box.
    if (!m_orderInvestorId.isEmpty()) {
        m_investorMode = true;
        if (OnInvestorIDShown)
            OnInvestorIDShown(true);
        RefreshInvestorIDs();
    }
}

void TOrderWorking::OnSymbolData() {
    const TRecordServices::SymbolItem item = TRecordServices::Instance().symbolOf(m_work->symbol);
    if (!item.item)
        return;
    int lot = 0;
    // An unreadable or non-positive lot leaves the last known one in force.
    if (rt::TryStrToInt(item.item->getValue(24).trimmed(), lot) && lot > 0)
        m_lot = lot;
}

void TOrderWorking::RefreshInvestorIDs() {
    if (!m_investorMode)
        return;
    QStringList candidates;
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        if (TAccount* account = model->GetAccountInfo(FAccountEdit->text().trimmed()))
            candidates = account->GetCCOGInvestorID().split(u',', Qt::SkipEmptyParts);
    }
    // The order's own ID is offered even when the account does not list it: an account with
    // "A1,B2" and an order with "C3" give C3, A1, B2.
    if (!candidates.contains(m_orderInvestorId))
        candidates.prepend(m_orderInvestorId);
    // Read before clear() empties the box. A choice already made wins over the latest child's ID,
    // and that over the order's own, as long as the candidates contain it.
    const QString previous = cmbCCOGInvestorID->currentText();
    cmbCCOGInvestorID->clear();
    cmbCCOGInvestorID->addItems(candidates);
    QString pick = m_orderInvestorId;
    if (!previous.isEmpty() && candidates.contains(previous))
        pick = previous;
    else if (!m_childInvestorId.isEmpty() && candidates.contains(m_childInvestorId))
        pick = m_childInvestorId;
    cmbCCOGInvestorID->setCurrentIndex(candidates.indexOf(pick));
    lblCCOGInvestorID->setVisible(true);
    cmbCCOGInvestorID->setVisible(true);
}

void TOrderWorking::SetLockMode(bool value) {
    LockMode = value;
    if (value) {
        cFixedPrice->show();
        cFixedQty->show();
        cFixedPercentage->show();
    }
}

// Call this before LoadOrder, which adds the ODD LOT condition only in this mode.
void TOrderWorking::SetOddLotMode(bool value) {
    OddLotMode = value;
    if (value) {
        WorktoORVOcbx->hide();
        WorktoORVOLabel->hide();
    }
}

void TOrderWorking::FQuantityEditChange() {
    // While the guard is up, setting the percentage below does not run PercentageChange, which
    // would round the quantity to whole lots as the user types.
    if (m_guard)
        return;
    m_guard = true;
    const QString typed = FQuantityEdit->text();
    const qint64 qty = QuantityValue();
    if (!typed.isEmpty() && qty != 0) {
        const QString formatted = workQtyText(qty);
        if (formatted != typed) {
            // The caret keeps its distance from the end, since separators are added to its left.
            // With "1234" and the caret after the 2, two digits follow; in "1,234" the caret goes
            // to position 3, again before the 34.
            const int fromEnd = typed.size() - FQuantityEdit->cursorPosition();
            FQuantityEdit->setText(formatted);
            FQuantityEdit->setCursorPosition(std::max(0, int(formatted.size()) - fromEnd));
        }
    }
    // Rounded to two decimals: 1,000 of 3,000 is 33.333 percent, times 100 rounds to 3333, and the
    // field shows 33.33. A base of zero is skipped to avoid dividing by it.
    if (BaseQty != 0)
        Percentage->setText(rt::FloatToStr(std::round(double(qty) / BaseQty * 100 * 100) / 100));
    m_guard = false;
}

void TOrderWorking::PercentageChange() {
    if (m_guard)
        return;
    m_guard = true;
    // More than 100 percent counts as 100, and an unreadable text as 0.
    const double pct = std::min(100.0, PercentageValue());
    const qint64 lot = m_lot > 0 ? m_lot : 1;
    // Rounded down to whole lots: 33 percent of 10,000 is 3,300, which with a lot of 500 becomes
    // 3,000.
    qint64 qty = (workWholeQty(std::floor(pct * BaseQty / 100)) / lot) * lot;
    // The available quantity need not be a whole number of lots, so the result may not be one
    // either; FSubmitClick rounds again.
    qty = std::clamp<qint64>(qty, 0, m_available);
    showQuantity(qty);
    m_guard = false;
}

void TOrderWorking::FPriceEditExit() {
    // A price typed and then left for Submit is the one the direction question judges;
    // left for another field it is not.
    if (FSubmit->hasFocus())
        EnteredPrice = PriceValue();
    m_priceTyped = false;
    if (!FPriceCbx->isChecked() || m_work->price == 0)
        return;
    const double p = PriceValue();
    // A buy may not go above the order's price nor a sell below it. For a buy at 50, an entry of
    // 50.5 goes back to 50 and 49.5 stays. EnteredPrice was taken before this, so the question at
    // Submit still knows the price typed.
    if ((m_work->side == 0 && p > m_work->price) || (m_work->side == 1 && p < m_work->price))
        FPriceEdit->setText(rt::FloatToStr(m_work->price));
}

void TOrderWorking::cFixedPriceClick() {
    FPriceEdit->setEnabled(!cFixedPrice->isChecked());
    // Price and percentage share this callback; the second argument tells them apart, 0 for the
    // price and 1 for the percentage.
    if (OnFixedValueChange)
        OnFixedValueChange(cFixedPrice->isChecked(), 0, PriceValue());
}

void TOrderWorking::cFixedQtyClick() {
    // In PERCENTAGE mode the quantity edit stays disabled whatever this box says, since FormShow
    // locked it.
    if (WorkMode.toUpper() != QLatin1String("PERCENTAGE"))
        FQuantityEdit->setEnabled(!cFixedQty->isChecked());
    // The callback takes an int, so a larger quantity is cut to INT_MAX before the conversion.
    if (OnFixedQtyChange)
        OnFixedQtyChange(cFixedQty->isChecked(), int(std::min<qint64>(QuantityValue(), INT_MAX)));
}

void TOrderWorking::cFixedPercentageClick() {
    if (WorkMode.toUpper() != QLatin1String("QTY"))
        Percentage->setEnabled(!cFixedPercentage->isChecked());
    if (OnFixedValueChange)
        OnFixedValueChange(cFixedPercentage->isChecked(), 1, PercentageValue());
}

void TOrderWorking::ClearEntry() {
    // Disabled fields are locked by a fixed value or by the work mode, and keep what they show.
    if (FQuantityEdit->isEnabled())
        FQuantityEdit->setText(QStringLiteral("0"));
    if (Percentage->isEnabled())
        Percentage->clear();
    if (FPriceEdit->isEnabled())
        FPriceEdit->setText(QStringLiteral("0.0"));
    cbOrdType->setCurrentIndex(0);
    cbCondition->setCurrentIndex(0);
}

void TOrderWorking::FClearClick() {
    ClearEntry();
}

void TOrderWorking::PrepareWorkOrder() {
    FillWorkOrder();
}

void TOrderWorking::FillWorkOrder() {
    // Overwrites just the entered fields; the side and the rest stay as LoadOrder copied them from
    // the source order.
    m_work->account = FAccountEdit->text().trimmed();
    m_work->symbol = FSymbolEdit->text().trimmed();
    m_work->price = PriceValue();
    m_work->qty = double(QuantityValue());
    m_work->exchange = cbOrderRoute->currentText();
    if (cmbCCOGInvestorID->isVisible() && !m_orderInvestorId.isEmpty())
    {
        // The ID copied from the source order is removed first, so that the list holds one such
        // entry and it is the chosen one.
        m_work->extraAttrs.removeIf(
            [](const QString& a) { return a.startsWith(QLatin1String("CCOGInvestorID=")); });
        m_work->extraAttrs << QStringLiteral("CCOGInvestorID=") + cmbCCOGInvestorID->currentText();
    }
    // The bits below are added and not cleared when another choice is made, so the caller has to
    // restore the instruction after an attempt that was not sent.
    if (cbOrdType->currentText() == QLatin1String("AO"))
        m_work->instruction |= 0x200;
    const QString condition = cbCondition->currentText();
    if (condition == QLatin1String("FAK"))
        m_work->instruction |= 0x80;
    else if (condition == QLatin1String("FOK"))
        m_work->instruction |= 0x100;
    else if (condition == QLatin1String("ODD LOT"))
        m_work->instruction |= 3;
}

void TOrderWorking::FSubmitClick() {
    if (!FAccountEdit->ValidateAccountId()) {
        rt::DialogRequest request;
        request.caption = QStringLiteral("System Alert");
        request.text = QStringLiteral("Account Invalid");
        request.type = rt::mtError;
        request.buttons = rt::mbOK;
        request.parent = this;
        rt::ShowDialog(request);
        return;
    }
    if (cbOrderRoute->currentText().isEmpty()) {
        KX2ShowMessage(QStringLiteral("Please choose a orderroute!"));
        return;
    }
    // A click on Submit straight from the price edit leaves it for Submit.
    if (m_priceTyped) {
        EnteredPrice = PriceValue();
        m_priceTyped = false;
    }
    // The price of the source order. It must be read before PrepareWorkOrder replaces it with the
    // entered one.
    const double p = m_work->price;
    // The price limit holds at Submit too, not only when the price edit is left.
    if (FPriceCbx->isChecked() && p != 0) {
        const double typed = PriceValue();
        if ((m_work->side == 0 && typed > p) || (m_work->side == 1 && typed < p))
            FPriceEdit->setText(rt::FloatToStr(p));
    }
    const QString confirmPri = workPreference(QStringLiteral("ConfirmationWorkOrdPri"));
    if (IsSwitchOn(confirmPri) && FPriceCbx->isChecked() && p != 0) {
        // Judged by EnteredPrice, because the field itself may have just been put back to the
        // limit. The tolerance of 1e-8 keeps rounding noise from raising the question.
        QString question;
        if (m_work->side == 0 && EnteredPrice - p > 1e-8)
            question = QStringLiteral(
                "Work order cannot change up price, you change will be failed and the original "
                "price will be kept, do you still want to submit this change order?");
        else if (m_work->side == 1 && EnteredPrice - p < -1e-8)
            question = QStringLiteral(
                "Work order cannot change down price, you change will be failed and the original "
                "price will be kept, do you still want to submit this change order?");
        if (!question.isEmpty() &&
            rt::MessageDlg(question, rt::mtWarning, rt::mbYesNo) != rt::mrYes) {
            // After a refusal the next Submit does not ask again about a price that is no longer
            // in the field.
            EnteredPrice = p;
            return;
        }
    }
    // Taken before FillWorkOrder adds its bits. The refusals after this point put it back, or a
    // choice of FAK followed by FOK would send both bits.
    const int savedInstruction = m_work->instruction;
    PrepareWorkOrder();
    const qint64 qty = QuantityValue();
    // Compared before any rounding: with 10,400 available an entry of 10,500 is refused, although
    // a lot of 1,000 would bring it down to 10,000.
    if (m_available < qty) {
        m_work->instruction = savedInstruction;
        KX2ShowMessage(QStringLiteral("Warning : Work Quantity is larger than Available Quantity!"));
        return;
    }
    const bool orvo = WorktoORVOcbx->isVisible() && WorktoORVOcbx->isChecked();
    // Odd lots pass unrounded in odd lot mode, on the ORVO route, and while no lot size is known.
    const bool rounding = m_lot > 0 && !OddLotMode && !orvo;
    qint64 rounded = qty;
    if (rounding) {
        // With a lot of 1,000, an entry of 2,700 becomes 2,000. The profile switch decides only
        // whether the user is asked first; without it the quantity is rounded without a question.
        rounded = (qty / m_lot) * m_lot;
        if (rounded != qty && TKx2ApplicationProfile::GetInstance().EnableWorkLotCheck &&
            rt::MessageDlg(QStringLiteral("You are slicing odd lot order, please press OK to "
                                          "round to board lot and continue."),
                           rt::mtWarning, rt::mbOKCancel) != rt::mrOk) {
            m_work->instruction = savedInstruction;
            return;
        }
        // PrepareWorkOrder stored the quantity as entered, so the rounded one has to replace it.
        m_work->qty = double(rounded);
        if (rounded != qty)
            showQuantity(rounded);
    }
    // Also catches an entry below one lot: 700 with a lot of 1,000 rounds to 0.
    if (rounded == 0) {
        m_work->instruction = savedInstruction;
        KX2ShowMessage(QStringLiteral("Warning : Work Quantity is 0!"));
        return;
    }
    // The prefix test covers routes such as SEHK_NASD and SEHK_2 as well as SEHK itself.
    const QString exch = m_work->exchange.toUpper();
    if (exch.startsWith(QLatin1String("SEHK")) && !workEntitled("SEHKTrade")) {
        m_work->instruction = savedInstruction;
        KX2ShowMessage(QStringLiteral("You CANNOT Trade Stock"));
        return;
    }
    if (exch == QLatin1String("HKFE") && !workEntitled("HKFETrade")) {
        m_work->instruction = savedInstruction;
        KX2ShowMessage(QStringLiteral("You CANNOT Trade Future"));
        return;
    }
    // Replaced after the entitlement checks, so working to ORVO still needs the right for the
    // route that was entered.
    if (orvo)
        m_work->exchange = QStringLiteral("ORVO");
    // A sell must carry an investor ID exactly when its source order has one; a buy is not
    // checked.
    if (m_work->side == 1) {
        const QString text = cmbCCOGInvestorID->currentText();
        if (!m_orderInvestorId.isEmpty() && text.isEmpty()) {
            m_work->instruction = savedInstruction;
            KX2ShowMessage(QStringLiteral("CCOG InvestorID cannot be empty!"));
            return;
        }
        if (m_orderInvestorId.isEmpty() && !text.isEmpty()) {
            m_work->instruction = savedInstruction;
            KX2ShowMessage(
                rt::moduleText(QStringLiteral("Invalid  CCOG InvestorID [%1]! The CCOG InvestorID "
                                              "should be null!"))
                    .arg(text));
            return;
        }
    }
    // With no callback bound the order counts as not sent. The callback borrows the work order,
    // which the panel keeps and fills again on the next attempt.
    const bool sent = OnSubmitWork && OnSubmitWork(this, m_work.get());
    if (!sent) {
        // Nothing went out: the entry stays for another try, without the bits just added.
        m_work->instruction = savedInstruction;
        return;
    }
    // The panel closes whatever dialog holds it; in a window of another kind it just stays open.
    if (auto* form = qobject_cast<QDialog*>(window()))
        form->accept();
}

TWorkingForm::TWorkingForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("WorkingForm"));
    setWindowTitle(QStringLiteral("Order Working"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Frame = new TOrderWorking(this);
    layout->addWidget(Frame);
    // The dialog's own callbacks are looked up when the panel calls, so they may be bound after
    // construction; the receiver gets the dialog as the sender.
    Frame->OnSubmitWork = [this](QObject*, TzubOrder* work) { return OnWork && OnWork(this, work); };
    Frame->OnFixedValueChange = [this](bool t, int k, double v) {
        if (OnFixedValueChange)
            OnFixedValueChange(t, k, v);
    };
    Frame->OnFixedQtyChange = [this](bool t, int q) {
        if (OnFixedQtyChange)
            OnFixedQtyChange(t, q);
    };
    Frame->OnInvestorIDShown = [this](bool s) { InvestorIDShown = s; };
    Frame->OnRouteShown = [this](bool s) { RouteShown = s; };
}

void TWorkingForm::SetOddLotMode(bool value) {
    OddLotMode = value;
    Frame->SetOddLotMode(value);
}

void TWorkingForm::LoadOrder(const TzubOrder* order, int focusField) {
    Frame->LoadOrder(order, focusField);
}

void TWorkingForm::SetLockMode(bool value) {
    LockMode = value;
    Frame->SetLockMode(value);
}

void TWorkingForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // running FormShow then would overwrite what the user typed.
    if (!event->spontaneous())
        FormShow();
}

void TWorkingForm::FormShow() {
    // The lock settings must be in place before the dialog is shown, and the order loaded, since
    // LoadOrder writes the price and the quantity regardless of locks.
    if (LockMode) {
        if (FixedPrice) {
            Frame->FPriceEdit->setText(rt::FloatToStr(FixedPriceValue));
            // setChecked does not emit clicked, so the panel's handler does not run: the edit is
            // disabled by hand, and the owner is not told of a value it supplied itself.
            Frame->cFixedPrice->setChecked(true);
            Frame->FPriceEdit->setEnabled(false);
        }
        if (FixedQty) {
            Frame->SetQuantityValue(FixedQtyValue);
            Frame->cFixedQty->setChecked(true);
            Frame->FQuantityEdit->setEnabled(false);
        }
        if (FixedPercentage) {
            // This runs PercentageChange, which derives the quantity from BaseQty and m_available,
            // so both must have been loaded by now.
            Frame->Percentage->setText(rt::FloatToStr(FixedPercentageValue));
            Frame->cFixedPercentage->setChecked(true);
            Frame->Percentage->setEnabled(false);
        }
    }
    // The panel needs the mode too: its lock boxes must not enable an edit that the mode keeps
    // disabled.
    Frame->WorkMode = WorkMode;
    if (Frame->FPriceEdit->isEnabled())
        Frame->FPriceEdit->setFocus();
    const QString mode = WorkMode.toUpper();
    // The mode names the field the user fills in; the other is disabled and follows through the
    // change handlers.
    if (mode == QLatin1String("QTY"))
        Frame->Percentage->setEnabled(false);
    else if (mode == QLatin1String("PERCENTAGE"))
        Frame->FQuantityEdit->setEnabled(false);
}
