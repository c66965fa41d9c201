#include "Kx2SettleStock.h"

#include "AcctEdit.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "OpenCloseSelect.h"
#include "RecordCodec.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"

#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QKeyEvent>
#include <QLabel>

#include <cmath>

using Fennick::TColorEdit;

namespace settlestock {

struct RegisterSettleStock {
    RegisterSettleStock() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2SettleStockView); });
    }
} registerSettleStock;

constexpr int kFractionalProduct = 0x40000;

}  // namespace settlestock

TKx2SettleStockView::TKx2SettleStockView(QWidget* owner) : TKx2SettleBaseView(owner) {
    setObjectName(QStringLiteral("Kx2SettleStockView"));
}

TKx2SettleStockView::~TKx2SettleStockView() = default;

int TKx2SettleStockView::GetFrameMenuItemIndex() const {
    return NewCategoryStyle() ? 13 : 19;
}

QString TKx2SettleStockView::GetMenuCaption() const {
    return NewCategoryStyle() ? Text("Collateral Management")
                                           : Text("Securities Settlement");
}

bool TKx2SettleStockView::GetIsVisible() const {
    return Entitled(QStringLiteral("SIMAKER")) &&
           (Entitled(QStringLiteral("SD")) || Entitled(QStringLiteral("SW")));
}

TFrameKx2Base* TKx2SettleStockView::Clone() {
    auto* view = new TKx2SettleStockView;
    view->CreateView();
    return view;
}

void TKx2SettleStockView::CreateView() {
    resize(215, 265);
    buildCommon();
    lCode = fieldLabel("lCode", QStringLiteral("Securities Code"), 76);
    eCode = new TColorEdit(this);
    eCode->setObjectName(QStringLiteral("eCode"));
    eCode->setGeometry(100, 74, 103, 22);
    eCode->installEventFilter(this);
    connect(eCode, &QLineEdit::editingFinished, this, [this] { eCodeExit(); });
    lQty = fieldLabel("lQty", QStringLiteral("Quantity"), 102);
    eQty = new TColorEdit(this);
    eQty->setObjectName(QStringLiteral("eQty"));
    eQty->setGeometry(100, 100, 103, 22);
    acceptNumbersOnly(eQty);
    connect(eQty, &QLineEdit::editingFinished, this, [this] { eQtyExit(); });
    const bool openClose = Entitled(QStringLiteral("OEOpenC"));
    lOpenClose = fieldLabel("lOpenClose", QStringLiteral("Open/Close"), eDVP->geometry().bottom() + 7);
    OpenClose = new TOpenCloseSelect(this);
    OpenClose->setObjectName(QStringLiteral("OpenClose"));
    OpenClose->setGeometry(cbReference->x(), eDVP->geometry().bottom() + 5, cbReference->width(),
                           22);
    OpenClose->SetItemHeight(13);
    OpenClose->setCurrentIndex(OpenClose->count() > 0 ? 0 : -1);
    lOpenClose->setVisible(openClose);
    OpenClose->setVisible(openClose);
    placeButtonsBelow(openClose ? OpenClose->geometry().bottom() + 1
                                : eDVP->geometry().bottom() + 1);
    orderTabs(eCode, eQty);
    connect(bSend, &QPushButton::clicked, this, [this] { bSendClick(); });
    LoadChoices();
    startListening();
}

void TKx2SettleStockView::LoadChoices() {
    rDeposit->setEnabled(Entitled(QStringLiteral("SD")));
    rWithdraw->setEnabled(Entitled(QStringLiteral("SW")));
    FConditionType = ClientAppNumber("ConditionType", 0);
    LoadReferences();
}

bool TKx2SettleStockView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            eQty->setFocus();
            return true;
        }
    }
    return TKx2SettleBaseView::eventFilter(watched, event);
}

QString TKx2SettleStockView::NormalisedCode(const QString& text) {
    const QString trimmed = text.trimmed();
    bool whole = !trimmed.isEmpty();
    for (QChar c : trimmed)
        whole = whole && c.isDigit();
    return whole ? trimmed.rightJustified(5, u'0') : trimmed.toUpper();
}

void TKx2SettleStockView::eCodeExit() {
    const QString code = NormalisedCode(eCode->text());
    eCode->setText(code);
    m_symbol = code;
    m_item = nullptr;
    if (!code.isEmpty() && RecordTextError(code).isEmpty())
        if (TsubMgr* manager = TsubMgr::last())
            m_item = manager->symbolOf(Convertsymbol(code));
}

bool TKx2SettleStockView::IsFractional() const {
    int flags = 0;
    if (ProductFlagsOf)
        flags = ProductFlagsOf(m_symbol);
    else if (m_item)
        flags = rt::StrToIntDef(m_item->getValue(3605).trimmed(), 0);
    return (flags & settlestock::kFractionalProduct) != 0;
}

void TKx2SettleStockView::eQtyExit() {
    QString text = eQty->text();
    text.remove(u',');
    double value = 0;
    if (!ReadSettlementNumber(text, value))
        return;
    eQty->setText(IsFractional() ? TFormatter::FormatTruncated(5, value).trimmed()
                                 : rt::FormatFloat(QStringLiteral("#,##0.###"), value));
}

void TKx2SettleStockView::clearOwnFields() {
    eCode->clear();
    eQty->clear();
    m_symbol.clear();
    m_item = nullptr;
    OpenClose->setCurrentIndex(OpenClose->count() > 0 ? 0 : -1);
}

void TKx2SettleStockView::bSendClick() {
    if (!Entitled(QStringLiteral("SIMAKER")))
        return;
    if (!CheckCommon())
        return;
    TSettlementFields f;
    f.flagWord = SettlementFlagWord(FConditionType);
    if (!rDeposit->isChecked() && !rWithdraw->isChecked()) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("Please select Deposit/Withdraw")));
        return;
    }
    f.side = rDeposit->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    if (m_symbol != NormalisedCode(eCode->text()))
        eCodeExit();
    f.symbol = Convertsymbol(eCode->text().trimmed()).toUpper();
    f.quantity = eQty->text().remove(u',').trimmed();
    double quantity = 0;
    const bool number = ReadSettlementNumber(f.quantity, quantity);
    // A quantity moves stock one way only: the direction says which, so none is negative.
    const bool good = IsFractional()
                          ? number && quantity >= 1e-7
                          : number && quantity > 0 && std::floor(quantity) == quantity;
    if (f.symbol.isEmpty() || !good) {
        KX2ShowMessage(QStringLiteral("Please verify your input for security/quantity!"));
        return;
    }
    f.dvp = cbDVP->isChecked();
    double dvp = 0;
    if (f.dvp && !ReadSettlementNumber(eDVP->text(), dvp)) {
        KX2ShowMessage(QStringLiteral("please input numerical for DVP amount!"));
        return;
    }
    f.account = AccountEdit->text().trimmed();
    if (const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        f.user = session->GetLoginID();
    f.reference = cbReference->currentText();
    f.dvpAmount = eDVP->text();
    if (!OpenClose->isHidden())
        f.openClose = OpenClose->Value();
    f.guid = NewSettlementGuid();
    QString line;
    try {
        line = StockSettlementLine(f);
    } catch (const EUnsafeRecordValue&) {
        KX2ShowMessage(RecordTextError(QStringLiteral("|")));
        return;
    }
    Send(line, false);
}
