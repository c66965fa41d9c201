#pragma once

// What a person reads on a view of the running program, and the faults of its drawing they
// would see: a figure its cell cuts, a row drawn black, a raw message id where a text should
// stand, a character drawn as an empty box, a caption left in English where the language
// modules hold its translation.

#include "DrawnText.h"
#include "FormChild.h"
#include "eButton.h"
#include "TradingDay.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"
#include "rtClock.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace kx2view {

using kx2day::drawnText;

// A caption as a menu or a button shows it: "&&" is an ampersand, a lone "&" marks the key.
inline QString shownCaption(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        out += caption[i];
    }
    return out;
}

// Every figure of the view's shown grids that its cell cuts: a cell is drawn, the grid gets
// the turn it takes after a paint, then the widest figure of each shown column is measured
// against its column in the cell's own font, as far as the grid shows it.
inline QStringList cutFigures(QWidget* view) {
    static const QRegularExpression figure(
        QStringLiteral("^[-+(]?[0-9][0-9,]*(\\.[0-9]+)?[)%]?[KMB]?$"));
    QStringList cut;
    for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>()) {
        if (!grid->isVisible())
            continue;
        grid->grab();
        QCoreApplication::processEvents();
        grid->grab();
        for (int c = 0; c < grid->ColCount(); ++c) {
            // A column scrolled out of sight is measured when it comes into view.
            const QRect header = grid->CellRect(c, 0);
            if (grid->ColWidths(c) <= 0 || header.isEmpty() || header.left() >= grid->width())
                continue;
            QString widest;
            int need = 0;
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
                const QString text = drawnText(grid->Cells(c, r));
                if (!figure.match(text).hasMatch())
                    continue;
                // So is a row scrolled below the grid's foot.
                const QRect at = grid->CellRect(c, r);
                if (at.isEmpty() || at.top() >= grid->height())
                    continue;
                const QFont font = grid->CellFont(c, r);
                const int width = grid->TextWidth(text, &font);
                if (width > need) {
                    need = width;
                    widest = text;
                }
            }
            // Less than a pixel beside the text reads as cut.
            if (!widest.isEmpty() && need + 2 > grid->ColWidths(c))
                cut << QStringLiteral("%1 column %2 \"%3\" needs %4 of %5")
                           .arg(grid->objectName(), drawnText(grid->Cells(c, 0)), widest)
                           .arg(need + 2)
                           .arg(grid->ColWidths(c));
        }
    }
    return cut;
}

inline bool holdsFigures(QWidget* view) {
    for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>())
        if (grid->isVisible())
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
                for (int c = 0; c < grid->ColCount(); ++c)
                    if (drawnText(grid->Cells(c, r))
                            .contains(QRegularExpression(QStringLiteral("[1-9]"))))
                        return true;
    return false;
}

// The rows of the view's shown grids drawn black where the scheme has no black: the corner
// of every cell is its row's background.
inline QStringList blackRows(QWidget* view) {
    QStringList black;
    for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>()) {
        if (!grid->isVisible())
            continue;
        const QImage image = grid->grab().toImage();
        for (int r = 0; r < grid->RowCount(); ++r) {
            const QRect cell = grid->CellRect(0, r);
            if (cell.isEmpty() || !image.rect().contains(cell.topLeft() + QPoint(1, 1)))
                continue;
            if (image.pixelColor(cell.topLeft() + QPoint(1, 1)) == QColor(Qt::black))
                black << QStringLiteral("%1 row %2").arg(grid->objectName()).arg(r);
        }
    }
    return black;
}

