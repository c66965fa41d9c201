/*
 * An account field that resolves and checks its text when the user leaves it. User edits go to
 * textEdited, which filters the model's id list into a drop-down; a pick or an arrow key only sets
 * text and leaves the check for later. DoExit is the centre: focus loss, Enter, the picker and the
 * default-account fill reach it, and it handles the dot commands, resolves the text, validates it
 * and then calls OnExit. It refuses to run while the drop-down shows or while another DoExit is in
 * progress, so callers hide the list first.
 */
#include "AcctEdit.h"

#include "AccountResolution.h"

#include "AEAccountModel.h"
#include "AccountModel.h"
#include "EntrySettings.h"
#include "FormChild.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "UserProfile.h"
#include "eButton.h"

#include "rtDialogs.h"
#include "rtSysUtils.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>

namespace {

// Can be null, so DoExit and textEdited test it before they use it.
TAccountModel* model() {
    return TAccountModel::GetInstance();
}

// Texts that cannot be account ids never reach the model: its on-demand loads would carry
// them into a server query.
bool plausibleId(const QString& text) {
    return !text.isEmpty() && !text.contains(u'|') && !text.contains(u'\r') &&
           !text.contains(u'\n');
}

}  // namespace

// Takes the first line of DummyAccount: "A1\nB2" gives "A1", and trimming also drops a trailing
// carriage return. Empty without a profile.
QString DefaultAccountOfUser() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->DummyAccount.section(u'\n', 0, 0).trimmed() : QString();
}

TAccountEdit::TAccountEdit(QWidget* owner)
    : QLineEdit(owner),
      m_colourRegistration(this, [this](void* d, void* c) { UpdateColor(d, c); }) {
    setFrame(!EntrySettings::customPaint());
    m_browse = new Fennick::TeButton(this);
    m_browse->setObjectName(QStringLiteral("FBrowseButton"));
    m_browse->setText(QStringLiteral("..."));
    QFont bold = m_browse->font();
    bold.setBold(true);
    m_browse->setFont(bold);
    // A click on the button must not take the focus, or focusOutEvent would run DoExit on the
    // half-typed text before the picker opens.
    m_browse->setFocusPolicy(Qt::NoFocus);
    m_browse->SetMouseHoverColorOn(false);
    m_browse->SetDrawFocusRectOn(false);
    m_browse->resize(17, 17);
    connect(m_browse, &QPushButton::clicked, this, [this] { DoBrowseClick(); });

    m_accountSearch = EntrySettings::clientAppOn(QStringLiteral("AccountSearch"));
    int count = 5;
    // Only a whole number from 1 to 50 counts: "8" gives 8, while "0", "80", "abc" or an empty
    // setting gives 5.
    if (!rt::TryStrToInt(EntrySettings::clientApp(QStringLiteral("AccountSearchCount")).trimmed(),
                         count) ||
        count < 1 || count > 50)
        count = 5;
    m_searchCount = count;

    m_searchBox = new QListWidget(this);
    m_searchBox->setObjectName(QStringLiteral("FSearchBox"));
    m_searchBox->setFocusPolicy(Qt::NoFocus);
    m_searchBox->hide();
    connect(m_searchBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pickSearchItem(m_searchBox->row(item)); });

    // QLineEdit emits textEdited for user edits but not for setText, so picking a row or moving
    // with the arrows does not rebuild the list under the user.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { textEdited(t); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The field is always upper case, typed or set.
        if (t != t.toUpper()) {
            // setText moves the cursor to the end, so its place is put back. The textChanged that
            // setText raises finds upper-case text and stops there.
            const int at = cursorPosition();
            setText(t.toUpper());
            setCursorPosition(at);
        }
    });

    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    m_formShownHandle = hub->ListenChannel(
        kx2cid::FORMSHOWN, [this](TObjectRef, TObjectRef) { UpdateDefaultAccount(); }, this);
    m_noAccountHandle = hub->ListenChannel(
        kx2cid::NOEXISTACCT, [this](TObjectRef e, TObjectRef) { UpdateAccountQueryBack(e); }, this);
    UpdateColor();
}

// m_searchBox is a QPointer: it is null if the window destroyed the list first, which rules out a
// second delete.
TAccountEdit::~TAccountEdit() {
    // The list may live in the window while it shows; it goes with the field.
    if (m_searchBox && m_searchBox->parent() != this)
        delete m_searchBox.data();
}

// Sets what ".." puts back. Until the owner calls this, ".." empties the field, which DoExit
// accepts as an empty entry.
void TAccountEdit::SaveAccountId() {
    m_lastAccount = text().trimmed();
}

bool TAccountEdit::validate(bool lenient) const {
    return AccountResolution::IsValid(text(), lenient);
}

