// The global ticket's keyboard: the Enter/Tab chain and the keypad of the "Qux" desks, the
// shortcut actions that copy prices and positions, the fractional hint, the entry font sizes
// and the BCAN length check.
#include "Kx2GlobalOrderEntryFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "MarketViewSupport.h"
#include "EntrySettings.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2OrderUtils.h"
#include "MktOptionList.h"
#include "Kx2EventMgr.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "RiskManModel.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include "rtLanguageModule.h"
#include "rtAction.h"
#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>

#include <cmath>

namespace {

QString keysClientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                         QString::fromLatin1(key));
}

bool keysYes(const QString& text) {
    const QString v = text.trimmed();
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

bool usable(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

void focusSelect(QWidget* w) {
    if (!usable(w))
        return;
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

constexpr double kMaxEditQuantity = 2100000000.0;

}  // namespace

// Read with the other settings at start; the preference ones again on every change.
void TKx2GlobalOrderEntryFrm::loadKeySettings() {
    FPositionView = keysClientApp("positionView").trimmed().toUpper();
    FSuspendCopyBlank = keysYes(keysClientApp("SuspendCopyBlank"));
    FGCustomer = keysClientApp("CustomerType").trimmed().startsWith(u'G', Qt::CaseInsensitive);
    FIncludeStockSI = keysYes(keysClientApp("IncludeStockSIMaxSell"));
    FT1Markets = rt::splitCommaText(keysClientApp("T1Market"));
    FQtyThousandPeriod = EntrySettings::preferenceOn(QStringLiteral("QtyThousandPeriod"));
    FBSShortcutNoSubmitClick =
        EntrySettings::preferenceOn(QStringLiteral("BSShortcutNoSubmitClick"));
    FNoSubmitClick = EntrySettings::preferenceOn(QStringLiteral("NOSUBMITCLICK"));
    FCopyPriceFocus = EntrySettings::preference(QStringLiteral("CopyPriceFocus")).trimmed();
    FSymbolNameLanguage =
        EntrySettings::preference(QStringLiteral("SymbolNameLanguage")).trimmed().toUpper();
    BBOPLType = EntrySettings::preference(QStringLiteral("BBOPLType")).trimmed();
    FOrderEntryFocus =
        rt::StrToIntDef(EntrySettings::preference(QStringLiteral("OrderEntryFocus")).trimmed(), 0);
    // "n.m": characters allowed before and after the point; a bare "n" limits the part
    // after it, which is also the limit of a BCAN typed without a point.
    FBCANDigits.clear();
    QString digits = keysClientApp("BCANDigit").trimmed();
    if (!digits.isEmpty()) {
        if (!digits.contains(u'.'))
            digits.prepend(u'.');
        FBCANDigits << std::max(0, rt::StrToIntDef(digits.section(u'.', 0, 0).trimmed(), 0))
                    << std::max(0, rt::StrToIntDef(digits.section(u'.', 1, 1).trimmed(), 0));
    }
}

// The controls the form does not hold: the hint icon and window with its timer, the
// fractional amount's caption, the account's HKIDR line and the Aggregated caption.
void TKx2GlobalOrderEntryFrm::buildExtras() {
    const int language =
        std::max(1, rt::StrToIntDef(EntrySettings::preference(QStringLiteral("Language")).trimmed(), 1));
    FFractionalAmountLabel = new QLabel(gpOptions);
    FFractionalAmountLabel->setObjectName(QStringLiteral("FFractionalAmountLabel"));
    FFractionalAmountLabel->setText(TResourceMan::GetInstance().GetResourceString(
        QStringLiteral("Res_FractionalTradeAmountCaption"), language));
    // A table without the caption leaves its id, which nobody should read on the ticket.
    if (FFractionalAmountLabel->text() == QLatin1String("Res_FractionalTradeAmountCaption"))
        FFractionalAmountLabel->setText(QStringLiteral("Amount"));
    FFractionalAmountLabel->resize(85, 21);
    FFractionalAmountLabel->hide();
    Image1 = new QLabel(QStringLiteral("(i)"), gpOptions);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->resize(17, 17);
    Image1->installEventFilter(this);
    Image1->hide();
    FHintWindow = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FHintWindow->setObjectName(QStringLiteral("FHintWindow"));
    FHintWindow->setWordWrap(true);
    FHintWindow->setAutoFillBackground(true);
    FHintWindow->setBackgroundRole(QPalette::ToolTipBase);
    FHintWindow->setForegroundRole(QPalette::ToolTipText);
    FHintWindow->hide();
    // A hint the user forgot to release does not stay over the ticket for ever.
    FHintTimer = new rt::ClockTimer(this);
    FHintTimer->setInterval(15000);
    FHintTimer->setSingleShot(true);
    FHintTimer->OnTimer = [this] { HideFractionalHint(); };
    // The hint in the user's language; the shipped English text when the table has none.
    FHintText = TResourceMan::GetInstance().GetResourceString(
        QStringLiteral("Res_FractionalTradeValueHint"), language);
    if (FHintText.isEmpty() || FHintText == QLatin1String("Res_FractionalTradeValueHint"))
        FHintText = QStringLiteral(
            "Fractional trade by value: enter the amount to invest;\n"
            "the quantity is the amount divided by the price.");
    FHintLines = FHintText.isEmpty() ? 0 : int(FHintText.count(u'\n')) + 1;
    FBCANLabel = new QLabel(QStringLiteral("BCAN: "), edtAcct->parentWidget());
    FBCANLabel->setObjectName(QStringLiteral("FBCANLabel"));
    FBCANLabel->setWordWrap(true);
    FBCANLabel->resize(240, 36);
    FBCANLabel->hide();
    for (QWidget* w : {static_cast<QWidget*>(edtAcct), static_cast<QWidget*>(edtSymbol->lineEdit()),
                       static_cast<QWidget*>(edtSymbol), static_cast<QWidget*>(edtPrice),
                       static_cast<QWidget*>(edtQty), static_cast<QWidget*>(edtResQty),
                       static_cast<QWidget*>(edtRefID), static_cast<QWidget*>(cmbRoute),
                       static_cast<QWidget*>(cmbCCOGInvestorID), static_cast<QWidget*>(cmbBCAN),
                       static_cast<QWidget*>(FBCANEdit),
                       static_cast<QWidget*>(FFractionalAmountEdit),
                       static_cast<QWidget*>(edtMaxSellQty), static_cast<QWidget*>(cmbMkt),
                       static_cast<QWidget*>(edtTrgPercentB),
                       static_cast<QWidget*>(edtTrgPercentS)})
        w->installEventFilter(this);
    connect(FBCANEdit, &QLineEdit::editingFinished, this, [this] { CheckBCANLength(); });
}

// --- the Enter/Tab chain ---

bool TKx2GlobalOrderEntryFrm::moveAlongChain(QWidget* from, int key, Qt::KeyboardModifiers mods) {
    const bool keypad = mods & Qt::KeypadModifier;
    const bool qux = FPositionView == QLatin1String("QUX");
    QWidget* symbolField = edtSymbol;
    if (from == edtSymbol->lineEdit())
        from = edtSymbol;
    // The keypad "-" of the Qux desks walks back along the first fields.
    if (qux && keypad && key == Qt::Key_Minus) {
        const QList<QWidget*> back = {edtAcct, symbolField, edtPrice, edtQty, edtRefID, cmbRoute};
        const int at = int(back.indexOf(from));
        if (at <= 0)
            return at == 0;
        for (int i = at - 1; i >= 0; --i)
            if (usable(back[i]) && !(i == 4 && edtRefID->isHidden())) {
                focusSelect(back[i]);
                return true;
            }
        return true;
    }
    const bool tab = key == Qt::Key_Tab;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool plus = qux && keypad && key == Qt::Key_Plus &&
                      (from == edtAcct || from == symbolField || from == edtPrice ||
                       from == edtQty || from == edtRefID || from == cmbRoute);
    if (!tab && !enter && !plus)
        return false;
    if (from == edtPrice && enter && (mods & Qt::ControlModifier)) {
        btnSubmitClick();
        return true;
    }
    if (from == edtPrice || from == edtQty)
        SyncFractional();
    if (from == FBCANEdit && !CheckBCANLength())
        return true;
    QList<QWidget*> chain = {edtAcct, symbolField, edtPrice, edtQty, edtResQty, edtRefID,
                             cmbRoute, cmbCCOGInvestorID, cmbBCAN, FBCANEdit, btnSubmit};
    int start = int(chain.indexOf(from)) + 1;
    if (from == edtPrice && tab)
        start = int(chain.indexOf(edtQty));
    else if (from == edtQty)
        start = int(chain.indexOf(edtRefID));
    else if (from == cmbRoute || from == cmbCCOGInvestorID || from == FBCANEdit ||
             from == FFractionalAmountEdit)
        start = int(chain.indexOf(btnSubmit));
    if (start <= 0)
        return false;
    for (int i = start; i < chain.size(); ++i) {
        QWidget* w = chain[i];
        if (usable(w)) {
            focusSelect(w);
            return true;
        }
    }
    return true;
}

bool TKx2GlobalOrderEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (!m_filtering)
        return false;
    if (watched == Image1) {
        if (event->type() == QEvent::MouseButtonPress) {
            ShowFractionalHint(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            HideFractionalHint();
            return true;
        }
        return TFrameKx2Base::eventFilter(watched, event);
    }
    if (watched == lblAcctName) {
        if (event->type() == QEvent::MouseMove)
            FAccountNameMouseMove();
        return TFrameKx2Base::eventFilter(watched, event);
    }
    // These fields show the focused entry background while they hold the focus.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        (watched == edtRefID || watched == edtMaxSellQty || watched == cmbMkt ||
         watched == cmbRoute || watched == cmbBCAN || watched == cmbCCOGInvestorID ||
         watched == edtTrgPercentB || watched == edtTrgPercentS))
        colourOnFocus(static_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
    if (event->type() != QEvent::KeyPress)
        return TFrameKx2Base::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool qux = FPositionView == QLatin1String("QUX");
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    // Typed "+" and "-" mean nothing in these fields of the Qux desks; the keypad ones move.
    if (qux && !keypad && (key->text() == QLatin1String("+") || key->text() == QLatin1String("-")) &&
        (widget == edtAcct || widget == edtSymbol->lineEdit() || widget == edtPrice ||
         widget == edtRefID))
        return true;
    // The keypad point multiplies a whole quantity by a thousand.
    if (FQtyThousandPeriod && keypad && key->key() == Qt::Key_Period &&
        (widget == edtQty || widget == edtResQty)) {
        auto* edit = static_cast<TQuantityEdit*>(widget);
        const qint64 value = edit->Value();
        const qint64 limit = edit->Rules().MaxValue > 0 ? edit->Rules().MaxValue : 2147483;
        if (edit->Rules().MaxValue > 0 ? value * 1000 <= limit : value <= limit)
            edit->SetValue(int(value * 1000));
        edit->end(false);
        return true;
    }
    // The account edit keeps "." for its own list; any other text moves on.
    if (widget == edtAcct && edtAcct->text() == QLatin1String(".") &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        return TFrameKx2Base::eventFilter(watched, event);
    if (widget == edtAcct && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                              key->key() == Qt::Key_Tab))
        emit edtAcct->editingFinished();
    if (widget == edtSymbol->lineEdit() &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab))
        SetSymbol(Symbol());
    if (widget && moveAlongChain(widget, key->key(), key->modifiers()))
        return true;
    return TFrameKx2Base::eventFilter(watched, event);
}