// Closes a modal window as its user would: a view's host with Cancel's result, a dialog
// rejected, anything else closed.
inline void closeModal(QWidget* modal) {
    if (auto* host = qobject_cast<TFormChild*>(modal))
        host->SetModalResult(2);
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// The English and the translated text of every line of the language modules that the
// translation changes: the modules are written from one table, line for line.
inline QHash<QString, QString> translations(const QString& language) {
    const QString stem = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2.");
    QFile english(stem + QStringLiteral("ENG")), other(stem + language);
    EXPECT_TRUE(english.open(QIODevice::ReadOnly) && other.open(QIODevice::ReadOnly));
    const QStringList a = QString::fromUtf8(english.readAll()).split(u'\n');
    const QStringList b = QString::fromUtf8(other.readAll()).split(u'\n');
    QHash<QString, QString> result;
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        const QString en = a[i].section(u'=', 1), zh = b[i].section(u'=', 1);
        if (a[i].contains(u'=') && !en.isEmpty() && en != zh)
            result.insert(shownCaption(en), zh);
    }
    return result;
}

// The same, by section of the modules ("Texts" holds the texts the program builds in code,
// the other sections a form class's own), so that a view is held to the texts the modules
// give it.
inline QHash<QString, QHash<QString, QString>> sectionTranslations(const QString& language) {
    const QString stem = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2.");
    QFile english(stem + QStringLiteral("ENG")), other(stem + language);
    EXPECT_TRUE(english.open(QIODevice::ReadOnly) && other.open(QIODevice::ReadOnly));
    const QStringList a = QString::fromUtf8(english.readAll()).split(u'\n');
    const QStringList b = QString::fromUtf8(other.readAll()).split(u'\n');
    QHash<QString, QHash<QString, QString>> result;
    QString section;
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].startsWith(u'[') && a[i].trimmed().endsWith(u']')) {
            section = a[i].trimmed().mid(1).chopped(1);
            continue;
        }
        const QString en = a[i].section(u'=', 1), zh = b[i].section(u'=', 1);
        if (a[i].contains(u'=') && !en.isEmpty() && en != zh)
            result[section].insert(shownCaption(en), zh);
    }
    return result;
}

// The translations the modules hold for a view: the program's texts and the sections of
// every class its widgets are made of.
inline QHash<QString, QString> translationsFor(
    QWidget* view, const QHash<QString, QHash<QString, QString>>& sections) {
    QHash<QString, QString> held = sections.value(QStringLiteral("Texts"));
    QSet<QString> classes;
    QList<QWidget*> widgets = view->findChildren<QWidget*>();
    widgets.prepend(view);
    for (QWidget* w : widgets)
        for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
            classes.insert(QString::fromLatin1(m->className()));
    for (const QString& cls : classes)
        if (const auto it = sections.constFind(cls); it != sections.constEnd())
            held.insert(*it);
    return held;
}

// The captions a person reads on a widget and its children: labels, buttons, group titles,
// tabs, header cells, and the items of its menus.
inline QStringList captionsOf(QWidget* root) {
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* a : menu->actions())
                if (a->isVisible())
                    texts << a->text();
            continue;
        }
        if (!w->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
        else if (auto* choice = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < choice->count(); ++i)
                texts << choice->itemText(i);
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        else if (auto* grid = qobject_cast<rt::TStringGrid*>(w))
            for (int r = 0; r < grid->FixedRows(); ++r)
                for (int c = 0; c < grid->ColCount(); ++c)
                    if (grid->ColWidths(c) > 0)
                        texts << drawnText(grid->Cells(c, r));
    }
    return texts;
}

// A text as it is drawn, with the font it is drawn in and where.
struct DrawnText {
    QString text;
    QFont font;
    QString where;
    // A value, a label or button's caption, or a heading (a title, tab, group or header).
    enum Kind { Value, Label, Heading } kind = Value;
    bool caption() const { return kind != Value; }
};

