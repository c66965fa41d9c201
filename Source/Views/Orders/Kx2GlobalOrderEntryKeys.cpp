// The global ticket's keyboard: the settings its keys read, the Enter/Tab chain and the keypad
// of the "Qux" desks, the shortcut actions that copy prices, quantities and positions, the
// fractional hint with the controls the form does not hold, the entry font sizes and the BCAN
// length check. Its figures and data are in Kx2GlobalOrderEntryData.cpp.
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GlobalOrderEntryHelpers.h"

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

using globalentry::focusSelect;
using globalentry::keysClientApp;
using globalentry::keysYes;
using globalentry::kMaxEditQuantity;
using globalentry::usable;

}  // namespace

// Read with the other settings at start; the preference ones again on every change.
void TKx2GlobalOrderEntryFrm::loadKeySettings() {
    // Upper-cased here because the key handlers compare it with "QUX" exactly, so "qux" in the
    // profile works as well.
    FPositionView = keysClientApp("positionView").trimmed().toUpper();
    // keysYes looks at the first letter only: "Yes" and "y" switch this on, while an empty or
    // absent value leaves it off.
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
    // Text that is not a number becomes 0, which FocusEntryField reads as "the first unlocked
    // field".
    FOrderEntryFocus =
        rt::StrToIntDef(EntrySettings::preference(QStringLiteral("OrderEntryFocus")).trimmed(), 0);
    // "n.m": characters allowed before and after the point; a bare "n" limits the part
    // after it, which is also the limit of a BCAN typed without a point.
    FBCANDigits.clear();
    // "3.10" is stored as 3 and 10. A bare "10" becomes ".10" and is stored as 0 and 10, where 0
    // means no limit on that side. An empty setting leaves the list empty, and CheckBCANLength
    // then accepts any text.
    QString digits = keysClientApp("BCANDigit").trimmed();
    if (!digits.isEmpty()) {
        if (!digits.contains(u'.'))
            digits.prepend(u'.');
        // Both numbers go in together, so the list holds either none or two entries, which is what
        // CheckBCANLength tests for. Negative or unreadable parts become 0.
        FBCANDigits << std::max(0, rt::StrToIntDef(digits.section(u'.', 0, 0).trimmed(), 0))
                    << std::max(0, rt::StrToIntDef(digits.section(u'.', 1, 1).trimmed(), 0));
    }
}

// The controls the form does not hold: the hint icon and window with its timer, the
// fractional amount's caption, the account's HKIDR line and the Aggregated caption.
void TKx2GlobalOrderEntryFrm::buildExtras() {
    // Language numbers start at 1 here: a missing, unreadable or lower preference is raised to 1
    // before the resource lookups.
    const int language =
        std::max(1, rt::StrToIntDef(EntrySettings::preference(QStringLiteral("Language")).trimmed(), 1));
    // Being a direct child of gpOptions, the caption is picked up by the loop in ApplyFontMetrics
    // that gives the group's children the option font. The same holds for Image1.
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
    // Image1 is a plain label without click signals, so eventFilter watches its press and release
    // to show and hide the hint.
    Image1->installEventFilter(this);
    Image1->hide();
    // The ToolTip flag makes the label a window of its own although the ticket owns it. It can
    // therefore reach beyond the ticket, and its geometry is given in screen coordinates.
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
    // One line more than there are line breaks: the English text above has one break and counts as
    // 2. ShowFractionalHint derives its minimum height from this.
    FHintLines = FHintText.isEmpty() ? 0 : int(FHintText.count(u'\n')) + 1;
    FBCANLabel = new QLabel(QStringLiteral("BCAN: "), edtAcct->parentWidget());
    FBCANLabel->setObjectName(QStringLiteral("FBCANLabel"));
    FBCANLabel->setWordWrap(true);
    FBCANLabel->resize(240, 36);
    FBCANLabel->hide();
    // The symbol combo is watched together with its inner line edit, because typed keys arrive at
    // the line edit. edtMaxSellQty, cmbMkt and the two percent edits are not part of the Enter/Tab
    // chain; they are watched for the focus colour. All these controls must exist before this loop
    // runs.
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
    // Checks the length when the edit loses focus by mouse as well; the Enter and Tab route is
    // checked in moveAlongChain.
    connect(FBCANEdit, &QLineEdit::editingFinished, this, [this] { CheckBCANLength(); });
}