// --- the fractional hint ---

void TKx2GlobalOrderEntryFrm::ShowFractionalHint(const QPoint& globalPos) {
    HideFractionalHint();
    if (FHintText.isEmpty())
        return;
    const QFontMetrics metrics(FFractionalModeCombo->font());
    const int screenWidth =
        screen() ? screen()->availableGeometry().width() : 1024;
    QRect text = metrics.boundingRect(QRect(0, 0, screenWidth, 0), Qt::TextWordWrap, FHintText);
    const int minHeight =
        (metrics.boundingRect(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")).height() + 3) *
        FHintLines;
    QRect hint(globalPos + QPoint(10, 0), QSize(text.width() + 20, std::max(text.height() + 10, minHeight)));
    FHintWindow->setFont(FFractionalModeCombo->font());
    FHintWindow->setText(FHintText);
    FHintWindow->setGeometry(hint);
    FHintWindow->show();
    FHintTimer->start();
}

void TKx2GlobalOrderEntryFrm::HideFractionalHint() {
    if (FHintTimer)
        FHintTimer->stop();
    if (FHintWindow && FHintWindow->isVisible())
        FHintWindow->hide();
}

// --- the BCAN edit ---

bool TKx2GlobalOrderEntryFrm::CheckBCANLength() {
    if (FBCANDigits.size() < 2 || FBCANEdit->isHidden() || !FBCANEdit->isEnabled())
        return true;
    const QString text = FBCANEdit->text().trimmed();
    const int before = FBCANDigits[0], after = FBCANDigits[1];
    bool bad = false;
    const int point = int(text.indexOf(u'.'));
    if (point >= 0)
        bad = (before > 0 && point > before) || (after > 0 && text.size() - point - 1 > after);
    else
        bad = after > 0 && text.size() > after;
    if (!bad)
        return true;
    KX2MessageDlg(QStringLiteral("The length of BCAN is invalid"), rt::mtError, rt::mbOK, 0);
    FBCANEdit->setFocus();
    return false;
}

// --- font sizes ---

void TKx2GlobalOrderEntryFrm::ApplyEntryFontSize(const QString& code) {
    const QString c = code.trimmed().toUpper();
    if (c.isEmpty())
        return;
    struct Size {
        const char* code;
        int size, labelWidth, row, option;
    };
    static const Size sizes[] = {
        {"S", 7, 65, 13, 15}, {"M", 10, 75, 16, 16}, {"L", 13, 115, 21, 18}, {"XL", 16, 125, 24, 19}};
    for (const Size& s : sizes)
        if (c == QLatin1String(s.code)) {
            cOption->setFixedHeight(s.option);
            return ApplyFontMetrics(s.size, s.labelWidth, s.row);
        }
    ApplyFontMetrics(10, 75, 16);
}

void TKx2GlobalOrderEntryFrm::ApplyFontMetrics(int size, int labelWidth, int rowHeight) {
    struct Metrics {
        int size, optionFont, item, entry, condition, timeToSend, buttonFont, buttonWidth,
            buttonHeight, submitFont, clearFont, nameFont, stopWidth, stopLeft, secondLeft,
            percentLabelWidth, percentEditWidth, percentLabelHeight, markTolerWidth,
            markTolerLeft;
    };
    static const Metrics table[] = {
        {7, 6, 10, 96, 89, 80, 18, 60, 50, 10, 9, 7, 61, 136, 90, 21, 29, 10, 47, 150},
        {10, 8, 13, 135, 117, 96, 24, 75, 65, 14, 11, 10, 72, 175, 113, 25, 38, 13, 54, 192},
        {13, 10, 16, 165, 142, 116, 26, 90, 80, 16, 13, 12, 80, 230, 150, 32, 47, 16, 70, 240},
        {16, 12, 19, 205, 172, 130, 28, 105, 95, 20, 16, 14, 90, 272, 172, 42, 52, 31, 80, 282},
    };
    const Metrics* m = nullptr;
    for (const Metrics& row : table)
        if (row.size == size)
            m = &row;
    auto pointSize = [](QWidget* w, int points) {
        QFont f = w->font();
        f.setPointSize(std::max(1, points));
        w->setFont(f);
    };
    const QList<QWidget*> entries = {cmbMkt, cmbRoute, edtAcct, edtSymbol, edtPrice, edtQty,
                                     edtResQty, cmbCCOGInvestorID, cmbBCAN, FBCANEdit};
    for (QWidget* w : entries)
        pointSize(w, size - 1);
    pointSize(edtRefID, size);
    m_labelWidth = labelWidth;
    m_rowHeight = rowHeight;
    m_groupWidth = m ? m->stopLeft + m->stopWidth + 2 : 249;
    // The options' second column moves to the size's place, its rows as they stand.
    const int second = m ? m->secondLeft : 113;
    for (QWidget* w : {static_cast<QWidget*>(cbAO), static_cast<QWidget*>(cbALO),
                       static_cast<QWidget*>(cbAHFT), static_cast<QWidget*>(cbStop),
                       static_cast<QWidget*>(cmbStopOrdType), static_cast<QWidget*>(lblValdrinStop),
                       static_cast<QWidget*>(cbEnhanced)})
        w->move(w->x() + second - m_secondLeft, w->y());
    m_secondLeft = second;
    if (m) {
        m_stopLeft = m->stopLeft;
        m_stopWidth = m->stopWidth;
        m_percentLabelWidth = m->percentLabelWidth;
        m_percentEditWidth = m->percentEditWidth;
        m_percentLabelHeight = m->percentLabelHeight;
        m_markTolerWidth = m->markTolerWidth;
        m_markTolerLeft = m->markTolerLeft;
    }
    for (QLabel* l : {lblMkt, lblAcct, lblSymbol, lblPrice, lblQty, lblResQty, lblRefID, lblRoute,
                      lblMaxSellQty, lblCCOGInvestorID, lblBCAN, m_bcanUpdateLabel})
        pointSize(l, size);
    edtRefID->setFixedHeight(rowHeight + 8);
    FBCANEdit->setFixedHeight(rowHeight + 8);
    cmbMkt->setFixedHeight(rowHeight + 8);
    for (QWidget* w : {static_cast<QWidget*>(cmbRoute), static_cast<QWidget*>(edtSymbol),
                       static_cast<QWidget*>(edtPrice), static_cast<QWidget*>(edtQty),
                       static_cast<QWidget*>(edtResQty)})
        w->setFixedHeight(rowHeight);
    edtAcct->setFixedHeight(rowHeight - 1);
    const int optionFont = m ? m->optionFont : 8, item = m ? m->item : 13, entry = m ? m->entry : 135;
    m_entryWidth = entry;
    for (QWidget* w : entries)
        if (w != cmbMkt)
            w->setFixedWidth(w == FBCANEdit ? entry - 30 : entry);
    FitMarketBox();
    edtRefID->setFixedWidth(entry);
    for (QWidget* w : gpOptions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        pointSize(w, optionFont);
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QDateTimeEdit*>(w))
            w->resize(w->width(), item + 8);
    }
    lblStopPrice->resize(lblStopPrice->width(), item);
    // A box of the options is as wide as built, or as its caption needs at the size's font.
    for (QCheckBox* b : gpOptions->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->text().isEmpty())
            continue;
        if (!b->property("builtWidth").isValid())
            b->setProperty("builtWidth", b->width());
        b->resize(std::max(b->property("builtWidth").toInt(), b->sizeHint().width()), b->height());
    }
    // The stop rows take the places and widths of the size, and the rows under them follow
    // the heights of the size's edits.
    PlaceStopRows(cbStop->y());
    RestackOptions();
    if (m) {
        for (QWidget* w : {static_cast<QWidget*>(cmbGTC), static_cast<QWidget*>(cmbStopOrdType),
                           static_cast<QWidget*>(DateTimePicker), static_cast<QWidget*>(cmbIOWSLevel),
                           static_cast<QWidget*>(FMOLevelCombo)})
            w->resize(m->condition, item + 8);
        FitConditionDropDown();
        dtpTimeToSentDate->resize(m->timeToSend, item + 8);
        dtpTimeToSendTime->resize(m->timeToSend, item + 8);
        for (QPushButton* b : {btnBuy, btnSell}) {
            pointSize(b, m->buttonFont);
            b->setFixedSize(m->buttonWidth, m->buttonHeight);
        }
        pointSize(btnSubmit, m->submitFont);
        pointSize(btnClear, m->clearFont);
        pointSize(lblAcctName, m->nameFont);
        pointSize(lblSymbolName, m->nameFont);
    }
    ArrangeControls(m_showResQty);
    // A ticket of its own takes the size of its font; a hosted one is sized by its host,
    // which asks GetDefaultSize.
    if (!parentWidget())
        resize(GetDefaultBounds().size());
}

