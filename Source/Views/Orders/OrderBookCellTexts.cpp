#include "OrderBookCellTexts.h"

bool TOrderBookCellSettings::operator==(const TOrderBookCellSettings& o) const {
    // The numbers first: they differ most cheaply; equal lists of one view compare by their
    // shared data at once.
    return AvgPricePrecision == o.AvgPricePrecision && AvgPriceMode == o.AvgPriceMode &&
           BondPriceDenominator == o.BondPriceDenominator && DenominatorModeValue == o.DenominatorModeValue &&
           QtyPrecision == o.QtyPrecision && AmountPrecision == o.AmountPrecision &&
           HideZeroDecimals == o.HideZeroDecimals && BuyPadLength == o.BuyPadLength &&
           SellPadLength == o.SellPadLength && CompletedWhenFilled == o.CompletedWhenFilled &&
           BetterPriceLabel == o.BetterPriceLabel && ExchangeDetail == o.ExchangeDetail &&
           ChildOrderMoreInfo == o.ChildOrderMoreInfo && MultiPriceFormat == o.MultiPriceFormat &&
           CustomInfoMode == o.CustomInfoMode && Language == o.Language && Columns == o.Columns &&
           Properties == o.Properties && CustomInfoTags == o.CustomInfoTags &&
           UserRefColumn == o.UserRefColumn && StatusColors == o.StatusColors;
}

TOrderBookCellTexts& TOrderBookCellTexts::GetInstance() {
    static TOrderBookCellTexts texts;
    return texts;
}

TOrderBookCellTexts::Announcement::Announcement(quint64 serial) {
    TOrderBookCellTexts& texts = GetInstance();
    m_outerSerial = texts.m_serial;
    m_outerOpen = texts.m_open;
    texts.m_open = serial != 0;
    if (texts.m_open)
        texts.enter(serial);
}

TOrderBookCellTexts::Announcement::~Announcement() {
    TOrderBookCellTexts& texts = GetInstance();
    // The texts stay for the next book's controller passing on the same announcement. One
    // announced while another was passed on dropped the outer one's texts: the outer one
    // goes on from none.
    if (m_outerOpen)
        texts.enter(m_outerSerial);
    texts.m_open = m_outerOpen;
}

void TOrderBookCellTexts::enter(quint64 serial) {
    if (serial == m_serial)
        return;
    m_serial = serial;
    m_entries.clear();
}

const TOrderBookCellTexts::Row* TOrderBookCellTexts::Find(const TexchOrder* record, const TOrderBookCellSettings& settings) const {
    if (!m_open)
        return nullptr;
    for (const Entry& e : m_entries)
        if (e.record == record && e.settings == settings)
            return &e.row;
    return nullptr;
}

void TOrderBookCellTexts::Keep(const TexchOrder* record, const TOrderBookCellSettings& settings,
                               const QStringList& cells, const QString& tag) {
    if (!m_open)
        return;
    for (Entry& e : m_entries)
        if (e.record == record && e.settings == settings) {
            e.row = {cells, tag};
            return;
        }
    m_entries.push_back({record, settings, {cells, tag}});
}

int TOrderBookCellTexts::Count() const { return int(m_entries.size()); }

namespace {

// Column sets and colour tables are few in a session; should they not be, sharing copies is
// only a saving.
template <class T>
T intern(std::vector<T>& known, const T& value) {
    for (const T& k : known)
        if (k == value)
            return k;
    if (known.size() >= 64)
        known.clear();
    known.push_back(value);
    return value;
}

}  // namespace

QStringList TOrderBookCellTexts::Interned(const QStringList& list) { return intern(m_interned, list); }

QHash<QString, QString> TOrderBookCellTexts::Interned(const QHash<QString, QString>& colors) {
    return intern(m_internedColors, colors);
}