// Every text a person reads on a view: its title, the captions of captionsOf, and the values
// of its grids, tree grids, boxes and text panes as far as they are shown.
inline QList<DrawnText> drawnTexts(QWidget* root) {
    QList<DrawnText> texts;
    using K = DrawnText::Kind;
    const auto add = [&](const QString& text, const QFont& font, const QString& where, K kind) {
        const QString shown = drawnText(text);
        if (!shown.isEmpty())
            texts << DrawnText{shown, font, where, kind};
    };
    add(root->windowTitle(), root->font(), QStringLiteral("title"), K::Heading);
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible())
            continue;
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
                add(shownCaption(label->text()), label->font(), name, K::Label);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            add(shownCaption(button->text()), button->font(), name, K::Label);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            add(shownCaption(box->title()), box->font(), name, K::Heading);
        } else if (auto* choice = qobject_cast<QComboBox*>(w)) {
            add(choice->currentText(), choice->font(), name, K::Value);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(shownCaption(tabs->tabText(i)), tabs->font(), name, K::Heading);
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (line->echoMode() == QLineEdit::Normal)
                add(line->text(), line->font(), name, K::Value);
        } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            add(edit->toPlainText().left(2000), edit->font(), name, K::Value);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            add(plain->toPlainText().left(2000), plain->font(), name, K::Value);
        } else if (auto* grid = qobject_cast<rt::TStringGrid*>(w)) {
            for (int r = 0; r < grid->RowCount() && r < 200; ++r)
                for (int c = 0; c < grid->ColCount(); ++c)
                    if (grid->ColWidths(c) > 0)
                        // The first fixed row holds the headers; a further one may hold
                        // figures (an underlying's quote above its options).
                        add(grid->Cells(c, r), grid->CellFont(c, r), name,
                            r == 0 && grid->FixedRows() > 0 ? K::Heading : K::Value);
        } else if (auto* tree = qobject_cast<rt::TTreeGrid*>(w)) {
            for (int c = 0; c < tree->ColCount(); ++c) {
                if (!tree->Column(c).Visible || tree->GetColWidths(c) <= 0)
                    continue;
                add(tree->Column(c).Caption, tree->font(), name, K::Heading);
                for (int r = tree->FixedRows(); r < tree->RowCount() && r < 200; ++r)
                    if (rt::TTreeGridNode* node = tree->GetNodeAtRow(r))
                        add(tree->CellText(node, c), tree->font(), name, K::Value);
            }
        }
    }
    return texts;
}

// Whether a view shows anything of the day: a value in a grid, a row of a tree grid or an
// item view, or text in a pane.
inline bool holdsData(QWidget* view) {
    for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>())
        if (grid->isVisible())
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
                for (int c = 0; c < grid->ColCount(); ++c)
                    if (!drawnText(grid->Cells(c, r)).isEmpty())
                        return true;
    for (rt::TTreeGrid* tree : view->findChildren<rt::TTreeGrid*>())
        if (tree->isVisible() && tree->RowCount() > tree->FixedRows())
            return true;
    for (QAbstractItemView* items : view->findChildren<QAbstractItemView*>())
        if (items->isVisible() && items->model() && items->model()->rowCount() > 0 &&
            !qobject_cast<QComboBox*>(items->parentWidget()))
            return true;
    for (QTextEdit* edit : view->findChildren<QTextEdit*>())
        if (edit->isVisible() && !edit->toPlainText().trimmed().isEmpty())
            return true;
    return false;
}

// Tells when views have stopped changing what they draw: drawn again every `stepMs`, they
// are still once no picture differed from the one before for `stillMs`. A view that shows no
// data is done waiting then: the answers to what it asked on opening came in (or never
// will) and were drawn.
class DrawnStill {
public:
    explicit DrawnStill(int stillMs = 200, int stepMs = 50) : m_still(stillMs), m_step(stepMs) {
        m_since.start();
        m_drawn.start();
    }
    bool operator()(const QList<QPointer<QWidget>>& views) {
        if (m_drawn.isValid() && m_drawn.elapsed() < m_step && !m_pictures.isEmpty())
            return m_since.elapsed() >= m_still;
        m_drawn.restart();
        QList<QImage> pictures;
        for (const QPointer<QWidget>& view : views)
            if (view)
                pictures << view->grab().toImage();
        if (pictures != m_pictures) {
            m_pictures = pictures;
            m_since.restart();
        }
        return m_since.elapsed() >= m_still;
    }

private:
    int m_still, m_step;
    QElapsedTimer m_since, m_drawn;
    QList<QImage> m_pictures;
};