// --- arrangement and information labels ---

void TKx2GlobalOrderEntryFrm::ArrangeControls(bool showResQty) {
    m_showResQty = showResQty;
    if (!FBCANLabel || m_holdArrange)
        return;  // not built yet: the build arranges once it is done
    const int lw = m_labelWidth, rh = m_rowHeight;
    // The options group reaches 2 past the stop price edit of the font size.
    const int groupWidth = m_groupWidth;

    // Buy, Submit over Clear and Recall, then Sell.
    const int bw = btnBuy->width();
    btnBuy->move(3, 5);
    btnSubmit->setGeometry(btnBuy->x() + bw + 2, 5, groupWidth - bw - btnSell->width() - 12,
                           bw / 2 - 6);
    btnClear->setGeometry(btnSubmit->x(), btnSubmit->y() + btnSubmit->height() + 4,
                          groupWidth - bw - btnSell->width() - btnRecall->width() - 14, bw / 2 - 8);
    btnRecall->setGeometry(btnClear->x() + btnClear->width() + 2, btnClear->y() + 1,
                           btnRecall->width(), btnClear->height() - 1);
    btnSell->move(btnSubmit->x() + btnSubmit->width() + 2, 5);
    pnlBtn->setFixedHeight(btnBuy->height() + 10);

    // A lock box beside its edit, lowered by half the difference of their heights, at least 1.
    const auto lockBeside = [](QCheckBox* box, QWidget* edit) {
        box->move(edit->x() + edit->width() + 2,
                  edit->y() + std::max(1, (edit->height() - box->height()) / 2));
    };
    lblMkt->setGeometry(3, 6, lw, rh);
    cmbMkt->move(3 + lw, 2);
    lockBeside(cbMkt, cmbMkt);
    pnlGlobalMkt->setFixedHeight(cmbMkt->y() + cmbMkt->height() + 2);

    // The order column: each label 5 below the row before, its edit 4 above it.
    int y = 6;
    const auto row = [&](QLabel* label, QWidget* edit, QCheckBox* box) {
        if (edit->isHidden()) {
            label->hide();
            if (box)
                box->hide();
            return;
        }
        label->show();
        label->setGeometry(3, y, lw, rh);
        edit->move(3 + lw, y - 4);
        if (box) {
            box->setVisible(box != cbAcct || !m_accountLockHidden);
            lockBeside(box, edit);
        }
        y = std::max(label->y() + label->height(), edit->y() + edit->height()) + 5;
    };
    row(lblAcct, edtAcct, cbAcct);
    lblAcctName->move(3, lblAcct->y() + lblAcct->height() + 4);
    lblAcctName->resize(groupWidth - 3, rh);
    // Broken anew for the label's width and font, the name keeps one line or takes two.
    const QFontMetrics metrics(lblAcctName->font());
    QString name = m_accountName;
    if (metrics.horizontalAdvance(name) > lblAcctName->width()) {
        int n = int(name.size());
        while (n > 1 && metrics.horizontalAdvance(name.left(n)) > lblAcctName->width())
            --n;
        name = name.left(n) + u'\n' + name.mid(n);
        lblAcctName->resize(lblAcctName->width(), 2 * rh);
    }
    lblAcctName->setText(name);
    y = lblAcctName->y() + lblAcctName->height() + 4;
    row(lblSymbol, edtSymbol, cbSymbol);
    lblSymbolName->setVisible(FEntrySymbolName);
    if (FEntrySymbolName) {
        lblSymbolName->setGeometry(3, y, groupWidth - 3, rh);
        y += rh + 5;
    }
    row(lblPrice, edtPrice, cbPrice);
    row(lblQty, edtQty, cbQty);
    edtResQty->setVisible(showResQty);
    row(lblResQty, edtResQty, cbResQty);
    row(lblRefID, edtRefID, cbRefID);
    row(lblRoute, cmbRoute, cbRoute);
    btnCustomInfo->move(cbRoute->x() + cbRoute->width() + 2, cmbRoute->y());
    edtMaxSellQty->setVisible(FShowMaxSellQty);
    edtMaxSellQty->resize(edtQty->width(), edtRefID->height());
    row(lblMaxSellQty, edtMaxSellQty, nullptr);

    // Lot size and amount, then Max(Buy) and Max(Sell): the lines the settings ask for.
    pnlMAXQty->setVisible(FShowMaxBSQty || FShowLotSize);
    const int half = groupWidth / 2 + 10;
    int line = 0;
    for (QLabel* l : {lblLotSize, lblOrderAmt})
        l->setVisible(FShowLotSize);
    for (QLabel* l : {lblMaxBuy, lblMaxSell})
        l->setVisible(FShowMaxBSQty);
    if (FShowLotSize) {
        lblLotSize->setGeometry(0, line, half - 3, rh);
        lblOrderAmt->setGeometry(half, line, groupWidth - half, rh);
        line += rh + 5;
    }
    if (FShowMaxBSQty) {
        lblMaxBuy->setGeometry(0, line, half - 3, rh);
        lblMaxSell->setGeometry(half, line, groupWidth - half, rh);
        line += rh + 5;
    }
    if (!pnlMAXQty->isHidden()) {
        pnlMAXQty->setGeometry(3, y, groupWidth, line - 5);
        y += line;
    }

    // The investor id beside its two-line caption, the BCAN under it, then the HKIDR lines.
    int bottom = y;
    const bool ccog = !cmbCCOGInvestorID->isHidden();
    lblCCOGInvestorID->setVisible(ccog);
    cbCCOGInvestorID->setVisible(ccog);
    if (ccog) {
        lblCCOGInvestorID->setGeometry(3, y, lw, 2 * rh + 2);
        cmbCCOGInvestorID->move(3 + lw, y + 6);
        lockBeside(cbCCOGInvestorID, cmbCCOGInvestorID);
        bottom = y = lblCCOGInvestorID->y() + lblCCOGInvestorID->height();
        y += 5;
    }
    if (!cmbBCAN->isHidden()) {
        cmbBCAN->move(3 + lw, ccog && EnableCCOGInvestorID
                                  ? cmbCCOGInvestorID->y() + cmbCCOGInvestorID->height() + 5
                                  : y);
        lblBCAN->setGeometry(3, cmbBCAN->y() + 6, lw, rh);
        y = cmbBCAN->y() + cmbBCAN->height() + 5;
        bottom = y;
    }
    if (!FBCANLabel->isHidden()) {
        FBCANLabel->move(3, y);
        y += FBCANLabel->height() + 3;
        bottom = y + 7;
    }
    if (!FBCANEdit->isHidden()) {
        FBCANEdit->move(3 + lw + 30, y);
        m_bcanUpdateLabel->setGeometry(3, y + 3, lw + 27, rh);
        FBCANUpdateCheck->move(FBCANEdit->x() + FBCANEdit->width() + 2, y + 3);
        bottom = m_bcanUpdateLabel->y() + m_bcanUpdateLabel->height() + 10;
    }
    pnlOrderInfo->setFixedHeight(bottom);
    cOption->move(cbAcct->x(), cOption->y());
    // The options group asks for the room of what it shows, the rest of the ticket is its own.
    int options = 0;
    for (QWidget* w : gpOptions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w != FHintWindow)
            options = std::max(options, w->y() + w->height());
    gpOptions->setMinimumHeight(options + 4);
    // Rows the default size does not count (an account's BCANs, its aggregated box) make the
    // ticket taller than its window: the window grows to show them all.
    const int needed = minimumSizeHint().height();
    if (isVisible() && needed > height() && OnResizeRequest)
        OnResizeRequest(this, QRect(0, 0, std::max(width(), GetDefaultBounds().width()), needed));
}

