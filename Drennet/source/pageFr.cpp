/*
 * Shows one page of text from a live price item and keeps it current. Enter in the edit goes
 * through eventFilter and pageEnter to setSymbol, which moves the listener from the old page item
 * to the new one. Each delivery then reaches processPageMessage, which takes the lines from
 * pageLinesOf, updates the memo and reports through OnUpdate. A non-null m_pageItem means this
 * frame has a listener on that item, and the destructor relies on this to remove it.
 */
#include "pageFr.h"

#include "AttrObject.h"
#include "ColorScheme.h"
#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "PriceSource.h"
#include "rtColor.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "zubFormat.h"
#include "zubIni.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

// Shares its name with the TPage member that holds the frame; the constructor below writes
// this->Page for the member.
TPage* Page = nullptr;

namespace {

// The cursor starts at the beginning of the block and selects up to its end without the line
// break, so the insertion replaces the text and keeps the number of blocks, as long as the new
// text has no line break itself.
void replaceMemoLine(QPlainTextEdit* memo, int line, const QString& text) {
    QTextBlock block = memo->document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

QString memoLine(const QPlainTextEdit* memo, int line) {
    return memo->document()->findBlockByNumber(line).text();
}

}  // namespace

QStringList pageLinesOf(const TAttrObject* item) {
    QStringList lines;
    // One below the first id, so when nothing is found the second loop does not run and the list
    // is empty. With values only in 200 and 203, last becomes 203 and four lines result, the
    // middle two empty.
    int last = 199;
    for (int id = 299; id >= 200; --id)
        if (!item->getValue(id).isEmpty()) {
            last = id;
            break;
        }
    for (int id = 200; id <= last; ++id)
        lines << item->getValue(id);
    return lines;
}

TPageFr::TPageFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("PageFr"));
    resize(653, 240);
    pageEdit = new Fennick::TColorEdit(this);
    pageEdit->setObjectName(QStringLiteral("pageEdit"));
    pageEdit->setFixedSize(61, 21);
    QFont editFont(QStringLiteral("Arial"));
    editFont.setPixelSize(15);
    editFont.setBold(true);
    pageEdit->setFont(editFont);
    pageEdit->installEventFilter(this);
    pageMemo = new Fennick::TColorMemo(this);
    pageMemo->setObjectName(QStringLiteral("pageMemo"));
    pageMemo->setReadOnly(true);
    QFont memoFont(QStringLiteral("Terminal"));
    memoFont.setFixedPitch(true);
    memoFont.setStyleHint(QFont::TypeWriter);
    memoFont.setPixelSize(9);
    memoFont.setBold(true);
    pageMemo->setFont(memoFont);
    pageMemo->setPlainText(QStringLiteral(" "));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageEdit);
    layout->addWidget(pageMemo, 1);

    pageMenu = new QMenu(this);
    pageMenu->setObjectName(QStringLiteral("pageMenu"));
    fontAction = pageMenu->addAction(QStringLiteral("Font..."));
    fontAction->setObjectName(QStringLiteral("fontAction"));
    connect(fontAction, &QAction::triggered, this, [this] { ChooseFont(); });
    // With this policy Qt emits the signal below instead of opening the memo's built-in text menu.
    pageMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pageMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pageMenu->popup(pageMemo->mapToGlobal(pos)); });
}

// The listener captures this, so it has to be gone before the frame is. The source may already
// have ended, hence the check on last().
TPageFr::~TPageFr() {
    if (TPriceSource* source = TPriceSource::last(); source && m_pageItem)
        source->DeleteOnData(m_pageItem, this);
    m_pageItem = nullptr;
}

bool TPageFr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pageEnter(key);
            return true;  // the Enter character goes no further
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPageFr::pageEnter(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        setSymbol(pageEdit->text());
}

// Switches the frame to another page. The memo keeps the old lines until the new item delivers,
// and without a source the page text is still stored and shown.
void TPageFr::setSymbol(const QString& page) {
    TPriceSource* source = TPriceSource::last();
    // A page text holding the line's separator or a line end cannot name a page and would
    // break the request line: refused, and the edit shows the page it had.
    if (page.contains(u'|') || page.contains(u'\r') || page.contains(u'\n')) {
        pageEdit->setText(m_symbol);
        return;
    }
    const QString p = Convertsymbol(page);
    m_symbol = p;
    pageEdit->setText(p);
    if (m_pageItem && source)
        source->DeleteOnData(m_pageItem, this);
    // Cleared before the early return below, so an empty page or a failed lookup leaves no pointer
    // to an item that is no longer listened to.
    m_pageItem = nullptr;
    if (p.isEmpty() || !source)
        return;
    m_pageItem = source->symbolOf(QStringLiteral("PAGESEHK") + p);
    if (m_pageItem) {
        source->AddOnData(m_pageItem, this,
                          [this](TAttrObject* item) { processPageMessage(item); });
        // An item already in state 1 is drawn now instead of at its next delivery.
        if (source->stateOf(m_pageItem) == 1)
            processPageMessage(m_pageItem);
    }
    pageEdit->selectAll();
}

void TPageFr::processPageMessage(TAttrObject* item) {
    if (!item)
        return;
    const QStringList lines = pageLinesOf(item);
    const int count = int(lines.size());
    // A document has at least one block, so an empty page also takes this branch and clears the
    // memo. With equal counts, only lines whose text differs are rewritten.
    if (count != pageMemo->document()->blockCount() || count == 0) {
        pageMemo->setUpdatesEnabled(false);
        pageMemo->setPlainText(lines.join(u'\n'));
        pageMemo->setUpdatesEnabled(true);
    } else {
        for (int i = 0; i < count; ++i)
            if (memoLine(pageMemo, i) != lines[i])
                replaceMemoLine(pageMemo, i, lines[i]);
    }
    // Raised on every delivery, even if no line changed, and after the memo holds the new text.
    // TPage sets its caption here.
    if (OnUpdate)
        OnUpdate(this);
}

void TPageFr::setColorScheme(const QString& name) {
    // A scheme that cannot be read leaves both the colours and m_colorScheme as they were. Below,
    // each colour is applied only if its own lookup succeeds.
    const std::optional<TColorSchemeSection> scheme = TColorSchemeSection::read(name);
    if (!scheme)
        return;
    m_colorScheme = name;
    auto colourOf = [&](const char* key, rt::TColor& out) { return scheme->colour(key, out); };
    rt::TColor c = 0;
    if (colourOf("coUIBground", c)) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, rt::toQColor(c));
        setPalette(pal);
        setAutoFillBackground(true);
    }
    if (colourOf("coBground", c)) {
        pageEdit->SetColor(c);
        pageMemo->SetColor(c);
    }
    if (colourOf("coFground", c)) {
        pageEdit->SetFontColor(c);
        pageMemo->SetFontColor(c);
    }
}

QFont TPageFr::getTextFont() const {
    return pageMemo->font();
}

void TPageFr::setTextFont(const QFont& font) {
    pageMemo->setFont(font);
}

void TPageFr::ChooseFont() {
    // The dialog works on a copy, so the memo's font changes only when the call returns true.
    QFont f = getTextFont();
    if (KX2FontDialog(f, this))
        setTextFont(f);
}

TPage::TPage(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("Page"));
    // Closing the window deletes it, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Page"));
    resize(492, 223);
    this->Page = new TPageFr(this);
    this->Page->setObjectName(QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this->Page);
    this->Page->OnUpdate = [this](QObject*) { setWindowTitle(this->Page->pageEdit->text()); };
}