bool TAccountEdit::ValidateAccountId() const {
    return validate(false);
}

bool TAccountEdit::ValidateLoadedAcctID() const {
    return validate(true);
}

void TAccountEdit::complain() {
    rt::DialogRequest request;
    request.caption = QStringLiteral("System Alert");
    request.text = QStringLiteral("Account Invalid.");
    request.type = rt::mtError;
    request.buttons = rt::mbOK;
    request.parent = this;
    rt::ShowDialog(request);
}

// Each early return after the flag is raised must lower it again, or the field would refuse every
// later exit.
bool TAccountEdit::DoExit() {
    if (m_searchBox->isVisible())
        return false;
    // The dialog opened by complain can take the focus and so call DoExit again through
    // focusOutEvent; the flag stops a second complaint.
    if (m_inExit)
        return false;
    m_inExit = true;
    const QString trimmed = text().trimmed();
    bool clearCommand = false;
    if (!trimmed.isEmpty()) {
        if (trimmed == QLatin1String(".")) {
            clear();
            // Lowered before the picker opens because DoBrowseClick calls DoExit for the picked
            // account, which would otherwise be turned away unchecked.
            m_inExit = false;
            DoBrowseClick();
            return true;
        }
        if (trimmed == QLatin1String("..")) {
            setText(m_lastAccount);
        } else if (trimmed == QLatin1String("...")) {
            // The dots stay in the field for now. Clearing here would make the text empty and let
            // the default account fill it further down; the clear at the end leaves the field
            // empty. Without NeedToForceClear the dots are validated like an account id.
            clearCommand = true;
        } else if (model() && plausibleId(trimmed)) {
            // Text that fails plausibleId is left as typed and goes straight to the validation
            // below.
            setText(AccountResolution::Resolve(trimmed));
        }
    }
    const bool accepted =
        text().trimmed().isEmpty() || (clearCommand && NeedToForceClear) || ValidateLoadedAcctID();
    if (!accepted) {
        if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring)
            complain();
        if (isEnabled() && isVisible())
            setFocus();
        m_inExit = false;
        return false;
    }
    // An accepted empty entry gets the default account before OnExit runs, so the handler sees the
    // filled text.
    if (SupportDefaultAccount && text().trimmed().isEmpty() &&
        EntrySettings::preferenceOn(QStringLiteral("EnableDefaultAccount")))
        setText(DefaultAccountOfUser());
    if (clearCommand && NeedToForceClear)
        clear();
    m_inExit = false;
    if (OnExit)
        OnExit(this);
    return true;
}

// One picker shared by every field. While it is empty, the button just calls OnBrowse.
std::function<bool(QString&)> TAccountEdit::BrowseAccount;

void TAccountEdit::DoBrowseClick() {
    QString picked;
    const bool chosen = BrowseAccount && BrowseAccount(picked);
    // Runs whether or not an account was picked, and before the new text is set.
    if (OnBrowse)
        OnBrowse(this);
    if (chosen) {
        setText(picked);
        DoExit();
    }
}

void TAccountEdit::HideSearhBox() {
    m_searchBox->hide();
}

void TAccountEdit::textEdited(const QString&) {
    m_typed = true;
    TAccountModel* accounts = model();
    if (!m_accountSearch || !accounts || accounts->AcctIDList.isEmpty()) {
        m_typed = false;
        return;
    }
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        HideSearhBox();
        m_typed = false;
        return;
    }
    QStringList matches;
    bool matched = false;
    // With A1, B1, B2, C1 and "B" typed, A1 is skipped, B1 and B2 are taken and C1 ends the scan.
    // This relies on the list being sorted.
    for (const QString& id : accounts->AcctIDList) {
        if (id.startsWith(typed, Qt::CaseSensitive)) {
            matched = true;
            matches << id;
            if (matches.size() >= m_searchCount)
                break;
        } else if (matched) {
            break;  // the list is sorted: no later id matches
        }
    }
    m_searchBox->clear();
    if (matches.isEmpty()) {
        HideSearhBox();
    } else {
        // The list shows under the field, on top of whatever the window holds there.
        QWidget* host = window();
        // As a child of the field the list would be clipped to the field's own rectangle, so it is
        // moved into the window, and moved again if the field changes windows.
        if (m_searchBox->parentWidget() != host) {
            m_searchBox->setParent(host);
            m_searchBox->hide();
        }
        m_searchBox->addItems(matches);
        // A font height of 14 gives rows of 18, so three matches make a list 58 pixels high.
        const int rowHeight = qMax(12, fontMetrics().height() + 4);
        const QPoint at = host == this ? QPoint(0, height()) : mapTo(host, QPoint(0, height()));
        m_searchBox->setGeometry(QRect(at, QSize(width(), rowHeight * int(matches.size()) + 4)));
        m_searchBox->show();
        m_searchBox->raise();
    }
    m_typed = false;
}