void TKx2GlobalOrderEntryFrm::SetAccountNameText(const QString& text) {
    m_accountName = text;
    // The column places and breaks the name; until it is built the text stands as given.
    if (m_inited && pnlOrderInfo)
        ArrangeControls(m_showResQty);
    else
        lblAcctName->setText(text);
}

QString TKx2GlobalOrderEntryFrm::MaxQtyText(double value) {
    if (value >= 1e9)
        return rt::FormatFloat(QStringLiteral("#,##0.##"), value / 1e9) + u'B';
    if (value >= 1e6)
        return rt::FormatFloat(QStringLiteral("#,##0.##"), value / 1e6) + u'M';
    return rt::FormatFloat(QStringLiteral("#,##0"), value);
}

void TKx2GlobalOrderEntryFrm::UpdateLotSizeLabel() {
    if (!FShowLotSize)
        return;
    const int lot = m_item ? rt::StrToIntDef(m_item->getValue(24).trimmed(), 0) : 0;
    lblLotSize->setText(QStringLiteral("Lot Size: ") +
                        (lot > 0 ? rt::FormatFloat(QStringLiteral("#,##0"), lot) : QStringLiteral("N/A")));
}

void TKx2GlobalOrderEntryFrm::UpdateMaxBuyLabel() {
    if (!FShowMaxBSQty)
        return;
    const QString account = edtAcct->text().trimmed();
    const double price = edtPrice->GetValueWithoutWarn();
    const double max = !account.isEmpty() && !Symbol().isEmpty() && !edtPrice->text().trimmed().isEmpty()
                           ? CalcMaxQty(account, Symbol(), price)
                           : 0;
    lblMaxBuy->setText(QStringLiteral("Max(Buy): ") + MaxQtyText(max));
    lblMaxBuy->setToolTip(lblMaxBuy->text());
}