// Reads the view as the user who clicks through its tabs sees it: once as it stands, then once
// with each other tab of every tab bar it shows brought to the front (a tab bar that page
// holds, in turn), each when what it draws stood still a moment, or after a second at the
// latest. `wait` off brings each tab forward with a paint only, for a window read from inside
// a timer, where waiting would run that timer again. The tabs are put back as they were;
// `read` may close the view.
inline void eachTabShown(QWidget* view, const std::function<void()>& read, bool wait = true) {
    QPointer<QWidget> guard(view);
    if (!guard)
        return;
    // A paint first: a grid widens a column to a row that came in since the last one.
    guard->grab();
    read();
    QSet<QTabBar*> done;
    std::function<void()> step = [&] {
        if (!guard)
            return;
        for (QTabBar* bar : guard->findChildren<QTabBar*>()) {
            if (!guard)
                return;
            if (done.contains(bar) || !bar->isVisible())
                continue;
            done.insert(bar);
            QPointer<QTabBar> alive(bar);
            const int front = bar->currentIndex();
            for (int i = 0; alive && guard && i < alive->count(); ++i) {
                if (i == front || !alive->isTabVisible(i) || !alive->isTabEnabled(i))
                    continue;
                alive->setCurrentIndex(i);
                guard->grab();
                QCoreApplication::processEvents();
                if (wait && guard) {
                    DrawnStill still(150);
                    kx2test::waitUntil([&] { return !guard || still({guard}); }, 1000);
                }
                if (!guard)
                    return;
                guard->grab();
                read();
                step();
            }
            if (alive && guard)
                alive->setCurrentIndex(front);
        }
    };
    step();
}

// A message id shown in place of its text: "Res_...", "MSG_...", "CID_...", or a heading
// that is a bare number.
inline QStringList rawIds(const QList<DrawnText>& texts) {
    static const QRegularExpression id(QStringLiteral("\\b(Res|MSG|CID)_[A-Za-z0-9_]+"));
    static const QRegularExpression number(QStringLiteral("^[0-9]{3,}$"));
    QStringList found;
    for (const DrawnText& t : texts)
        if (const auto m = id.match(t.text); m.hasMatch())
            found << QStringLiteral("%1: \"%2\"").arg(t.where, m.captured(0));
        else if (t.kind == DrawnText::Heading && t.where != QLatin1String("title") &&
                 number.match(t.text).hasMatch())
            found << QStringLiteral("%1: caption \"%2\"").arg(t.where, t.text);
    return found;
}

