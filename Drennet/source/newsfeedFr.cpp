/*
 * Keeps a drop-down of news headlines fed by a list subscription and shows the article of the
 * current one in the memo below it. setSymbol subscribes; each arriving row goes through
 * processNewsMessage, which puts it on top, selects it and calls setArticle. That takes the
 * article's key from the row and hands it to setNews, which moves the article listener to the new
 * item, and processPageMessage writes its lines. The list subscription (m_listening, m_symbol) and
 * the article listener (m_articleItem) are held apart: clear ends only the first, the destructor
 * both.
 */
#include "newsfeedFr.h"

#include "AttrObject.h"
#include "FennickSet.h"
#include "PriceSource.h"
#include "pageFr.h"
#include "rtClock.h"

#include <QDateTime>
#include <QVBoxLayout>

Tnewsfeed* newsfeed = nullptr;
// Read once per frame construction; an empty function falls back to the system locale. The result
// lands in a static flag, so the frame built last decides for the others too.
std::function<QLocale()> TnewsfeedFr::LocaleSource = [] { return QLocale::system(); };
bool TnewsfeedFr::isTraditionalLocale = false;

QString newsTimeText(const QString& time) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = rt::Clock::now().date();
    // Built by hand from the English table: 5 March 2024 gives "05Mar24". The comparison below
    // ignores case, so "05MAR24 10:15:00" shortens to "10:15:00" on that day.
    const QString today = QStringLiteral("%1%2%3")
                              .arg(date.day(), 2, 10, QLatin1Char('0'))
                              .arg(QLatin1String(months[date.month() - 1]))
                              .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
    const int blank = time.indexOf(u' ');
    if (blank < 0)
        return time;
    const QString day = time.left(blank);
    // What follows a second blank is dropped.
    const QString clock = time.mid(blank + 1).section(u' ', 0, 0);
    return day.compare(today, Qt::CaseInsensitive) == 0 ? clock : day + clock;
}

TnewsfeedFr::TnewsfeedFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("newsfeedFr"));
    resize(636, 250);
    const QLocale locale = LocaleSource ? LocaleSource() : QLocale::system();
    // Chinese outside the mainland's simplified script counts as traditional.
    isTraditionalLocale = locale.language() == QLocale::Chinese &&
                          locale.script() != QLocale::SimplifiedHanScript &&
                          locale.territory() != QLocale::China;
    ComboBox1 = new Fennick::TColorCombobox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedHeight(22);
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(11);
    f.setBold(true);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
    ComboBox1->setFont(f);
    ComboBox1->SetItemHeight(14);
    newsMemo = new Fennick::TColorMemo(this);
    newsMemo->setObjectName(QStringLiteral("newsMemo"));
    newsMemo->setReadOnly(true);
    newsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    newsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    newsMemo->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ComboBox1);
    layout->addWidget(newsMemo, 1);
    // Only the user's choice loads an article, not the selection of a new headline.
    connect(ComboBox1, &QComboBox::activated, this, [this] { setArticle(); });
}

// Both callbacks capture this frame, so neither may stay registered once it is gone.
TnewsfeedFr::~TnewsfeedFr() {
    clear();
    if (TPriceSource* source = TPriceSource::last(); source && m_articleItem)
        source->DeleteOnData(m_articleItem, this);
}

void TnewsfeedFr::clear() {
    if (TPriceSource* source = TPriceSource::last(); source && m_listening)
        source->cancelListData(m_symbol, this);
    m_listening = false;
}

// The old list is ended before m_symbol changes, because clear cancels by the symbol still stored
// there. An empty key therefore just unsubscribes.
void TnewsfeedFr::setSymbol(const QString& key) {
    if (m_listening)
        clear();
    m_symbol = key;
    TPriceSource* source = TPriceSource::last();
    if (key.isEmpty() || !source)
        return;
    // Set before the call: rows delivered during listDataOf reach setArticle, which does nothing
    // while the flag is off.
    m_listening = true;
    // Rows held already come at once, oldest first, so each lands above the one before.
    source->listDataOf(key, this, [this](TAttrObject* row, int) { processNewsMessage(row); });
}

void TnewsfeedFr::processNewsMessage(TAttrObject* row) {
    if (!row)
        return;
    QString headline = row->getValue(25);
    const QString time = row->getValue(33);
    if (row->getValue(151) == QLatin1String("CN") && !isTraditionalLocale)
        return;
    if (!time.isEmpty())
        headline = newsTimeText(time) + u' ' + headline;
    for (int i = 0; i < ComboBox1->count(); ++i)
        if (ComboBox1->itemText(i).compare(headline, Qt::CaseInsensitive) == 0)
            return;
    // The box keeps the row's pointer, so the article key is read when a headline is shown, not
    // when it arrives. It is stored as void* and must be read back as that.
    ComboBox1->insertItem(0, headline, QVariant::fromValue(static_cast<void*>(row)));
    // Selecting in code does not emit activated, hence the explicit setArticle call below.
    ComboBox1->setCurrentIndex(0);
    // The body under the box is the article of the headline the box shows: a view that
    // showed the newest headline over an empty page read as a feed without articles.
    setArticle();
}

void TnewsfeedFr::setArticle() {
    const int index = ComboBox1->currentIndex();
    if (!m_listening || index < 0)
        return;
    auto* row = static_cast<TAttrObject*>(ComboBox1->itemData(index).value<void*>());
    setNews(row ? row->getValue(0) : QString());
}

// At most one article is followed: the old listener goes first, or its updates would overwrite the
// new text. An empty key leaves none.
void TnewsfeedFr::setNews(const QString& key) {
    TPriceSource* source = TPriceSource::last();
    if (m_articleItem && source)
        source->DeleteOnData(m_articleItem, this);
    m_articleItem = nullptr;
    if (key.isEmpty() || !source)
        return;
    m_articleItem = source->symbolOf(key);
    if (!m_articleItem)
        return;
    source->AddOnData(m_articleItem, this, [this](TAttrObject* item) { processPageMessage(item); });
    // An item already in state 1 is shown now instead of at its next update.
    if (source->stateOf(m_articleItem) == 1)
        processPageMessage(m_articleItem);
}

void TnewsfeedFr::processPageMessage(TAttrObject* item) {
    if (!item)
        return;
    // Painting is held back so that replacing the whole text shows as one change.
    newsMemo->setUpdatesEnabled(false);
    newsMemo->setPlainText(pageLinesOf(item).join(u'\n'));
    newsMemo->setUpdatesEnabled(true);
}

Tnewsfeed::Tnewsfeed(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("newsfeed"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(628, 240);
    newsFr = new TnewsfeedFr(this);
    newsFr->setObjectName(QStringLiteral("newsFr"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(newsFr);
}