void TKx2GlobalOrderEntryFrm::UpdateMaxSellLabel() {
    if (!FShowMaxSellQty && !FShowMaxBSQty)
        return;
    const QString account = edtAcct->text().trimmed();
    QString edit, value;
    if (!cmbCCOGInvestorID->isHidden() && cmbCCOGInvestorID->currentIndex() > 0) {
        // Shares held under another investor id are not this position's to sell.
        edit = value = QStringLiteral("N/A");
    } else if (account.isEmpty() || Symbol().isEmpty()) {
        edit = value = QStringLiteral("0");
    } else {
        const double qty = GetPositionQty(account, Symbol());
        edit = rt::FormatFloat(QStringLiteral("#,##0.#####"), qty);
        value = MaxQtyText(qty);
    }
    edtMaxSellQty->setText(edit);
    lblMaxSell->setText(QStringLiteral("Max(Sell): ") + value);
    lblMaxSell->setToolTip(lblMaxSell->text());
}

void TKx2GlobalOrderEntryFrm::UpdateQtyLabels() {
    UpdateMaxBuyLabel();
    UpdateMaxSellLabel();
    lblOrderAmt->setText(QStringLiteral("Amount: ") +
                         rt::FormatFloat(QStringLiteral("#,##0.00"),
                                         edtPrice->GetValueWithoutWarn() * edtQty->doubleValue()));
}

// --- shortcut actions ---

void TKx2GlobalOrderEntryFrm::ExecuteShortCutAction(const QString& name) {
    FPriceCopied = 0;
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    if (is("KeyBuyBestBid"))
        copyPrice(1, true, false, 1, false);
    else if (is("KeyBuyQueue"))
        copyPrice(1, false, true, 1, false);
    else if (is("KeyBuyTran"))
        copyPrice(2, true, false, 2, false);
    else if (is("KeySellBestAsk"))
        copyPrice(2, true, false, 2, true);
    else if (is("KeySellQueue"))
        copyPrice(2, false, true, 2, true);
    else if (is("KeySellTran"))
        copyPrice(1, true, false, 1, true);
    else if (is("keyAOBuy"))
        AOBuy(true);
    else if (is("keyAOSell"))
        AOBuy(false);
    else if (is("KeyCallMaxQty"))
        FillMaxQty();
    else if (is("KeyCopyPosition"))
        CopyPositionQty();
    else if (is("KeySellAllPosition"))
        SellAllPosition();
    else if (is("KeySplitQtyByPerc"))
        SubmitSplitByPercent();
    else if (name.startsWith(QLatin1String("keyQty")))
        ApplyQtyShortcut(Action(name));
}

void TKx2GlobalOrderEntryFrm::copyPrice(int attr, bool clearFirst, bool onlyWhenZero, int pending,
                                        bool sell) {
    if (isVisible()) {
        const QString symbol = Symbol();
        if (symbol.isEmpty() && FSuspendCopyBlank)
            return;
        TsubItem* item = nullptr;
        if (!symbol.isEmpty()) {
            FocusAfterCopyPrice();
            TsubMgr* manager = TsubMgr::last();
            item = manager ? manager->symbolOf(symbol) : nullptr;
        }
        if (item && item->state != 0) {
            if (edtPrice->isEnabled() && (!onlyWhenZero || std::fabs(edtPrice->GetValueWithoutWarn()) < 1e-8)) {
                if (clearFirst)
                    edtPrice->clear();
                double price = 0;
                if (rt::TryStrToFloat(item->getValue(attr).trimmed(), price))
                    edtPrice->SetValue(price);
            }
            if (edtSymbol->isEnabled() && edtSymbol->currentText().trimmed() != item->key &&
                !item->key.isEmpty())
                SetSymbol(item->key);
            FocusAfterCopyPrice();
        } else if (item && edtPrice->isEnabled()) {
            // The price follows when the symbol's data arrives.
            FPriceCopied = pending;
        }
    }
    sell ? btnSellClick() : btnBuyClick();
}