// The characters drawn as the empty box of a font that lacks them (no fallback has them
// either): the glyph the layout picks is the font's first, its "missing" glyph.
inline QStringList emptyGlyphs(const QList<DrawnText>& texts) {
    QStringList found;
    QHash<QString, bool> seen;
    for (const DrawnText& t : texts) {
        QString text = t.text;
        for (QChar& ch : text)
            if (ch.unicode() < 0x20 || ch == QChar(0x2028) || ch == QChar(0x2029))
                ch = u' ';
        const QString key = t.font.key() + u'\x1f' + text;
        if (seen.contains(key))
            continue;
        seen.insert(key, true);
        QTextLayout layout(text, t.font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            if (run.glyphIndexes().contains(0u)) {
                found << QStringLiteral("%1: \"%2\"").arg(t.where, t.text);
                break;
            }
    }
    return found;
}

// Whether the view's window was made narrower to fit the screen the walk runs on, smaller
// than a desk's: what its edge cuts then a desk shows whole.
inline bool narrowedToScreen(QWidget* view) {
    const QWidget* window = view->window();
    return window && window->screen() &&
           window->frameGeometry().width() >= window->screen()->availableGeometry().width();
}

// The captions of the view's labels, buttons and group boxes drawn cut: wider than their
// control leaves them, or standing past the edge of the panel that holds the control (unless
// the window was narrowed to the walk's screen); and the figures its edits and choice boxes
// cut. A caption translated longer than its English, or a figure grown past its label or its
// box, is read half.
inline QStringList cutCaptions(QWidget* view) {
    QStringList cut;
    const bool narrowed = narrowedToScreen(view);
    for (QWidget* w : view->findChildren<QWidget*>())
        if (w->isVisible())
            if (const QString fault = kx2test::clippedCaption(w, !narrowed); !fault.isEmpty())
                cut << QStringLiteral("caption cut ") + fault;
            else if (const QString figure = kx2test::clippedFigure(w); !figure.isEmpty())
                cut << QStringLiteral("figure cut ") + figure;
    return cut;
}

// The spin buttons of the view's entry fields that stand outside their field, wholly or in
// part: an arrow the field cuts off cannot be clicked, or not where it is drawn.
inline QStringList cutSpinButtons(QWidget* view) {
    QStringList cut;
    for (Fennick::TeButton* button : view->findChildren<Fennick::TeButton*>()) {
        if (!button->isVisible() || button->ArrowCaption() == 0 || !button->parentWidget())
            continue;
        const QWidget* field = button->parentWidget();
        if (!field->rect().contains(button->geometry()))
            cut << QStringLiteral("%1 spin button %2 at (%3,%4 %5x%6) outside its %7x%8 field")
                       .arg(field->objectName(), button->objectName())
                       .arg(button->x())
                       .arg(button->y())
                       .arg(button->width())
                       .arg(button->height())
                       .arg(field->width())
                       .arg(field->height());
    }
    return cut;
}

// The boxes of the view that break a word across two lines ("Cheun" / "g Siu"): a name or
// figure broken in its box reads as two. Chinese, written without blanks between its words,
// breaks between any two characters.
inline QStringList brokenWords(QWidget* view) {
    const auto inWord = [](QChar ch) { return ch.isLetterOrNumber() && ch.unicode() < 0x2E80; };
    QStringList found;
    for (QPlainTextEdit* box : view->findChildren<QPlainTextEdit*>()) {
        if (!box->isVisible() || box->lineWrapMode() == QPlainTextEdit::NoWrap)
            continue;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            const QString text = block.text();
            for (int i = 0; layout && i + 1 < layout->lineCount(); ++i) {
                const int at = layout->lineAt(i + 1).textStart();
                if (at > 0 && at < text.size() && inWord(text[at - 1]) && inWord(text[at])) {
                    found << QStringLiteral("%1 breaks \"%2\" across lines")
                                 .arg(box->objectName(), text.mid(qMax(0, at - 5), 10));
                    break;
                }
            }
        }
    }
    return found;
}

// A window larger than the screen's room, or standing over its edge: its user cannot reach
// all of it. A docked view is the main window's, which fills the screen. A view whose
// controls need more room than a desk's screen has is told apart from a window merely
// placed over the edge.
inline QStringList offScreen(QWidget* view) {
    // Read as the user sees it after the next turn: a window fits itself to the screen once
    // its growth has ended.
    const QPointer<QWidget> alive(view);
    QCoreApplication::processEvents();
    if (!alive)
        return {};
    QWidget* window = view->window();
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen || window->inherits("TFormMain"))
        return {};
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QSize least = window->minimumSize() + (frame.size() - window->size());
    if (area.contains(frame))
        return {};
    // A dealer's screen is at least full HD: a view must fit it whole, whatever screen the
    // walk itself runs on.
    const QSize desk(1920, 1080);
    if (least.width() > desk.width() || least.height() > desk.height())
        return {QStringLiteral("window needs %1x%2, more than a %3x%4 screen")
                    .arg(least.width())
                    .arg(least.height())
                    .arg(desk.width())
                    .arg(desk.height())};
    if (least.width() > area.width() || least.height() > area.height())
        return {};
    return {QStringLiteral("window %1x%2 at (%3,%4) outside the screen's %5x%6")
                .arg(frame.width())
                .arg(frame.height())
                .arg(frame.x())
                .arg(frame.y())
                .arg(area.width())
                .arg(area.height())};
}

