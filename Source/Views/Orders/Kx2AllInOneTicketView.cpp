#include "Kx2AllInOneTicketView.h"

#include "AcctEdit.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "OrderEntryShared.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

using Fennick::TeButton;

namespace {

QString ticketText(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool preferenceOn(const char* key) {
    return TUserConfigMgr::GetInstance().GetBooleanValue("Preference", QString::fromLatin1(key));
}

bool entitled(const char* right) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(right));
}

QLabel* ticketLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

Fennick::TColorCheckBox* fixBox(QWidget* parent, const char* name) {
    auto* box = new Fennick::TColorCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(16, 16);
    return box;
}

QString countText(double value) {
    return rt::FormatFloat(QStringLiteral("#,##0.###"), value);
}

}  // namespace

TKx2AllInOneTicketView::TKx2AllInOneTicketView(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Kx2AllInOneTicketView"));
    resize(138, 144);
    lblAcct = ticketLabel(this, "lblAcct", ticketText("Account"));
    lblSymbol = ticketLabel(this, "lblSymbol", ticketText("Symbol"));
    lblQty = ticketLabel(this, "lblQty", ticketText("Qty"));
    lblType = ticketLabel(this, "lblType", ticketText("Type"));
    lblRefID = ticketLabel(this, "lblRefID", ticketText("Ref ID"));
    lblSymbolName = ticketLabel(this, "lblSymbolName", {});
    editAccount = new TAccountEdit(this);
    editAccount->setObjectName(QStringLiteral("editAccount"));
    eBSymbol = new TSymbolHistoryEdit(this);
    eBSymbol->setObjectName(QStringLiteral("eBSymbol"));
    editQty = new TQuantityEdit(this);
    editQty->setObjectName(QStringLiteral("editQty"));
    editQty->SetLotSize(1000);
    editQty->SetMinValue(0);
    editQty->SetMaxValue(0);
    cmbConditionType = new Fennick::TColorCombobox(this);
    cmbConditionType->setObjectName(QStringLiteral("cmbConditionType"));
    cmbConditionType->setEditable(false);
    eRefID = new Fennick::TColorEdit(this);
    eRefID->setObjectName(QStringLiteral("eRefID"));
    cSFixedAcct = fixBox(this, "cSFixedAcct");
    cSFixedSymbol = fixBox(this, "cSFixedSymbol");
    cSFixedQty = fixBox(this, "cSFixedQty");
    cSFixedType = fixBox(this, "cSFixedType");
    btnMore = new TeButton(this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setText(ticketText("More >"));
    btnLoadOpenQty = new TeButton(this);
    btnLoadOpenQty->setObjectName(QStringLiteral("btnLoadOpenQty"));
    btnLoadOpenQty->setText(ticketText("Open Qty"));
    btnLoadOpenQty->setToolTip(ticketText("Load Open Qty"));

    pmMoreType = new QMenu(this);
    pmMoreType->setObjectName(QStringLiteral("pmMoreType"));
    menuAHFT = pmMoreType->addAction(ticketText("T + 1"));
    menuAHFT->setCheckable(true);
    menuShortSell = pmMoreType->addAction(ticketText("Short Sell"));
    menuShortSell->setCheckable(true);
    menuN1 = pmMoreType->addSeparator();
    menuLoadDefQty = pmMoreType->addAction(ticketText("Load Default Qty") + QStringLiteral(": 0"));
    menuLoadDefQty->setCheckable(true);
    menuLoadOpenQty = pmMoreType->addAction(ticketText("Load Open Qty"));
    menuLoadOpenQty->setCheckable(true);
    menuN2 = pmMoreType->addSeparator();
    menuEditDefQty = pmMoreType->addAction(ticketText("Edit Default Qty"));
    menuEditRightClickQty = pmMoreType->addAction(ticketText("Edit Right-click Quantity"));

    connect(menuAHFT, &QAction::triggered, this, [this] { menuAHFTClick(); });
    connect(menuShortSell, &QAction::triggered, this, [this] { menuShortSellClick(); });
    // The two loading items are a radio group; their handlers do the toggling themselves.
    connect(menuLoadDefQty, &QAction::triggered, this, [this] {
        menuLoadDefQty->setChecked(!menuLoadDefQty->isChecked());
        menuLoadDefQtyClick();
    });
    connect(menuLoadOpenQty, &QAction::triggered, this, [this] {
        menuLoadOpenQty->setChecked(!menuLoadOpenQty->isChecked());
        menuLoadOpenQtyClick();
    });
    connect(menuEditDefQty, &QAction::triggered, this, [this] { menuEditDefQtyClick(); });
    connect(menuEditRightClickQty, &QAction::triggered, this,
            [this] { menuEditRightClickQtyClick(); });
    connect(btnMore, &QAbstractButton::clicked, this, [this] {
        pmMoreType->popup(btnMore->mapToGlobal(QPoint(btnMore->width() + 1, 0)));
    });
    connect(btnLoadOpenQty, &QAbstractButton::clicked, this, [this] { menuLoadOpenQtyClick(); });
    auto fixer = [this](Fennick::TColorCheckBox* box, QWidget* field) {
        connect(box, &QCheckBox::toggled, this, [field](bool on) { field->setEnabled(!on); });
    };
    fixer(cSFixedAcct, editAccount);
    fixer(cSFixedSymbol, eBSymbol);
    fixer(cSFixedQty, editQty);
    fixer(cSFixedType, cmbConditionType);
    editAccount->OnExit = [this](QObject*) { editAccountExit(); };
    eBSymbol->OnExit = [this](QObject*) { cmbSymbolExit(); };
    eBSymbol->OnDropDown = [this](QObject*) {
        if (FSymbolListOn)
            cmbSymbolDropDown();
    };
    if (eBSymbol->lineEdit())
        eBSymbol->lineEdit()->installEventFilter(this);
    eBSymbol->installEventFilter(this);
    editQty->installEventFilter(this);
    editAccount->installEventFilter(this);
    editQty->OnButtonClick = [this](QObject*) { QtyButtonClick(); };
}

TKx2AllInOneTicketView::~TKx2AllInOneTicketView() {
    FHandles.clear();
    dropSymbolItem();
    dropSymbolList();
    editAccount->OnExit = nullptr;
    eBSymbol->OnExit = nullptr;
    eBSymbol->OnDropDown = nullptr;
    for (QObject* o : std::initializer_list<QObject*>{eBSymbol, editQty, editAccount})
        o->removeEventFilter(this);
    if (eBSymbol->lineEdit())
        eBSymbol->lineEdit()->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// ---- set-up -----------------------------------------------------------------------------

void TKx2AllInOneTicketView::InitialUI() {
    FCapToMax = preferenceOn("AutoRoundDownMaxQty");
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    SetDisableAcctSelection(profile.Mode == 1 && !profile.GetIsMasterLogin());
    FCodes = {QStringLiteral("DayOrder")};
    cmbConditionType->clear();
    cmbConditionType->addItem(ticketText("Day"));
    FT1Exchanges = TUserConfigMgr::GetInstance()
                       .GetStrValue("CLIENT APP", "T1ExchList")
                       .split(QLatin1Char(','), Qt::SkipEmptyParts);
    FSyncSymbol = preferenceOn("SyncSymbol");
    FLoadQty = preferenceOn("AIO_LoadQty");
    FRightFAK = entitled("OEFAK");
    FRightFOK = entitled("OEFOK");
    FRightShortSell = entitled("OEShortS");
    FRightAHFT = entitled("OEAHFT");
    if (FRightFAK) {
        FCodes << QStringLiteral("FAK");
        cmbConditionType->addItem(ticketText("FAK"));
    }
    if (FRightFOK) {
        FCodes << QStringLiteral("FOK");
        cmbConditionType->addItem(ticketText("FOK"));
    }
    cmbConditionType->setCurrentIndex(0);
    connect(cmbConditionType, &QComboBox::currentIndexChanged, this,
            [this](int) { cmbConditionTypeExit(); });
    menuShortSell->setVisible(FRightShortSell);
    DefaultQty = 0;
    RightClickQty = 0;
    menuLoadDefQty->setText(ticketText("Load Default Qty") + QStringLiteral(": 0"));
    menuLoadOpenQty->setText(ticketText("Load Open Qty"));
    menuEditRightClickQty->setText(ticketText("Edit Right-click Quantity"));
    for (QAction* item : {menuLoadDefQty, menuLoadOpenQty, menuEditDefQty, menuN1, menuN2,
                          menuEditRightClickQty})
        item->setVisible(FLoadQty);
    btnLoadOpenQty->setVisible(FLoadQty);
    lblSymbolName->setVisible(ShowSymbolName);
    setAccount(TGlobalSelection::GetInstance().getValue(10));
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    FHandles.push_back(selection.ListenChannel(
        QStringLiteral("10"), [this](TObjectRef e, TObjectRef) { UpdateAccount(e); }, this));
    FHandles.push_back(selection.ListenChannel(
        QStringLiteral("4006"), [this](TObjectRef e, TObjectRef) { UpdateAutoSymbol(e); },
        this));
    setAHFTVisible(false);
    PreferredHeight = 0;
    updateQtySize();
    FThousandKey = preferenceOn("QtyThousandPeriod");
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        FHandles.push_back(hub->ListenChannel(
            kx2cid::QTYSIZEUPDATE, [this](TObjectRef, TObjectRef) { updateQtySize(); }, this));
        FHandles.push_back(hub->ListenChannel(
            kx2cid::COPYORDER, [this](TObjectRef e, TObjectRef) { CopySymbol(e); }, this));
        FHandles.push_back(hub->ListenChannel(
            kx2cid::ORDERENTRYPREF,
            [this](TObjectRef, TObjectRef) { FThousandKey = preferenceOn("QtyThousandPeriod"); },
            this));
    }
    ResetLayout();
}

void TKx2AllInOneTicketView::SetEntrySymbolNameVisible(bool on) {
    ShowSymbolName = on;
    lblSymbolName->setVisible(on);
    ResetLayout();
}

int TKx2AllInOneTicketView::FieldMinWidth() const {
    // Never under 60, and wide enough for a six-digit symbol beside its drop-down arrow.
    return std::max(60, QFontMetrics(font()).horizontalAdvance(QStringLiteral("000000")) + 30);
}

void TKx2AllInOneTicketView::ResetLayout() {
    const QFontMetrics metrics(font());
    // Labels as wide as their longest text, fields wide enough for a symbol and its arrow.
    int labelW = 0;
    for (QLabel* l : {lblAcct, lblSymbol, lblQty, lblType, lblRefID})
        labelW = std::max(labelW, metrics.horizontalAdvance(l->text()) + 4);
    const int w = std::max(FieldMinWidth(), editAccount->width());
    const int h = std::max(21, metrics.height() + 6);
    const int left = labelW + 2;
    auto place = [&](QLabel* label, QWidget* field, int x, int top, int width) {
        label->setGeometry(x, top + 3, labelW, h - 4);
        field->setGeometry(x + labelW + 2, top, width, h);
    };
    int top = 2;
    place(lblAcct, editAccount, 2, top, w);
    cSFixedAcct->move(editAccount->geometry().right() + 3, top + 2);
    top += h + 1;
    place(lblSymbol, eBSymbol, 2, top, w);
    cSFixedSymbol->move(cSFixedAcct->x(), top + 2);
    top += h + 1;
    if (ShowSymbolName) {
        lblSymbolName->setGeometry(left, top, w + 20, metrics.height());
        top += metrics.height() + 1;
    }
    place(lblQty, editQty, 2, top, w);
    cSFixedQty->move(cSFixedAcct->x(), top + 2);
    const int moreW = metrics.horizontalAdvance(QStringLiteral("More >")) + 14;
    const int openW = metrics.horizontalAdvance(btnLoadOpenQty->text()) + 14;
    if (FMode == 1) {
        // Compact: the condition and the reference beside the account and the symbol, the
        // menu buttons beside the quantity.
        const int x = cSFixedAcct->geometry().right() + 6;
        const int w2 = std::max(60, metrics.horizontalAdvance(QStringLiteral("Day")) + 34);
        place(lblType, cmbConditionType, x, editAccount->y(), w2);
        cSFixedType->move(cmbConditionType->geometry().right() + 3, editAccount->y() + 2);
        place(lblRefID, eRefID, x, eBSymbol->y(), w2);
        btnMore->setGeometry(x, editQty->y(), moreW, h);
        btnLoadOpenQty->setGeometry(btnMore->isVisibleTo(this) ? btnMore->geometry().right() + 3 : x,
                                    editQty->y(), openW, h);
        PreferredHeight = editQty->geometry().bottom() + 3;
        return;
    }
    top += h + 1;
    place(lblType, cmbConditionType, 2, top, w);
    cSFixedType->move(cSFixedAcct->x(), top + 1);
    top += h + 1;
    place(lblRefID, eRefID, 2, top, w);
    PreferredHeight = eRefID->geometry().bottom() + 2;
    top += h + 1;
    if (btnMore->isVisibleTo(this) || FLoadQty) {
        btnMore->setGeometry(2, top, moreW, h);
        btnLoadOpenQty->setGeometry(btnMore->isVisibleTo(this) ? btnMore->geometry().right() + 3 : 2,
                                    top, openW, h);
        PreferredHeight = top + h + 2;
    }
}

// ---- the order record -------------------------------------------------------------------

QString TKx2AllInOneTicketView::ConditionCode() const {
    return FCodes.value(cmbConditionType->currentIndex());
}

void TKx2AllInOneTicketView::FireOrderData() {
    if (!OnTicketChange)
        return;
    TzubOrder order;
    order.account = editAccount->text().trimmed();
    order.symbol = eBSymbol->currentText().trimmed();
    order.qty = double(editQty->Value());
    const QString code = ConditionCode();
    if (code == QLatin1String("FAK"))
        order.instruction |= 0x80;
    else if (code == QLatin1String("FOK"))
        order.instruction |= 0x100;
    if (!eRefID->text().isEmpty())
        order.userRef = ZUBHttpEncode(eRefID->text());
    OnTicketChange(this, &order);
}

void TKx2AllInOneTicketView::FireOrderQtyChange() {
    if (!OnQtyChange)
        return;
    TzubOrder order;
    order.qty = double(editQty->Value());
    OnQtyChange(this, &order);
}

// ---- account ----------------------------------------------------------------------------

void TKx2AllInOneTicketView::FireAccountUpdate() {
    if (!editAccount->text().isEmpty())
        editAccountExit();
}

void TKx2AllInOneTicketView::setAccount(const QString& account) {
    if (editAccount->isEnabled() && !OrderEntryShared::HoldsFieldSeparator(account))
        editAccount->setText(account);
}

QString TKx2AllInOneTicketView::getAccount() const {
    return editAccount->text().trimmed();
}

void TKx2AllInOneTicketView::SetDisableAcctSelection(bool locked) {
    if (locked == FAcctLocked && editAccount->isEnabled() == !locked)
        return;
    FAcctLocked = locked;
    editAccount->setEnabled(!locked);
    cSFixedAcct->setEnabled(!locked);
}

void TKx2AllInOneTicketView::editAccountExit() {
    const QString account = editAccount->text().trimmed();
    if (!account.isEmpty() && !OrderEntryShared::HoldsFieldSeparator(account))
        TGlobalSelection::GetInstance().setValue(10, account);
    FireOrderData();
}

void TKx2AllInOneTicketView::UpdateAccount(TObjectRef event) {
    const TAttrObject* values = event.as<TAttrObject>();
    const QString account =
        values ? values->getValue(10) : TGlobalSelection::GetInstance().getValue(10);
    if (account == editAccount->text() || preferenceOn("AcctIndependent") ||
        !editAccount->isEnabled())
        return;
    setAccount(account);
    FireOrderData();
}

void TKx2AllInOneTicketView::cmbSymbolDropDown() {
    // The drop-down lists the members of the typed symbol's series (the manager keeps the list,
    // so a series asked for before fills at once).
    const QString text = eBSymbol->currentText().trimmed();
    TsubMgr* mgr = TsubMgr::last();
    if (text.isEmpty() || !mgr)
        return;
    QString key;
    GetSeries(NormalisedSymbol(text), nullptr, key);
    if (key.isEmpty())
        return;
    dropSymbolList();
    FListKey = key;
    FSymbolList = mgr->listOf(key, true);
    FListOwner = mgr->lifetime();
    if (!FSymbolList)
        return;
    if (FSymbolList->state == 1) {
        ReceiveSymbolList(FSymbolList);
        return;
    }
    FSymbolList->AddOnComplete(subProcedureId(&TKx2AllInOneTicketView::ReceiveSymbolList), this,
                               [this](void* sender) { ReceiveSymbolList(sender); });
}

void TKx2AllInOneTicketView::ReceiveSymbolList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (!list || list != FSymbolList || list->state != 1 ||
        list->listName.compare(FListKey, Qt::CaseInsensitive) != 0)
        return;
    QStringList members;
    for (int i = 0; i < list->Count(); ++i)
        members << list->Strings(i);
    eBSymbol->SetDropDownItems(members);
    dropSymbolList();
}