// --- the Enter/Tab chain ---

bool TKx2GlobalOrderEntryFrm::moveAlongChain(QWidget* from, int key, Qt::KeyboardModifiers mods) {
    // The result tells eventFilter whether the key is used up. True stops it even when no field
    // could take the focus; false passes it on to the base class and the widget.
    const bool keypad = mods & Qt::KeypadModifier;
    const bool qux = FPositionView == QLatin1String("QUX");
    QWidget* symbolField = edtSymbol;
    if (from == edtSymbol->lineEdit())
        from = edtSymbol;
    // The keypad "-" of the Qux desks walks back along the first fields.
    if (qux && keypad && key == Qt::Key_Minus) {
        // The position in this list decides the step: from edtQty (3) the search runs over
        // edtPrice, the symbol and edtAcct, and stops at the first usable one. On edtAcct (0)
        // there is nowhere to go but the key is still swallowed, so no "-" is typed. A widget
        // outside the list (-1) keeps its key.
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
    // On these desks the keypad "+" acts like Enter, but only in the six fields that the keypad
    // "-" walks through. Elsewhere it stays an ordinary key.
    const bool plus = qux && keypad && key == Qt::Key_Plus &&
                      (from == edtAcct || from == symbolField || from == edtPrice ||
                       from == edtQty || from == edtRefID || from == cmbRoute);
    if (!tab && !enter && !plus)
        return false;
    // Ctrl+Enter in the price submits at once, without passing through the quantity and the fields
    // after it.
    if (from == edtPrice && enter && (mods & Qt::ControlModifier)) {
        btnSubmitClick();
        return true;
    }
    if (from == edtPrice || from == edtQty)
        SyncFractional();
    // CheckBCANLength has already shown its message and put the focus back, so the key only has to
    // be swallowed here.
    if (from == FBCANEdit && !CheckBCANLength())
        return true;
    // The order of this list is the order of the walk. Since cmbRoute jumps straight to btnSubmit,
    // cmbCCOGInvestorID is reached only when cmbRoute cannot take the focus, and cmbBCAN only when
    // neither of them can.
    QList<QWidget*> chain = {edtAcct, symbolField, edtPrice, edtQty, edtResQty, edtRefID,
                             cmbRoute, cmbCCOGInvestorID, cmbBCAN, FBCANEdit, btnSubmit};
    // A widget that is not in the chain gives -1 + 1 = 0, and the check further down then returns
    // its key. The branches below replace the plain next step: edtQty, for example, starts at
    // edtRefID (5) and so passes over edtResQty. FFractionalAmountEdit is not in the list but is
    // still sent to btnSubmit.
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
    // Hidden, disabled or unfocusable fields are passed over, so the chain adapts to whatever the
    // ticket shows at the moment.
    for (int i = start; i < chain.size(); ++i) {
        QWidget* w = chain[i];
        if (usable(w)) {
            focusSelect(w);
            return true;
        }
    }
    // Nothing further on can take the focus: it stays where it is, and the key is still used up.
    return true;
}

// Central handler for the controls watched by the ticket. The order of the tests matters: special
// keys of single fields come first, then the account and symbol are committed, and moveAlongChain
// runs last. Returning true keeps the event from the widget.
bool TKx2GlobalOrderEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    // While m_filtering is off, events pass through untouched, before any member is looked at.
    if (!m_filtering)
        return false;
    // The hint is up only while the button is held on the icon, unless its timer ends it sooner.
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
        // The cast rests on the test just above, which lets only edtQty and edtResQty through.
        auto* edit = static_cast<TQuantityEdit*>(widget);
        const qint64 value = edit->Value();
        // With a maximum set, the product is tested: for 500000, a value of 500 becomes 500000 and
        // 501 stays as it is. Without one, the value itself is tested against 2147483, because
        // 2147483 * 1000 = 2147483000 still fits an int. The multiplication is done in 64 bits,
        // before the narrowing.
        const qint64 limit = edit->Rules().MaxValue > 0 ? edit->Rules().MaxValue : 2147483;
        if (edit->Rules().MaxValue > 0 ? value * 1000 <= limit : value <= limit)
            edit->SetValue(int(value * 1000));
        // Puts the cursor behind the last digit with nothing selected, so further typing appends.
        // The key is consumed even when the value was too large to multiply, so no point gets into
        // the edit.
        edit->end(false);
        return true;
    }
    // The account edit keeps "." for its own list; any other text moves on.
    if (widget == edtAcct && edtAcct->text() == QLatin1String(".") &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        return TFrameKx2Base::eventFilter(watched, event);
    // moveAlongChain uses up these keys, so the edit does not see them and cannot announce the end
    // of editing itself. The signal is sent by hand so that its handlers run before the focus
    // moves on.
    if (widget == edtAcct && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                              key->key() == Qt::Key_Tab))
        emit edtAcct->editingFinished();
    // For the same reason the typed symbol is committed here, before the chain moves to the price.
    if (widget == edtSymbol->lineEdit() &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab))
        SetSymbol(Symbol());
    if (widget && moveAlongChain(widget, key->key(), key->modifiers()))
        return true;
    return TFrameKx2Base::eventFilter(watched, event);
}