// The view's grids as the trader sees them once they have settled: each paint that cuts a
// text widens its column on the next turn, and rows that arrived meanwhile are painted in
// the frame after, so the view is drawn and given its turns until no column moves.
inline void settleGrids(QWidget* view) {
    const auto widths = [view] {
        QList<int> all;
        for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>())
            for (int c = 0; c < grid->ColCount(); ++c)
                all << grid->ColWidths(c);
        for (rt::TTreeGrid* tree : view->findChildren<rt::TTreeGrid*>())
            for (int c = 0; c < tree->ColCount(); ++c)
                all << tree->GetColWidths(c);
        return all;
    };
    const QPointer<QWidget> alive(view);
    for (int round = 0; round < 4 && alive; ++round) {
        const QList<int> before = widths();
        view->grab();
        QCoreApplication::processEvents();
        if (!alive || widths() == before)
            break;
    }
}

// The columns of a tree grid that cut a text of a shown row, as the cells draw it.
template <typename Widest>
QStringList cutTreeColumns(rt::TTreeGrid* tree, const Widest& widest) {
    QStringList cut;
    // The texts as the shown cells draw them, between the cell's margins; the structure
    // column indents its rows and is left to the tree's own fitting.
    const QFontMetrics metrics(tree->font());
    const QRect shown = tree->viewport()->rect();
    for (int c = 0; c < tree->ColCount(); ++c) {
        const int width = tree->GetColWidths(c);
        if (!tree->Column(c).Visible || width <= 0 || c == tree->StructureCol())
            continue;
        QString text;
        int need = 0;
        for (int r = tree->FixedRows(); r < tree->RowCount(); ++r) {
            const QRect at = tree->CellRect(c, r);
            if (!at.intersects(shown))
                continue;
            rt::TTreeGridNode* node = tree->GetNodeAtRow(r);
            if (!node)
                continue;
            // Colour marks are not drawn; a button or check box cell draws no text.
            static const QRegularExpression colour(QStringLiteral("<Color=[^>]*>"),
                                                   QRegularExpression::CaseInsensitiveOption);
            const QString cell = QString(tree->CellText(node, c)).remove(colour);
            if (cell.startsWith(QLatin1String("_FLY")))
                continue;
            const int w = widest(cell, [&](const QString& line) {
                              return metrics.horizontalAdvance(line);
                          }) + 4;
            if (w > need) {
                need = w;
                text = cell;
            }
        }
        if (need > width)
            cut << QStringLiteral("%1 column \"%2\" cuts \"%3\": needs %4 of %5")
                       .arg(tree->objectName(), tree->Column(c).Caption, text.left(40))
                       .arg(need)
                       .arg(width);
    }
    return cut;
}

