#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class TAttrObject;
namespace Fennick {
class TColorEdit;
class TColorMemo;
}  // namespace Fennick

// One information page of the exchange: the user types a page number, the frame shows the
// page's lines (attributes 200 to 299 of the item "PAGESEHK" + page) and rewrites only the
// lines that change.
class TPageFr : public QWidget {
    Q_OBJECT
public:
    explicit TPageFr(QWidget* owner = nullptr);
    ~TPageFr() override;

    void setSymbol(const QString& page);
    QString symbol() const { return m_symbol; }
    void processPageMessage(TAttrObject* item);
    void setColorScheme(const QString& name);
    QString ColorScheme() const { return m_colorScheme; }
    QFont getTextFont() const;
    void setTextFont(const QFont& font);
    void ChooseFont();
    // Key-down of the page edit: Enter switches to the typed page.
    void pageEnter(int key);

    Fennick::TColorEdit* pageEdit = nullptr;
    Fennick::TColorMemo* pageMemo = nullptr;
    QMenu* pageMenu = nullptr;
    QAction* fontAction = nullptr;
    std::function<void(QObject* sender)> OnUpdate;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_symbol;
    QString m_colorScheme;
    TAttrObject* m_pageItem = nullptr;
};

// The text lines of a page or article item: attributes 200 up to the last non-empty one of
// 299 down to 200 (empty ones in between give empty lines); none when all are empty.
QStringList pageLinesOf(const TAttrObject* item);

// A window around one page frame; its caption follows the page shown.
class TPage : public QWidget {
    Q_OBJECT
public:
    explicit TPage(QWidget* owner = nullptr);
    TPageFr* Page = nullptr;
};
extern TPage* Page;