// --- the fractional hint ---

void TKx2GlobalOrderEntryFrm::ShowFractionalHint(const QPoint& globalPos) {
    // Also stops a timer still running from an earlier press, so the new hint gets its full time.
    HideFractionalHint();
    if (FHintText.isEmpty())
        return;
    // The text is measured with the same font that the window is given below; changing only one of
    // the two would make the size wrong.
    const QFontMetrics metrics(FFractionalModeCombo->font());
    const int screenWidth =
        screen() ? screen()->availableGeometry().width() : 1024;
    // The available width of the screen is the wrapping limit, so lines break at the text's own
    // line breaks unless one is wider than the screen. The height of 0 does not limit the result.
    QRect text = metrics.boundingRect(QRect(0, 0, screenWidth, 0), Qt::TextWordWrap, FHintText);
    // Lower bound for the height: one line of capitals plus 3 pixels, times the number of lines.
    // With a line height of 14 and two lines this gives (14 + 3) * 2 = 34, and the measured height
    // plus 10 is taken when it is larger.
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

// May be called at any time, whether or not a hint is up: ShowFractionalHint, the button release
// and the timer all end here.
void TKx2GlobalOrderEntryFrm::HideFractionalHint() {
    if (FHintTimer)
        FHintTimer->stop();
    if (FHintWindow && FHintWindow->isVisible())
        FHintWindow->hide();
}

// --- the BCAN edit ---

bool TKx2GlobalOrderEntryFrm::CheckBCANLength() {
    // True means "nothing to object to". Without a configured limit, or while the edit is hidden
    // or disabled, any text passes, so a field the user cannot reach does not hold up the chain.
    if (FBCANDigits.size() < 2 || FBCANEdit->isHidden() || !FBCANEdit->isEnabled())
        return true;
    const QString text = FBCANEdit->text().trimmed();
    const int before = FBCANDigits[0], after = FBCANDigits[1];
    bool bad = false;
    const int point = int(text.indexOf(u'.'));
    // With limits 3 and 10, "12.4567" passes with 2 and 4 characters, while "1234.5" fails because
    // its point is at position 4. A limit of 0 is not checked. Text without a point is measured as
    // a whole against the second limit, so 11 characters fail here.
    if (point >= 0)
        bad = (before > 0 && point > before) || (after > 0 && text.size() - point - 1 > after);
    else
        bad = after > 0 && text.size() > after;
    if (!bad)
        return true;
    KX2MessageDlg(QStringLiteral("The length of BCAN is invalid"), rt::mtError, rt::mbOK, 0);
    // Set after the message is closed, so the user is back in the edit to correct the text.
    FBCANEdit->setFocus();
    return false;
}

// --- font sizes ---

void TKx2GlobalOrderEntryFrm::ApplyEntryFontSize(const QString& code) {
    // Case and surrounding blanks do not matter. An empty code leaves the present sizes alone; an
    // unknown one ends at the last line with the font figures of "M".
    const QString c = code.trimmed().toUpper();
    if (c.isEmpty())
        return;
    struct Size {
        const char* code;
        int size, labelWidth, row, option;
    };
    // The font size in each row (7, 10, 13, 16) is also the key into the table of
    // ApplyFontMetrics. A size added here needs a row there too, or the buttons and condition
    // boxes keep their old measures.
    static const Size sizes[] = {
        {"S", 7, 65, 13, 15}, {"M", 10, 75, 16, 16}, {"L", 13, 115, 21, 18}, {"XL", 16, 125, 24, 19}};
    for (const Size& s : sizes)
        if (c == QLatin1String(s.code)) {
            cOption->setFixedHeight(s.option);
            return ApplyFontMetrics(s.size, s.labelWidth, s.row);
        }
    ApplyFontMetrics(10, 75, 16);
}

// Sets fonts first, then heights and widths, and finally the arrangement that builds on them. A
// size without a row in the table still gets its entry and label fonts; for most other measures it
// falls back to those of size 10.
void TKx2GlobalOrderEntryFrm::ApplyFontMetrics(int size, int labelWidth, int rowHeight) {
    struct Metrics {
        int size, optionFont, item, entry, condition, timeToSend, buttonFont, buttonWidth,
            buttonHeight, submitFont, clearFont, nameFont, stopWidth, stopLeft, secondLeft,
            percentLabelWidth, percentEditWidth, percentLabelHeight, markTolerWidth,
            markTolerLeft;
    };
    // The numbers are matched to the fields of Metrics by position only, so a new field must be
    // inserted at the same place in every row.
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
    // A font's point size must be above zero, hence the lower bound of 1.
    auto pointSize = [](QWidget* w, int points) {
        QFont f = w->font();
        f.setPointSize(std::max(1, points));
        w->setFont(f);
    };
    const QList<QWidget*> entries = {cmbMkt, cmbRoute, edtAcct, edtSymbol, edtPrice, edtQty,
                                     edtResQty, cmbCCOGInvestorID, cmbBCAN, FBCANEdit};
    // The entries are one point smaller than the chosen size, 9 for size 10, while edtRefID and
    // the labels take the size itself.
    for (QWidget* w : entries)
        pointSize(w, size - 1);
    pointSize(edtRefID, size);
    m_labelWidth = labelWidth;
    m_rowHeight = rowHeight;
    // Right edge of the stop column plus 2. For size 10 that is 175 + 72 + 2 = 249, the same
    // number used when the size has no row.
    m_groupWidth = m ? m->stopLeft + m->stopWidth + 2 : 249;
    // The options' second column moves to the size's place, its rows as they stand.
    const int second = m ? m->secondLeft : 113;
    // The controls are shifted by the difference to the previous column, not set to a fixed place,
    // so offsets among them survive. Going from size 10 to 13 moves them 150 - 113 = 37 to the
    // right.
    for (QWidget* w : {static_cast<QWidget*>(cbAO), static_cast<QWidget*>(cbALO),
                       static_cast<QWidget*>(cbAHFT), static_cast<QWidget*>(cbStop),
                       static_cast<QWidget*>(cmbStopOrdType), static_cast<QWidget*>(lblValdrinStop),
                       static_cast<QWidget*>(cbEnhanced)})
        w->move(w->x() + second - m_secondLeft, w->y());
    // Must be updated after the move: it records where the column now stands. Applying the same
    // size again then shifts by 0.
    m_secondLeft = second;
    // Stored ahead of the placing of the stop rows further down. A size without a row keeps the
    // values of the size before it.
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
    // cmbMkt is left out because FitMarketBox deals with it next. FBCANEdit is 30 narrower than
    // the others, 105 instead of 135 at size 10.
    for (QWidget* w : entries)
        if (w != cmbMkt)
            w->setFixedWidth(w == FBCANEdit ? entry - 30 : entry);
    FitMarketBox();
    edtRefID->setFixedWidth(entry);
    // Only direct children are touched, so the inner parts of combos and date edits are not
    // resized on their own. This has to come before the check boxes are measured, since their size
    // hints depend on the font set here.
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
        // The original width is remembered once, on the first pass. Comparing with the current
        // width instead would let a box grow but not shrink: built at 60 and widened to 80 for a
        // large font, it returns to 60 when the caption needs only 55.
        if (!b->property("builtWidth").isValid())
            b->setProperty("builtWidth", b->width());
        b->resize(std::max(b->property("builtWidth").toInt(), b->sizeHint().width()), b->height());
    }
    // The stop rows take the places and widths of the size, and the rows under them follow
    // the heights of the size's edits.
    PlaceStopRows(cbStop->y());
    RestackOptions();
    // Only a size from the table has measures for these controls; for any other they keep the ones
    // they have.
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
    // Runs once the fonts, heights and widths above are set, as the arrangement comes on top of
    // them.
    ArrangeControls(m_showResQty);
    // A ticket of its own takes the size of its font; a hosted one is sized by its host,
    // which asks GetDefaultSize.
    if (!parentWidget())
        resize(GetDefaultBounds().size());
}