void TKx2AllInOneTicketView::dropSymbolList() {
    if (FSymbolList && TsubMgr::alive(FListOwner))
        FSymbolList->DeleteOnComplete(subProcedureId(&TKx2AllInOneTicketView::ReceiveSymbolList),
                                      this);
    FSymbolList = nullptr;
}

// ---- symbol -----------------------------------------------------------------------------

bool TKx2AllInOneTicketView::SymbolKeyAllowed(QChar c) {
    return c == QLatin1Char('\b') || c == QLatin1Char('.') || c == QLatin1Char('/') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString TKx2AllInOneTicketView::NormalisedSymbol(const QString& text) {
    const QString t = text.trimmed();
    qint64 number = 0;
    QString symbol = rt::TryStrToInt64(t, number) && number >= 0 ? t.rightJustified(5, u'0')
                                                                 : t.toUpper();
    if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
        symbol = converter->GetSymbol(symbol);
    return symbol;
}

void TKx2AllInOneTicketView::dropSymbolItem() {
    if (FSymbolItem && TsubMgr::alive(FSymbolOwner))
        FSymbolItem->DeleteOnData("ReceiveSymbol", this);
    FSymbolItem = nullptr;
}

void TKx2AllInOneTicketView::cmbSymbolExit() {
    editQty->SetLotSize(1);
    const QString text = eBSymbol->currentText().trimmed();
    if (!text.isEmpty() && !OrderEntryShared::HoldsFieldSeparator(text)) {
        dropSymbolItem();
        const QString symbol = NormalisedSymbol(text);
        if (eBSymbol->currentText() != symbol)
            eBSymbol->setSymbol(symbol);
        if (TsubMgr* mgr = TsubMgr::last()) {
            TsubItem* item = mgr->symbolOf(symbol);
            if (item && item->state != 0) {
                ReceiveSymbol(item);
            } else if (item) {
                FSymbolItem = item;
                FSymbolOwner = mgr->lifetime();
                item->AddOnData("ReceiveSymbol", this,
                                [this](void* data) { ReceiveSymbol(data); });
            }
        }
        TGlobalSelection::GetInstance().setValue(4006, symbol);
    } else {
        if (OrderEntryShared::HoldsFieldSeparator(text))
            eBSymbol->setSymbol(QString());
        lblSymbolName->clear();
        lblSymbolName->setToolTip(QString());
        setAHFTVisible(false);
    }
    FireOrderData();
}

void TKx2AllInOneTicketView::ReceiveSymbol(void* data) {
    auto* item = static_cast<TsubItem*>(data);
    if (!item)
        return;
    int lot = 1;
    if (!rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
        lot = 1;
    editQty->SetLotSize(lot);
    SetMaxQty(OrderEntryShared::MaxOrderQuantity(item));
    if (ShowSymbolName) {
        const QString name = getSymbolName(item);
        lblSymbolName->setText(name);
        lblSymbolName->setToolTip(name);
    }
    if (FRightAHFT)
        setAHFTVisible(FT1Exchanges.contains(item->getValue(20)));
    if (item == FSymbolItem)
        QMetaObject::invokeMethod(this, [this] { dropSymbolItem(); }, Qt::QueuedConnection);
}

QString TKx2AllInOneTicketView::getSymbolName(TsubItem* item) const {
    return item ? OrderEntryShared::SymbolName(item, SymbolNameLanguage) : QString();
}

void TKx2AllInOneTicketView::UpdateAutoSymbol(TObjectRef event) {
    const TAttrObject* values = event.as<TAttrObject>();
    const QString symbol =
        values ? values->getValue(4006) : TGlobalSelection::GetInstance().getValue(4006);
    if (!FSyncSymbol || cSFixedSymbol->isChecked() || !eBSymbol->isEnabled() ||
        symbol == eBSymbol->currentText())
        return;
    eBSymbol->setSymbol(symbol);
    cmbSymbolExit();
}

void TKx2AllInOneTicketView::CopySymbol(TObjectRef event) {
    const TzubOrder* order = event.as<TzubOrder>();
    if (!order || cSFixedSymbol->isChecked())
        return;
    if (!order->symbol.isEmpty()) {
        eBSymbol->setSymbol(order->symbol);
        cmbSymbolExit();
    }
    if (order->qty != 0)
        setQty(order->qty);
}

void TKx2AllInOneTicketView::updateQtySize() {
    const QString symbol = eBSymbol->currentText().trimmed();
    TsubMgr* mgr = TsubMgr::last();
    if (symbol.isEmpty() || !mgr) {
        SetMaxQty(OrderEntryShared::MaxOrderQuantity(nullptr));
        editQty->SetLotSize(1);
        return;
    }
    if (TsubItem* item = mgr->SymbolOfStatic(symbol); item && item->state != 0) {
        int lot = 1;
        if (!rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
            lot = 1;
        editQty->SetLotSize(lot);
        SetMaxQty(OrderEntryShared::MaxOrderQuantity(item));
    }
}

void TKx2AllInOneTicketView::setAHFTVisible(bool on) {
    menuAHFT->setVisible(on);
    if (!on)
        menuAHFT->setChecked(false);
    setBtnMoreVisible();
}

void TKx2AllInOneTicketView::setBtnMoreVisible() {
    btnMore->setVisible(FRightShortSell || menuAHFT->isVisible() || FLoadQty);
    updateBtnMoreCaption();
    menuN1->setVisible((FRightShortSell || menuAHFT->isVisible()) && FLoadQty);
}

void TKx2AllInOneTicketView::updateBtnMoreCaption() {
    if (menuAHFT->isChecked())
        btnMore->setText(QStringLiteral("T+1"));
    else if (menuShortSell->isChecked())
        btnMore->setText(QStringLiteral("SS"));
    else
        btnMore->setText(ticketText("More >"));
}

void TKx2AllInOneTicketView::menuAHFTClick() {
    if (menuAHFT->isChecked())
        menuShortSell->setChecked(false);
    updateBtnMoreCaption();
}

void TKx2AllInOneTicketView::menuShortSellClick() {
    if (menuShortSell->isChecked())
        menuAHFT->setChecked(false);
    updateBtnMoreCaption();
}

// ---- quantity ---------------------------------------------------------------------------

void TKx2AllInOneTicketView::setQty(double qty) {
    if (cSFixedQty->isChecked())
        return;
    const double whole = std::isfinite(qty) ? std::trunc(qty) : 0.0;
    editQty->SetValue(int(std::clamp(whole, -kMaxQty, kMaxQty)));
}

void TKx2AllInOneTicketView::SetMaxQty(int qty) {
    if (FCapToMax)
        editQty->SetMaxValue(qty);
}

int TKx2AllInOneTicketView::GetMaxQty() const {
    return editQty->Rules().MaxValue;
}

void TKx2AllInOneTicketView::setDefQty(int qty) {
    if (qty == DefaultQty)
        return;
    DefaultQty = qty;
    menuLoadDefQty->setText(ticketText("Load Default Qty") + QStringLiteral(": ") +
                            countText(DefaultQty));
}

void TKx2AllInOneTicketView::SetRightClickQty(int qty) {
    RightClickQty = qty;
    menuEditRightClickQty->setText(qty <= 0 ? ticketText("Edit Right-click Quantity")
                                            : ticketText("Edit Right-click Quantity") +
                                                  QStringLiteral(": ") + countText(qty));
    if (OnRightClickQtyChange)
        OnRightClickQtyChange(this);
}

void TKx2AllInOneTicketView::setCurrentPosition(double qty) {
    if (qty == OpenQty)
        return;
    OpenQty = qty;
    if (!menuLoadOpenQty->isChecked())
        return;
    editQty->SetValue(qty > 0 ? int(std::min(std::trunc(qty), kMaxQty)) : 0);
    FireOrderQtyChange();
}

void TKx2AllInOneTicketView::editQtyExit() {
    if (menuLoadDefQty->isChecked() && editQty->Value() != DefaultQty) {
        menuLoadDefQtyClick();
        FireOrderData();
        return;
    }
    if (menuLoadOpenQty->isChecked() && double(editQty->Value()) != std::trunc(OpenQty)) {
        menuLoadOpenQtyClick();
    }
    FireOrderData();
}

void TKx2AllInOneTicketView::QtyButtonClick() {
    if (menuLoadDefQty->isChecked() && editQty->Value() != DefaultQty) {
        menuLoadDefQtyClick();
    }
    if (menuLoadOpenQty->isChecked() && double(editQty->Value()) != std::trunc(OpenQty)) {
        menuLoadOpenQtyClick();
    }
}

void TKx2AllInOneTicketView::menuLoadDefQtyClick() {
    menuLoadDefQty->setChecked(!menuLoadDefQty->isChecked());
    if (menuLoadDefQty->isChecked()) {
        menuLoadOpenQty->setChecked(false);
        lblQty->setText(ticketText("Qty") + QStringLiteral("(D)"));
        lblQty->setToolTip(ticketText("Load Default Qty"));
        editQty->SetValue(DefaultQty);
        editQtyExit();
    } else if (!menuLoadOpenQty->isChecked()) {
        lblQty->setText(ticketText("Qty"));
        lblQty->setToolTip(QString());
    }
}

void TKx2AllInOneTicketView::menuLoadOpenQtyClick() {
    menuLoadOpenQty->setChecked(!menuLoadOpenQty->isChecked());
    if (menuLoadOpenQty->isChecked()) {
        menuLoadDefQty->setChecked(false);
        lblQty->setText(ticketText("Qty") + QStringLiteral("(O)"));
        lblQty->setToolTip(ticketText("Load Open Qty"));
        editQty->SetValue(OpenQty > 0 ? int(std::min(std::trunc(OpenQty), kMaxQty)) : 0);
        editQtyExit();
    } else if (!menuLoadDefQty->isChecked()) {
        lblQty->setText(ticketText("Qty"));
        lblQty->setToolTip(QString());
    }
}

bool TKx2AllInOneTicketView::askQuantity(const QString& prompt, const char* badText,
                                         const char* overText, int& result) {
    QString value;
    if (!KX2InputQuery(ticketText("Please Input"), prompt, value))
        return false;
    qint64 number = 0;
    if (!rt::TryStrToInt64(value.trimmed(), number) || number < 0) {
        result = 0;
        KX2MessageDlg(ticketText(badText), rt::mtError, rt::mbOK, 0);
    } else {
        result = int(std::min<qint64>(number, qint64(kMaxQty)));
    }
    if (FCapToMax && GetMaxQty() < result) {
        result = GetMaxQty();
        KX2MessageDlg(TResourceMan::FormatText(ticketText(overText), {countText(result)}),
                      rt::mtError, rt::mbOK, 0);
    }
    return true;
}

void TKx2AllInOneTicketView::menuEditDefQtyClick() {
    int qty = 0;
    if (!askQuantity(ticketText("Default Quantity"),
                     "Input the default quantity is incorrect. Default quantity reset as 0!",
                     "The default quantity is over the max qty. Default quantity reset as max "
                     "value %s!",
                     qty))
        return;
    DefaultQty = qty;
    menuLoadDefQty->setText(ticketText("Load Default Qty") + QStringLiteral(": ") +
                            countText(DefaultQty));
    if (menuLoadDefQty->isChecked()) {
        editQty->SetValue(DefaultQty);
        editQtyExit();
    }
}

void TKx2AllInOneTicketView::menuEditRightClickQtyClick() {
    int qty = 0;
    if (!askQuantity(ticketText("Right-click Quantity"),
                     "Input the Right-click quantity is incorrect. Right-click quantity reset "
                     "as 0!",
                     "The Right-click quantity is over the max qty. Right-click quantity reset "
                     "as max value %s!",
                     qty))
        return;
    SetRightClickQty(qty);
}

void TKx2AllInOneTicketView::cmbConditionTypeExit() {
    FireOrderData();
}

// ---- keys -------------------------------------------------------------------------------

bool TKx2AllInOneTicketView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool next = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                      key->key() == Qt::Key_Enter;
    if (watched == eBSymbol || watched == eBSymbol->lineEdit()) {
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !SymbolKeyAllowed(text.at(0)))
            return true;
        if (next) {
            if (key->key() != Qt::Key_Tab)
                cmbSymbolExit();
            if (!eBSymbol->currentText().trimmed().isEmpty() && editQty->isVisible() &&
                editQty->isEnabled())
                editQty->setFocus();
            return key->key() != Qt::Key_Tab || editQty->hasFocus();
        }
    } else if (watched == editQty) {
        if (key->key() == Qt::Key_Period && (key->modifiers() & Qt::KeypadModifier) &&
            FThousandKey) {
            const int max = GetMaxQty();
            if (editQty->Value() <= max / 1000)
                editQty->SetValue(editQty->Value() * 1000);
            return true;
        }
        if (next) {
            editQtyExit();
            if (editAccount->isEnabled())
                editAccount->setFocus();
            return true;
        }
    } else if (watched == editAccount && next && editAccount->text() != QLatin1String(".")) {
        for (QWidget* w : std::initializer_list<QWidget*>{eBSymbol, editQty})
            if (OrderEntryShared::Shown(w) && w->isEnabled()) {
                w->setFocus();
                return key->key() == Qt::Key_Tab;
            }
    }
    return QWidget::eventFilter(watched, event);
}