// Every column of the view's shown grids and tree grids that cuts a text it holds, its
// caption or a value: a column is at least as wide as its widest text.
inline QStringList cutColumns(QWidget* view) {
    settleGrids(view);
    // A cell of several lines is as wide as its widest line.
    const auto widest = [](const QString& text, const std::function<int(const QString&)>& width) {
        int w = 0;
        for (const QString& line : text.split(u'\n'))
            w = std::max(w, width(line));
        return w;
    };
    QStringList cut;
    const bool narrowed = narrowedToScreen(view);
    for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>()) {
        if (!grid->isVisible())
            continue;
        for (int c = 0; c < grid->ColCount(); ++c) {
            const int width = grid->ColWidths(c);
            const QRect header = grid->CellRect(c, 0);
            if (width <= 0 || header.isEmpty() || header.left() >= grid->width())
                continue;
            // The rows the grid shows, its headers among them; a text that fits its cell but
            // not the inset beside it is drawn whole.
            QString text;
            int need = 0;
            for (int r = 0; r < grid->RowCount(); ++r) {
                const QRect at = grid->CellRect(c, r);
                if (at.isEmpty() || at.top() >= grid->height())
                    continue;
                const QFont font = grid->CellFont(c, r);
                const int w = widest(grid->Cells(c, r),
                                     [&](const QString& line) { return grid->TextWidth(line, &font); });
                if (w > need) {
                    need = w;
                    text = grid->Cells(c, r);
                }
            }
            if (need > width)
                cut << QStringLiteral("%1 column %2 \"%3\" cuts \"%4\": needs %5 of %6")
                           .arg(grid->objectName())
                           .arg(c)
                           .arg(grid->FixedRows() > 0 ? drawnText(grid->Cells(c, 0)) : QString(),
                                text.left(40))
                           .arg(need)
                           .arg(width);
            // A column the grid's edge cuts, in a grid that cannot scroll to it, is never
            // read whole; unless the window was made narrower to fit the screen the walk runs
            // on, smaller than a desk's.
            if (!grid->ScrollBars() && header.left() + need > grid->width() && !narrowed)
                cut << QStringLiteral("%1 column %2 \"%3\" is cut by the grid's edge, which "
                                      "does not scroll")
                           .arg(grid->objectName())
                           .arg(c)
                           .arg(grid->FixedRows() > 0 ? drawnText(grid->Cells(c, 0)) : QString());
        }
    }
    for (rt::TTreeGrid* tree : view->findChildren<rt::TTreeGrid*>()) {
        if (!tree->isVisible() || tree->WordWrap())
            continue;
        // Read as the trader sees it after the next frame: a column widens to a text it cut
        // once a paint has found it. A row that comes in between that paint and the reading
        // is painted and widened on the next frame: a cut counts when it outlives a few.
        const QPointer<rt::TTreeGrid> alive(tree);
        QStringList treeCuts;
        for (int frame = 0; frame < 3; ++frame) {
            tree->grab();
            QCoreApplication::processEvents();
            if (!alive)
                break;
            treeCuts = cutTreeColumns(tree, widest);
            if (treeCuts.isEmpty())
                break;
        }
        if (alive)
            cut << treeCuts;
    }
    return cut;
}

// A window title as its user reads it: no "&&" of a menu text (a title shows the text as it
// stands), no blank before or after it, and no bare "0" where a figure of the title is unset.
inline QStringList titleFaults(QWidget* view) {
    QStringList found;
    // A docked window's title is its tab's text, where an ampersand is doubled; its title bar
    // and tab show one. A floating one is a window of its own: the window manager shows its
    // title as it stands.
    const auto* dock = qobject_cast<QDockWidget*>(view);
    const QString title =
        dock && !dock->isFloating() ? shownCaption(view->windowTitle()) : view->windowTitle();
    if (title.isEmpty())
        return found;
    if (title.contains(QLatin1String("&&")))
        found << QStringLiteral("title \"%1\" shows \"&&\"").arg(title);
    if (title != title.trimmed())
        found << QStringLiteral("title \"%1\" has blanks around it").arg(title);
    if (title.contains(QLatin1String("  ")))
        found << QStringLiteral("title \"%1\" has a run of blanks").arg(title);
    static const QRegularExpression bareZero(QStringLiteral("(^|\\s)0(\\s|$)"));
    if (bareZero.match(title).hasMatch())
        found << QStringLiteral("title \"%1\" shows a bare \"0\"").arg(title);
    return found;
}