// --- shortcut actions ---

void TKx2GlobalOrderEntryFrm::ExecuteShortCutAction(const QString& name) {
    // Drops a price still awaited from an earlier shortcut, so late data for that one does not
    // land on the ticket after a new action.
    FPriceCopied = 0;
    // The comparison is case-sensitive, and the names mix "Key" and "key", so they must match
    // those of the actions exactly. A name that matches none does nothing beyond the reset above.
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    // The arguments are the item's field to read, whether to clear the price first, whether to
    // fill only an empty price, the field to remember while data is missing, and the side. The
    // Queue actions keep a price already typed. The Tran actions read the field that the opposite
    // side's best-price action uses: 2 for a buy, 1 for a sell.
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

// Copies one market price into the ticket and then presses the side button. Copying is optional:
// on a hidden ticket, or without data, the side is still pressed. Only the blank-symbol setting
// ends the action before that.
void TKx2GlobalOrderEntryFrm::copyPrice(int attr, bool clearFirst, bool onlyWhenZero, int pending,
                                        bool sell) {
    if (isVisible()) {
        const QString symbol = Symbol();
        if (symbol.isEmpty() && FSuspendCopyBlank)
            return;
        TsubItem* item = nullptr;
        if (!symbol.isEmpty()) {
            // Moves the focus even if the data has not arrived yet; the second call further down
            // is reached only with data present.
            FocusAfterCopyPrice();
            TsubMgr* manager = TsubMgr::last();
            item = manager ? manager->symbolOf(symbol) : nullptr;
        }
        // A state of 0 means that the symbol's data is not there yet; that case goes to the branch
        // below and leaves the price pending.
        if (item && item->state != 0) {
            // Prices are doubles, so anything closer to zero than 1e-8 counts as empty. With
            // onlyWhenZero a typed 12.5 stays and only a zero price is filled.
            if (edtPrice->isEnabled() && (!onlyWhenZero || std::fabs(edtPrice->GetValueWithoutWarn()) < 1e-8)) {
                if (clearFirst)
                    edtPrice->clear();
                // If the field holds no number, nothing is set: the price stays empty after a
                // clear, or as it was without one.
                double price = 0;
                if (rt::TryStrToFloat(item->getValue(attr).trimmed(), price))
                    edtPrice->SetValue(price);
            }
            // Replaces what was typed by the item's own key when the two differ. An empty key is
            // ignored so the symbol is not wiped.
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

// The preference is a single letter, in either case: A, P, S or Q. Any other text, an empty one
// included, gives no target and leaves the focus alone.
void TKx2GlobalOrderEntryFrm::FocusAfterCopyPrice() {
    const QString where = FCopyPriceFocus.toUpper();
    QWidget* target = where == QLatin1String("A")   ? static_cast<QWidget*>(edtAcct)
                      : where == QLatin1String("P") ? static_cast<QWidget*>(edtPrice)
                      : where == QLatin1String("S") ? static_cast<QWidget*>(edtSymbol)
                      : where == QLatin1String("Q") ? static_cast<QWidget*>(edtQty)
                                                    : nullptr;
    if (!usable(target))
        return;
    // Called before the focus moves, with the field that is about to receive it.
    OrderEntryShared::TakeKeysAfterCopy(this, target);
    focusSelect(target);
}

void TKx2GlobalOrderEntryFrm::FocusEntryField() {
    if (FChangeMode)
        return;
    // Anything outside 0 to 5 is treated as 0. Choice 5 means the submit button.
    const int choice = FOrderEntryFocus >= 0 && FOrderEntryFocus <= 5 ? FOrderEntryFocus : 0;
    // The fields in the order of the choices 1 to 4; each only while unlocked.
    const std::pair<QCheckBox*, QWidget*> fields[] = {
        {cbAcct, edtAcct}, {cbSymbol, edtSymbol}, {cbPrice, edtPrice}, {cbQty, edtQty}};
    // A checked box marks its field as locked. The account can also be locked by FAccountLocked
    // without its box being checked.
    auto free = [this](const std::pair<QCheckBox*, QWidget*>& f) {
        return !f.first->isChecked() && usable(f.second) && !(f.second == edtAcct && FAccountLocked);
    };
    // Takes the first unlocked field, or the submit button when all four are locked or unusable.
    if (choice == 0) {
        for (const auto& f : fields)
            if (free(f))
                return focusSelect(f.second);
        return focusSelect(btnSubmit);
    }
    if (choice == 5)
        return focusSelect(btnSubmit);
    // A specific choice has no fallback: if that field is locked, the focus stays where it is.
    if (free(fields[choice - 1]))
        focusSelect(fields[choice - 1].second);
}

// Fills price and quantity from the market and the user's configuration, then selects the side.
// Without a symbol or its data the price step is skipped, but the quantity and the side are still
// set.
void TKx2GlobalOrderEntryFrm::AOBuy(bool buy) {
    if (isVisible() && !Symbol().isEmpty()) {
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = manager ? manager->symbolOf(Symbol()) : nullptr;
        if (item && item->state != 0) {
            if (edtPrice->isEnabled()) {
                edtPrice->clear();
                double price = 0;
                // A buy reads field 2 and a sell field 1, the same fields as KeyBuyTran and
                // KeySellTran.
                if (rt::TryStrToFloat(item->getValue(buy ? 2 : 1).trimmed(), price))
                    edtPrice->SetValue(price);
            }
            FocusAfterCopyPrice();
        }
    }
    const QString quantity = TUserConfigMgr::GetInstance().GetStrValue(
        QStringLiteral("EditAOBuySellQtyConfig"), buy ? QStringLiteral("AOBuyQty") : QStringLiteral("AOSellQty"));
    // A missing or unreadable configured quantity sets 0.
    edtQty->SetValue(rt::StrToIntDef(quantity.trimmed(), 0));
    // Both settings are forced on for the one click below and put back afterwards, so the user's
    // own choice holds for the next shortcut. The old values must be saved before they are
    // overwritten.
    const bool keepShortcut = FBSShortcutNoSubmitClick, keepSubmit = FNoSubmitClick;
    FBSShortcutNoSubmitClick = FNoSubmitClick = true;
    buy ? btnBuyClick() : btnSellClick();
    FBSShortcutNoSubmitClick = keepShortcut;
    FNoSubmitClick = keepSubmit;
}

// Writes the result in every case: without data or without an account the quantity becomes 0,
// replacing what was typed.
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
        // A typed price is used as it is. An empty one is replaced by field 2 when buying, field 1
        // when selling, and field 3 when no side is chosen.
        if (std::fabs(price) < 1e-8) {
            price = number(3);
            if (btnBuy->isChecked())
                price = number(2);
            else if (btnSell->isChecked())
                price = number(1);
        }
        const QString account = edtAcct->text().trimmed();
        // Cuts off the fraction instead of rounding, so 1234.9 gives 1234 and the maximum is not
        // exceeded.
        if (!account.isEmpty())
            quantity = std::trunc(CalcMaxQty(account, Symbol(), price));
    }
    // The cap of 2100000000 stays below the largest int, 2147483647.
    edtQty->SetValue(std::min(quantity, kMaxEditQuantity));
}

void TKx2GlobalOrderEntryFrm::CopyPositionQty() {
    const QString account = edtAcct->text().trimmed();
    // Works only with an account entered and the symbol locked by its check box.
    if (account.isEmpty() || Symbol().isEmpty() || !cbSymbol->isChecked())
        return;
    // Uses click() and not setChecked(), so that the box's click handlers run and release the
    // quantity before it is written.
    if (cbQty->isChecked())
        cbQty->click();
    const double position = GetPositionQty(account, Symbol());
    // An edit that takes fractions gets the position unchanged. Otherwise it is rounded, 10.6 to
    // 11, and capped before the conversion to int, which could not hold a larger value.
    if (edtQty->Rules().SupportFraction)
        edtQty->SetValue(position);
    else
        edtQty->SetValue(int(std::min(std::round(position), kMaxEditQuantity)));
    focusSelect(edtPrice);
    btnSellClick();
}

// Sends a sell order for the whole position directly, without going through the submit button. It
// therefore demands a locked account, a locked symbol and no short sell before it touches the
// ticket.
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
    // A missing, unreadable or zero bid ends the action, so no order is built at price 0.
    if (!rt::TryStrToFloat(item->getValue(1).trimmed(), bid) || bid == 0)
        return;
    edtPrice->SetValue(bid);
    // The side is set on both buttons and in FSide before PrepareOrder and BuildOrder run, as this
    // path does not call btnSellClick.
    btnSell->setChecked(true);
    btnBuy->setChecked(false);
    FSide = 2;
    PrepareOrder();
    if (!BuildOrder())
        return;
    // Assigned after BuildOrder, so the position decides the quantity sent and not the one
    // standing in the ticket. Fractions are cut off.
    FOrder->qty = std::trunc(GetPositionQty(FOrder->account, FOrder->symbol));
    if (TOrderActionControl* service = TOrderActionControl::GetInstance())
        service->ExecuteOrderAction(this, FOrder.get(), 38);
    // The exchange is copied out first because reset() is applied to the same order object. It is
    // put back so that the next order starts with it.
    const QString exchange = FOrder->exchange;
    FOrder->reset();
    FOrder->exchange = exchange;
    FOrder->instruction = FOrder->flags1 = FOrder->flags3 = 0;
}

void TKx2GlobalOrderEntryFrm::ApplyQtyShortcut(rt::TAction* action) {
    // A "keyQty" name without a matching action arrives here as null and is ignored.
    if (!action)
        return;
    if (cbQty->isChecked())
        cbQty->click();
    // The quantity is chosen by the action's key combination, not by its name.
    edtQty->SetQtyByShortcut(action->ShortCut());
}

// FSplitSubmit marks this one submission; it is up only during the call and lowered again, so an
// ordinary submit afterwards is not split.
void TKx2GlobalOrderEntryFrm::SubmitSplitByPercent() {
    FSplitSubmit = true;
    // Moving the focus first makes the field being typed in finish its editing before the ticket
    // is submitted.
    if (usable(btnSubmit))
        btnSubmit->setFocus();
    btnSubmitClick();
    FSplitSubmit = false;
}

void TKx2GlobalOrderEntryFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    if (actionId == 814) {
        // isHidden() asks about the box itself, not its parents, so this one works even while the
        // ticket is not on screen. The two focus actions below require a visible ticket.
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
