#pragma once

#include <QLocale>
#include <QWidget>

#include <functional>

class TAttrObject;
namespace Fennick {
class TColorCombobox;
class TColorMemo;
}  // namespace Fennick

// A news feed: the headlines of a list-data subscription, newest on top, and the article of
// the chosen one. Each headline row names (attribute 0) the item that carries its article's
// lines (200 to 299).
class TnewsfeedFr : public QWidget {
    Q_OBJECT
public:
    explicit TnewsfeedFr(QWidget* owner = nullptr);
    ~TnewsfeedFr() override;

    void setSymbol(const QString& key);
    QString symbol() const { return m_symbol; }
    void clear();
    void processNewsMessage(TAttrObject* row);
    void setArticle();
    void setNews(const QString& key);
    void processPageMessage(TAttrObject* item);

    Fennick::TColorCombobox* ComboBox1 = nullptr;
    Fennick::TColorMemo* newsMemo = nullptr;

    // Chinese-language rows are listed only where the system locale is traditional Chinese.
    // The locale comes from here: the system's in the program, a chosen one in tests.
    static std::function<QLocale()> LocaleSource;
    static bool isTraditionalLocale;

private:
    QString m_symbol;
    bool m_listening = false;
    TAttrObject* m_articleItem = nullptr;
};

// The time text of a headline: the clock alone on the day of its date, else date and clock.
// Dates are "ddmmmyy" with English month names, written without touching any process-wide
// format.
QString newsTimeText(const QString& time);

// A window around one news feed.
class Tnewsfeed : public QWidget {
    Q_OBJECT
public:
    explicit Tnewsfeed(QWidget* owner = nullptr);
    TnewsfeedFr* newsFr = nullptr;
};
extern Tnewsfeed* newsfeed;