void TKx2GlobalOrderEntryFrm::FocusAfterCopyPrice() {
    const QString where = FCopyPriceFocus.toUpper();
    QWidget* target = where == QLatin1String("A")   ? static_cast<QWidget*>(edtAcct)
                      : where == QLatin1String("P") ? static_cast<QWidget*>(edtPrice)
                      : where == QLatin1String("S") ? static_cast<QWidget*>(edtSymbol)
                      : where == QLatin1String("Q") ? static_cast<QWidget*>(edtQty)
                                                    : nullptr;
    if (!usable(target))
        return;
    OrderEntryShared::TakeKeysAfterCopy(this, target);
    focusSelect(target);
}

void TKx2GlobalOrderEntryFrm::FocusEntryField() {
    if (FChangeMode)
        return;
    const int choice = FOrderEntryFocus >= 0 && FOrderEntryFocus <= 5 ? FOrderEntryFocus : 0;
    // The fields in the order of the choices 1 to 4; each only while unlocked.
    const std::pair<QCheckBox*, QWidget*> fields[] = {
        {cbAcct, edtAcct}, {cbSymbol, edtSymbol}, {cbPrice, edtPrice}, {cbQty, edtQty}};
    auto free = [this](const std::pair<QCheckBox*, QWidget*>& f) {
        return !f.first->isChecked() && usable(f.second) && !(f.second == edtAcct && FAccountLocked);
    };
    if (choice == 0) {
        for (const auto& f : fields)
            if (free(f))
                return focusSelect(f.second);
        return focusSelect(btnSubmit);
    }
    if (choice == 5)
        return focusSelect(btnSubmit);
    if (free(fields[choice - 1]))
        focusSelect(fields[choice - 1].second);
}

void TKx2GlobalOrderEntryFrm::AOBuy(bool buy) {
    if (isVisible() && !Symbol().isEmpty()) {
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = manager ? manager->symbolOf(Symbol()) : nullptr;
        if (item && item->state != 0) {
            if (edtPrice->isEnabled()) {
                edtPrice->clear();
                double price = 0;
                if (rt::TryStrToFloat(item->getValue(buy ? 2 : 1).trimmed(), price))
                    edtPrice->SetValue(price);
            }
            FocusAfterCopyPrice();
        }
    }
    const QString quantity = TUserConfigMgr::GetInstance().GetStrValue(
        QStringLiteral("EditAOBuySellQtyConfig"), buy ? QStringLiteral("AOBuyQty") : QStringLiteral("AOSellQty"));
    edtQty->SetValue(rt::StrToIntDef(quantity.trimmed(), 0));
    const bool keepShortcut = FBSShortcutNoSubmitClick, keepSubmit = FNoSubmitClick;
    FBSShortcutNoSubmitClick = FNoSubmitClick = true;
    buy ? btnBuyClick() : btnSellClick();
    FBSShortcutNoSubmitClick = keepShortcut;
    FNoSubmitClick = keepSubmit;
}

double TKx2GlobalOrderEntryFrm::CalcMaxQty(const QString& account, const QString& symbol,
                                           double price) const {
    if (account.isEmpty() || symbol.isEmpty() || std::fabs(price) < 1e-8)
        return 0;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol) : nullptr;
    int lot = 0;
    double rate = 1;
    QString currency, exchange;
    if (item && item->state != 0) {
        lot = rt::StrToIntDef(item->getValue(24).trimmed(), 0);
        currency = item->getValue(23).trimmed();
        rate = OrderEntryShared::CurrencyRate(currency);
        exchange = item->getValue(20).trimmed();
    }
    // The markets traded in CNY keep their money in the account's twin with the suffix.
    QString id = account;
    const QStringList cnyExchanges =
        rt::splitCommaText(EntrySettings::preference(QStringLiteral("CNYAcctMapExchList")));
    if (!exchange.isEmpty() && cnyExchanges.contains(exchange, Qt::CaseInsensitive))
        GetAcctIDWithCNYSuffix(account, id);
    TAccount* known = nullptr;
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        known = accounts->GetAccountInfo(id);
    if (!known || lot == 0)
        return 0;
    const double power = OrderEntryShared::BuyingPower(*known, currency, rate);
    return OrderEntryShared::MaxBuyQuantity(power, price * rate, lot, 1e-10);
}

void TKx2GlobalOrderEntryFrm::FillMaxQty() {
    double quantity = 0;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !Symbol().isEmpty() ? manager->symbolOf(Symbol()) : nullptr;
    if (item && item->state != 0) {
        double price = edtPrice->GetValueWithoutWarn();
        auto number = [item](int attr) {
            double v = 0;
            rt::TryStrToFloat(item->getValue(attr).trimmed(), v);
            return v;
        };
        if (std::fabs(price) < 1e-8) {
            price = number(3);
            if (btnBuy->isChecked())
                price = number(2);
            else if (btnSell->isChecked())
                price = number(1);
        }
        const QString account = edtAcct->text().trimmed();
        if (!account.isEmpty())
            quantity = std::trunc(CalcMaxQty(account, Symbol(), price));
    }
    edtQty->SetValue(std::min(quantity, kMaxEditQuantity));
}

double TKx2GlobalOrderEntryFrm::GetPositionQty(const QString& account, const QString& symbol) const {
    return OrderEntryShared::SellablePositionQty(account, symbol, FGCustomer, FT1Markets,
                                                 FIncludeStockSI);
}

void TKx2GlobalOrderEntryFrm::CopyPositionQty() {
    const QString account = edtAcct->text().trimmed();
    if (account.isEmpty() || Symbol().isEmpty() || !cbSymbol->isChecked())
        return;
    if (cbQty->isChecked())
        cbQty->click();
    const double position = GetPositionQty(account, Symbol());
    if (edtQty->Rules().SupportFraction)
        edtQty->SetValue(position);
    else
        edtQty->SetValue(int(std::min(std::round(position), kMaxEditQuantity)));
    focusSelect(edtPrice);
    btnSellClick();
}

void TKx2GlobalOrderEntryFrm::SellAllPosition() {
    const QString account = edtAcct->text().trimmed();
    if (!(cbAcct->isChecked() || FAccountLocked) || account.isEmpty() || !cbSymbol->isChecked() ||
        Symbol().isEmpty() || cbShortSell->isChecked())
        return;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(Symbol()) : nullptr;
    if (!item || item->getValue(16).isEmpty())
        return;
    double bid = 0;
    if (!rt::TryStrToFloat(item->getValue(1).trimmed(), bid) || bid == 0)
        return;
    edtPrice->SetValue(bid);
    btnSell->setChecked(true);
    btnBuy->setChecked(false);
    FSide = 2;
    PrepareOrder();
    if (!BuildOrder())
        return;
    FOrder->qty = std::trunc(GetPositionQty(FOrder->account, FOrder->symbol));
    if (TOrderActionControl* service = TOrderActionControl::GetInstance())
        service->ExecuteOrderAction(this, FOrder.get(), 38);
    const QString exchange = FOrder->exchange;
    FOrder->reset();
    FOrder->exchange = exchange;
    FOrder->instruction = FOrder->flags1 = FOrder->flags3 = 0;
}

