#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TexchOrder;
namespace rt {
class TLanguageModule;
}

// Everything of a view that its order rows' texts depend on besides the order: its columns,
// its number settings, its colours and the language. Two views whose settings compare equal
// write the same texts for the same order at the same moment.
struct TOrderBookCellSettings {
    QStringList Columns;     // the column keys, in the view's order
    QStringList Properties;  // the record property behind each column
    int AvgPricePrecision = 0;
    int AvgPriceMode = 0;
    int BondPriceDenominator = 0;
    int DenominatorModeValue = 0;
    int QtyPrecision = 0;
    int AmountPrecision = 0;
    bool HideZeroDecimals = false;
    int BuyPadLength = 0;
    int SellPadLength = 0;
    bool CompletedWhenFilled = false;
    bool BetterPriceLabel = false;
    bool ExchangeDetail = false;
    bool ChildOrderMoreInfo = false;
    bool MultiPriceFormat = false;
    int CustomInfoMode = 0;
    QStringList CustomInfoTags;
    QString UserRefColumn;
    QHash<QString, QString> StatusColors;
    const rt::TLanguageModule* Language = nullptr;

    bool operator==(const TOrderBookCellSettings& other) const;
};

// The cell texts of the orders one announcement of the order list changed, shared between
// the order-book views that show them with equal settings: with several books open, every
// book's view fills the changed order's row, and only the first has to format it. A text
// lives only for the announcement that made it; the next announcement of the list (the
// order changed again, or anything else) starts afresh, and a view with other settings or
// in another language never finds another's texts. Texts are taken only while a book's
// controller passes an announcement on: a view filled at any other time formats its own.
class TOrderBookCellTexts {
public:
    static TOrderBookCellTexts& GetInstance();

    // Held by a book's controller while it hands one announcement to its views: the list's
    // announcement running (TChangeNotifier::CurrentEvent; 0, outside one, shares nothing).
    class Announcement {
    public:
        explicit Announcement(quint64 serial);
        ~Announcement();
        Announcement(const Announcement&) = delete;
        Announcement& operator=(const Announcement&) = delete;

    private:
        quint64 m_outerSerial;
        bool m_outerOpen;
    };

    bool Open() const { return m_open; }
    // The row's cells, and the colour tag they start with, as a view with these settings
    // wrote them in this announcement; nullptr when none did.
    struct Row {
        QStringList cells;
        QString tag;
    };
    const Row* Find(const TexchOrder* record, const TOrderBookCellSettings& settings) const;
    void Keep(const TexchOrder* record, const TOrderBookCellSettings& settings, const QStringList& cells,
              const QString& tag);
    int Count() const;
    // One copy of each distinct list or colour table for all views: settings holding the
    // same copy compare at once, without walking their entries.
    QStringList Interned(const QStringList& list);
    QHash<QString, QString> Interned(const QHash<QString, QString>& colors);

private:
    void enter(quint64 serial);
    struct Entry {
        const TexchOrder* record;
        TOrderBookCellSettings settings;
        Row row;
    };
    std::vector<Entry> m_entries;  // few: the rows of one announcement
    std::vector<QStringList> m_interned;
    std::vector<QHash<QString, QString>> m_internedColors;
    quint64 m_serial = 0;
    bool m_open = false;
};