// The program's own names where a person reads a command: an action's object name
// ("KeyBulkCancel", "keyBuy") or a product's code name standing for a view, in a list, a
// label or a box.
inline QStringList rawNames(QWidget* view, const QList<DrawnText>& texts) {
    static const QRegularExpression id(QStringLiteral("^[Kk]ey[A-Z][A-Za-z0-9]*$|RadarARivir"));
    QStringList found;
    for (const DrawnText& t : texts)
        if (id.match(t.text.trimmed()).hasMatch())
            found << QStringLiteral("%1: \"%2\"").arg(t.where, t.text);
    for (QAbstractItemView* items : view->findChildren<QAbstractItemView*>()) {
        if (!items->isVisible() || !items->model())
            continue;
        const QAbstractItemModel* model = items->model();
        for (int r = 0; r < model->rowCount() && r < 500; ++r) {
            const QString text = model->index(r, 0).data().toString().trimmed();
            if (id.match(text).hasMatch())
                found << QStringLiteral("%1: \"%2\"").arg(items->objectName(), text);
        }
    }
    return found;
}

// Texts drawn in a font too small to read (under 8 pixels).
inline QStringList tinyTexts(const QList<DrawnText>& texts) {
    QStringList found;
    QSet<QString> seen;
    for (const DrawnText& t : texts) {
        const int pixels = QFontInfo(t.font).pixelSize();
        if (pixels > 0 && pixels < 8 && !seen.contains(t.where)) {
            seen.insert(t.where);
            found << QStringLiteral("%1: \"%2\" drawn %3 px high").arg(t.where, t.text.left(20)).arg(pixels);
        }
    }
    return found;
}

// Rows of a list that say nothing after their colon ("OC8:"): a label with no value.
inline QStringList emptyRows(QWidget* view) {
    QStringList found;
    for (QAbstractItemView* items : view->findChildren<QAbstractItemView*>()) {
        if (!items->isVisible() || !items->model() || qobject_cast<QComboBox*>(items->parentWidget()))
            continue;
        const QAbstractItemModel* model = items->model();
        for (int r = 0; r < model->rowCount() && r < 500; ++r) {
            const QString text = model->index(r, 0).data().toString().trimmed();
            if (text.size() > 1 && text.endsWith(u':'))
                found << QStringLiteral("%1: row \"%2\" says nothing after its colon")
                             .arg(items->objectName(), text);
        }
    }
    return found;
}

// Times of day a view shows that the exchange's clock has not reached yet: a time taken from
// the machine's clock, in its own zone. A time alone, or after today's date, is read.
inline QStringList futureTimes(const QList<DrawnText>& texts) {
    static const QRegularExpression time(QStringLiteral(
        "^(?:(\\d{4}[-/]\\d{2}[-/]\\d{2})[ T])?([01]\\d|2[0-3]):([0-5]\\d)(?::([0-5]\\d))?$"));
    // The day's data may run a little ahead of the clock a test sets; a machine's clock in
    // another zone is hours off.
    const QDateTime exchange = rt::Clock::exchangeNow().addSecs(3600);
    const QTime now = exchange.time();
    // A day begun at the exchange before midnight of the machine is not read.
    if (now < QTime(0, 10) || now > QTime(23, 50))
        return {};
    const QString today = rt::Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    QStringList found;
    for (const DrawnText& t : texts) {
        if (t.caption())
            continue;
        const auto m = time.match(t.text.trimmed());
        if (!m.hasMatch())
            continue;
        if (!m.captured(1).isEmpty() && QString(m.captured(1)).replace(u'/', u'-') != today)
            continue;
        const QTime at(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (at.secsTo(now) < 0)
            found << QStringLiteral("%1: time \"%2\" after the exchange's %3")
                         .arg(t.where, t.text.trimmed(), now.toString(QStringLiteral("HH:mm")));
    }
    return found;
}

}  // namespace kx2view