void TKx2GlobalOrderEntryFrm::ApplyQtyShortcut(rt::TAction* action) {
    if (!action)
        return;
    if (cbQty->isChecked())
        cbQty->click();
    edtQty->SetQtyByShortcut(action->ShortCut());
}

void TKx2GlobalOrderEntryFrm::SubmitSplitByPercent() {
    FSplitSubmit = true;
    if (usable(btnSubmit))
        btnSubmit->setFocus();
    btnSubmitClick();
    FSplitSubmit = false;
}

void TKx2GlobalOrderEntryFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    if (actionId == 814) {
        if (!cbFAK->isHidden() && cbFAK->isEnabled())
            cbFAK->click();
    } else if (actionId == 816) {
        if (isVisible())
            focusSelect(edtPrice);
    } else if (actionId == 817) {
        if (isVisible())
            focusSelect(edtQty);
    }
}

// --- reverse and replace ---

void TKx2GlobalOrderEntryFrm::ReverseOrReplace(const TzubOrder& order) {
    if (!order.account.isEmpty() && edtAcct->isEnabled()) {
        edtAcct->setText(order.account);
        emit edtAcct->editingFinished();
    }
    if (!order.symbol.isEmpty() && edtSymbol->isEnabled() && !LoadSymbol(order.symbol))
        return;
    if (!edtPrice->isEnabled() && cbPrice->isEnabled()) {
        cbPrice->setChecked(false);
        edtPrice->setEnabled(true);
    }
    edtPrice->SetValue(order.price);
    if (cbQty->isChecked())
        cbQty->click();
    const double qty = std::min(order.qty, kMaxEditQuantity);
    if (edtQty->Rules().SupportFraction)
        edtQty->SetValue(qty);
    else
        edtQty->SetValue(int(std::trunc(qty)));
    FOrder->assign(order);
    LoadOrderOptions(*FOrder);
    if (order.side == 0)
        btnBuyClick();
    else if (order.side == 1)
        btnSellClick();
    focusSelect(edtPrice);
}

// --- stop types ---

QString TKx2GlobalOrderEntryFrm::StopTypeKey() const {
    if (cmbStopOrdType->isHidden())
        return FStopTypeKeys.isEmpty() ? QString() : FStopTypeKeys.first();
    return FStopTypeKeys.value(cmbStopOrdType->currentIndex());
}

bool TKx2GlobalOrderEntryFrm::IsStopMarket() const {
    return cbStop->isChecked() && StopTypeKey() == QLatin1String("STOPMKT");
}

void TKx2GlobalOrderEntryFrm::RebuildStopTypes(bool noStopMarket, bool forceOff,
                                               const QString& exchange) {
    if (!cmbStopOrdType->isHidden()) {
        const QString kept = StopTypeKey();
        const QSignalBlocker block(cmbStopOrdType);
        cmbStopOrdType->clear();
        FStopTypeKeys.clear();
        if (m_stopLimitAllowed) {
            FStopTypeKeys << QStringLiteral("STOPLIMIT");
            cmbStopOrdType->addItem(rt::moduleText(QStringLiteral("Stop Limit")));
        }
        if (m_stopMarketAllowed && !noStopMarket) {
            FStopTypeKeys << QStringLiteral("STOPMKT");
            cmbStopOrdType->addItem(rt::moduleText(QStringLiteral("Stop Market")));
        }
        cmbStopOrdType->setCurrentIndex(
            FStopTypeKeys.isEmpty() ? -1 : std::max(0, int(FStopTypeKeys.indexOf(kept))));
    }
    const QString upper = exchange.toUpper();
    if (forceOff ||
        (noStopMarket && upper != QLatin1String("SEHK") && upper != QLatin1String("HKFE"))) {
        cbStop->setChecked(false);
        cbStop->setEnabled(false);
        cmbStopOrdType->setEnabled(false);
    } else if (!FChangeMode) {
        cbStop->setEnabled(!cOption->isChecked());
        cmbStopOrdType->setEnabled(cbStop->isChecked());
    }
    if (cOption->isChecked() || FChangeMode) {
        cbStop->setEnabled(false);
        cmbStopOrdType->setEnabled(false);
    }
}

// --- the account's extras ---

void TKx2GlobalOrderEntryFrm::RefreshAccountExtras() {
    // However the rows end up, the column closes up around them.
    struct Rearrange {
        TKx2GlobalOrderEntryFrm* ticket;
        ~Rearrange() { ticket->ArrangeControls(ticket->m_showResQty); }
    } rearrange{this};
    // A change shows the extras its order carries, set when it was loaded; data arriving
    // for its symbol later does not bring back what the order has not.
    if (FChangeMode)
        return;
    const QString account = edtAcct->text().trimmed();
    const bool keepUpdate = keysYes(keysClientApp("ClearIgnoreBCAN")) &&
                            FBCANUpdateCheck->isChecked() && cbAcct->isChecked() &&
                            !account.isEmpty();
    lblBCAN->hide();
    cmbBCAN->hide();
    cmbBCAN->clear();
    FBCANLabel->hide();
    if (!keepUpdate)
        for (QWidget* w : {static_cast<QWidget*>(FBCANUpdateCheck), static_cast<QWidget*>(FBCANEdit),
                           static_cast<QWidget*>(m_bcanUpdateLabel)})
            if (w)
                w->hide();
    FAggregatedCheck->hide();
    for (QWidget* w : {static_cast<QWidget*>(lblCCOGInvestorID),
                       static_cast<QWidget*>(cmbCCOGInvestorID),
                       static_cast<QWidget*>(cbCCOGInvestorID)})
        w->hide();
    RefreshCCOGInvestorIDs();
    if (!m_item)
        return;
    const QString exchange = m_item->getValue(20).trimmed().toUpper();
    TAccountModel* accounts = TAccountModel::GetInstance();
    const bool visible = !account.isEmpty();
    // The investor ids only for an A-share and an account that has some.
    const bool ccog = EnableCCOGInvestorID && visible && FAShareExchanges.contains(exchange) &&
                      cmbCCOGInvestorID->count() > 1;
    for (QWidget* w : {static_cast<QWidget*>(lblCCOGInvestorID),
                       static_cast<QWidget*>(cmbCCOGInvestorID),
                       static_cast<QWidget*>(cbCCOGInvestorID)})
        w->setVisible(ccog);
    if (visible && accounts && FAShareExchanges.contains(exchange)) {
        QString text;
        accounts->GetBCAN(account, text);
        QStringList ids;
        for (const QString& id : rt::splitCommaText(text))
            if (!id.trimmed().isEmpty())
                ids << id.trimmed();
        cmbBCAN->addItems(ids);
        if (!ids.isEmpty()) {
            const int at = int(ids.indexOf(m_selectedBCAN));
            cmbBCAN->setCurrentIndex(at >= 0 ? at : 0);
            m_selectedBCAN = cmbBCAN->currentText();
        }
        // A single BCAN goes with the order without asking.
        lblBCAN->setVisible(ids.size() > 1);
        cmbBCAN->setVisible(ids.size() > 1);
    }
    FBCANList.clear();
    const bool deskOrAE = TKx2ApplicationProfile::GetInstance().Mode != 1;
    if (exchange == QLatin1String("SEHK") && deskOrAE) {
        if (visible && accounts) {
            if (MarketViewSupport::entitled(QStringLiteral("OEDispHKIDR"))) {
                const QString caption = OrderEntryShared::HKBCANCaption(account);
                if (!caption.isEmpty()) {
                    FBCANList = caption.mid(6).split(u',');
                    FBCANLabel->setText(caption);
                    FBCANLabel->show();
                }
            }
            TAccount* known = accounts->GetAccountInfo(account);
            if (MarketViewSupport::entitled(QStringLiteral("OEHKIDR")) ||
                (MarketViewSupport::entitled(QStringLiteral("OERRIHKIDR")) && known &&
                 known->ClientNature == 128)) {
                FBCANUpdateCheck->show();
                FBCANEdit->show();
                if (m_bcanUpdateLabel)
                    m_bcanUpdateLabel->show();
            }
        }
        // Its row joins the foot of the left column: the rows under it move down.
        if (MarketViewSupport::entitled(QStringLiteral("OEAggr")))
            FAggregatedCheck->show();
    }
    if (FAggregatedCheck->isHidden() != m_aggregatedHidden) {
        m_aggregatedHidden = FAggregatedCheck->isHidden();
        RestackOptions();
    }
}