void TAccountEdit::pickSearchItem(int row) {
    if (row < 0 || row >= m_searchBox->count())
        return;
    setText(m_searchBox->item(row)->text());
    setFocus();
    // Comes after setFocus because focusInEvent selects the whole text; this drops the selection
    // and leaves the cursor at the end.
    end(false);
    HideSearhBox();
}

void TAccountEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_searchBox->isVisible() && m_searchBox->count() > 0) {
        const int count = m_searchBox->count();
        int row = m_searchBox->currentRow();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Wraps at both ends: with three rows, Down from row 2 or from no row (-1) goes to 0,
            // and Up from 0 or -1 goes to 2.
            row = key == Qt::Key_Down ? (row + 1) % count : (row <= 0 ? count - 1 : row - 1);
            m_searchBox->setCurrentRow(row);
            setText(m_searchBox->item(row)->text());
            end(false);
            return;
        }
        if (key == Qt::Key_Escape) {
            HideSearhBox();
            return;
        }
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Must come before DoExit, which returns false while the list is visible.
        HideSearhBox();
        if (text().trimmed() == QLatin1String(".") || (ExitOnEnter && key != Qt::Key_Tab))
            DoExit();
        if (key == Qt::Key_Tab)
            QLineEdit::keyPressEvent(event);
        else
            emit returnPressed();  // for a view that moves on at Enter
        return;
    }
    if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
        (!EditorEnabled || isReadOnly()))
        return;
    QLineEdit::keyPressEvent(event);
}

void TAccountEdit::focusInEvent(QFocusEvent* event) {
    EntrySettings::setBackground(this, EntrySettings::entryColour(true));
    QLineEdit::focusInEvent(event);
    selectAll();
}

void TAccountEdit::focusOutEvent(QFocusEvent* event) {
    EntrySettings::setBackground(this, EntrySettings::entryColour(false));
    QLineEdit::focusOutEvent(event);
    // Last, because DoExit may give the focus back, and focusInEvent then restores the focused
    // colour over the one set above.
    DoExit();
}

void TAccountEdit::UpdateDefaultAccount() {
    // The first shown form uses up the subscription, even when the conditions below stop the fill.
    m_formShownHandle.reset();
    if (!isEnabled() || !isVisible() || !SupportDefaultAccount ||
        !EntrySettings::preferenceOn(QStringLiteral("EnableDefaultAccount")) ||
        !text().trimmed().isEmpty())
        return;
    setText(DefaultAccountOfUser());
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<TFormChild*>(up)) {
            DoExit();
            break;
        }
    }
}

void TAccountEdit::UpdateAccountQueryBack(TObjectRef event) {
    // The event may come after the user has typed something else, so it counts only if it names
    // the account still in the field and that account fails the strict check.
    const TAccountLoadedInfo* entry = event.as<TAccountLoadedInfo>();
    if (!entry || entry->AccountID != text().trimmed() || ValidateAccountId())
        return;
    complain();
    if (isEnabled() && isVisible())
        setFocus();
}

void TAccountEdit::UpdateColor(void*, void*) {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    EntrySettings::setBackground(this, table.EntryBackColor);
    EntrySettings::setTextColour(this, table.DataColor);
    if (EntrySettings::customPaint())
        m_borderColor = table.coBorderColor;
    m_browse->SetColor(table.coEmbeddedBtnBackColor);
    m_browse->SetFontColor(table.coEmbeddedBtnFontColor);
    update();
}

void TAccountEdit::SetBorderColor(rt::TColor colour) {
    if (m_borderColor == colour)
        return;
    m_borderColor = colour;
    update();
}

void TAccountEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const bool flat = EntrySettings::customPaint();
    const int inset = flat ? 2 : 5;
    const int h = qMax(10, height() - inset);
    // At 100 by 22 the framed field puts the button at x 80, y 2; the flat one at x 81, y 1. The
    // text margin below keeps long text from running under it.
    m_browse->setGeometry(width() - 17 - inset + (flat ? 0 : 2), flat ? 1 : 2, 17, qMin(17, h));
    setTextMargins(0, 0, 17 + 2, 0);
}

void TAccountEdit::hideEvent(QHideEvent* event) {
    // The list may be a child of the window, so hiding the field alone would leave it on screen.
    HideSearhBox();
    QLineEdit::hideEvent(event);
}

void TAccountEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!EntrySettings::customPaint())
        return;
    QPainter painter(this);
    painter.setPen(rt::toQColor(m_borderColor));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, so
    // both shrink by one to keep the border inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