// --- what keeps the quantity data current ---

void TKx2GlobalOrderEntryFrm::ListenQtyData() {
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(
            kx2cid::QTYSIZEUPDATE, [this](TObjectRef, TObjectRef) { QtySizeUpdated(); }, this));
    if (TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance()) {
        m_handles.push_back(orders->Listen(
            [this](TObjectRef e, TObjectRef) { PortfolioItemUpdated(e); }, this));
        orders->RegisterClearOrder(this, [this](TObjectRef, TObjectRef) { OrderListCleared(); });
        // The clear-order list has no handle of its own: the destructor takes it off.
        m_clearOrderList = orders;
    }
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        m_handles.push_back(risk->RegisterAttributeCallback(
            this, [this](const TRiskManRecord* r) { RiskRecordUpdated(r); }));
}

void TKx2GlobalOrderEntryFrm::QtySizeUpdated() {
    const bool symbol = m_item && !Symbol().isEmpty();
    int lot = 1;
    if (symbol && (!rt::TryStrToInt(m_item->getValue(24).trimmed(), lot) || lot <= 0))
        lot = 1;
    // Futures and options have their own largest order in the settings, stocks share one.
    SetMaxLotSize(OrderEntryShared::MaxOrderQuantity(symbol ? m_item : nullptr));
    edtQty->SetLotSize(lot);
    if (symbol)
        edtResQty->SetLotSize(lot);
    UpdateLotSizeLabel();
}

void TKx2GlobalOrderEntryFrm::SetMaxLotSize(int value) {
    // A count of lots: the largest quantity follows the lot size of the symbol shown.
    if (FAutoRoundDownMaxQty)
        edtQty->SetMaxLotCount(value);
}

void TKx2GlobalOrderEntryFrm::LoadPreferences() {
    ClearAfterSubmit = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    ClearOnSuccessOnly = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    loadKeySettings();
    // The ticket is laid out for its size already; only another size lays it out again.
    const QString size = EntrySettings::preference(QStringLiteral("EntryFontSize")).trimmed();
    if (size != EntryFontSize) {
        EntryFontSize = size;
        ApplyEntryFontSize(EntryFontSize);
    }
    UpdateProfitLossBase();
}

void TKx2GlobalOrderEntryFrm::UpdateProfitLossBase() {
    // Entered as prices ("A") they step on their own.
    const double base = BBOPLType == QLatin1String("A") ? 0 : edtPrice->GetValueWithoutWarn();
    edtProfit->Rules().BaseValue = base;
    edtProfit->Rules().DirectAdd = true;
    edtLoss->Rules().BaseValue = base;
    edtLoss->Rules().DirectAdd = false;
}

void TKx2GlobalOrderEntryFrm::PortfolioItemUpdated(TObjectRef object) {
    const QString account = edtAcct->text().trimmed();
    if (!(FShowMaxSellQty || FShowMaxBSQty) || account.isEmpty())
        return;
    if (OrderEntryShared::AccountOfOrderOrTrade(object) != account)
        return;
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        portfolios->ReplayOtherAccount(account);
    UpdateQtyLabels();
}

void TKx2GlobalOrderEntryFrm::OrderListCleared() {
    if (FShowMaxSellQty || FShowMaxBSQty)
        UpdateQtyLabels();
}

void TKx2GlobalOrderEntryFrm::RiskRecordUpdated(const TRiskManRecord* r) {
    if (r && r->Status == 1 && r->ReceiverID == edtAcct->text().trimmed() &&
        r->TargetSystem == QLatin1String("ORD") && r->ReceiverType == QLatin1String("10") &&
        r->Attribute == QLatin1String("AutoConvertSym"))
        UpdateQtyLabels();
}

// --- order book filters ---

void TKx2GlobalOrderEntryFrm::ApplyAutoFilters() {
    // Without AutoFilterOrder the ticket keeps no filter values of its own and leaves the
    // books' filters as its fields' exits set them.
    if (!FAutoFilterOrder)
        return;
    FFilterAccount = edtAcct->text().trimmed();
    FFilterSymbol = Symbol();
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, FFilterAccount);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        selection.setValue(4002, FFilterSymbol);
}

void TKx2GlobalOrderEntryFrm::AutoFilterPrefChanged(TObjectRef event) {
    // A filter switched on takes this ticket's values, unless another view in front already
    // set one; switched off it is emptied.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    bool own = false;
    const auto apply = [&](const char* preference, int id, const QString& value) {
        if (!EntrySettings::preferenceOn(QString::fromLatin1(preference))) {
            selection.setValue(id, QString());
        } else if (!FAutoFilterOrder || (!FActive && !selection.getValue(id).isEmpty())) {
            selection.setValue(id, selection.getValue(id));
        } else {
            selection.setValue(id, value);
            own = true;
        }
    };
    apply("AutoFilterByAcct", 4001, FFilterAccount);
    apply("AutoFilterBySymbol", 4002, FFilterSymbol);
    if (own)
        TKx2EventMgr::GetInstance()->DisPatchAutoFilterValueUpdate(event);
}
