/*
 * Shows one ranking as a watch list. A choice in the combo box or a caller's code ends in
 * setSymbol, which drops the old listener, subscribes the new ranking item and picks a column set
 * by caption. The item's updates then reach processMessage, which copies the ranked symbols into
 * the embedded watch list row by row. The column sets are shared by the frames and handed out by
 * address, so a language change rewrites them in place.
 */
#include "topPriceFr.h"

#include "FennickSet.h"
#include "PriceSource.h"
#include "PropertySetting.h"
#include "colList.h"
#include "multiPriceFormat.h"
#include "multiPriceFr.h"
#include "rtIniFile.h"
#include "rtLanguageModule.h"
#include "zubIni.h"

#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

TTopPriceFm* TopPriceFm = nullptr;

namespace {

// The unit's column sets, name -> set, in the order they are matched against captions. "Up"
// and "Down" share one set.
std::vector<std::pair<QString, std::shared_ptr<TcolList>>>& topColumnSets() {
    static std::vector<std::pair<QString, std::shared_ptr<TcolList>>> sets;
    return sets;
}

// The captions do more than label the combo box: setColumns searches them, untranslated, for "Up",
// "Down", "Volume" or "Turnover", so a new entry needs one of these words to get its columns.
const char* const kDefaultChoices[] = {
    "MOVEUPSEHK=Top Up Stocks",
    "MOVEDOWNSEHK=Top Down Stocks",
    "ACTTURNSEHK=Most Active Stocks by Turnover",
    "ACTVOLSEHK=Most Active Stocks by Volume",
    "MOVEUPWSEHK=Top Up Warrants",
    "MOVEDOWNWSEHK=Top Down Warrants",
    "ACTTURNWSEHK=Most Active Warrants by Turnover",
    "ACTVOLWSEHK=Most Active Warrants by Volume",
};

// The first line with the code wins, and everything after its first '=' is the caption, so a
// caption may itself contain '='. An unknown code gives an empty string.
QString captionOf(const QStringList& choices, const QString& code) {
    for (const QString& line : choices)
        if (line.section(u'=', 0, 0) == code)
            return line.section(u'=', 1);
    return QString();
}

}  // namespace

// The language the shared column sets were captioned in (-1: none yet).
static int& topColumnsLanguage() {
    static int language = -1;
    return language;
}

// The shared sets, captioned in the current language: the watch lists hold them by address,
// so a language changed since they were made recaptions them in place.
static void ensureTopColumnSets() {
    auto& sets = topColumnSets();
    if (sets.empty()) {
        TTopPriceFr::setupDefaultColumns();
        return;
    }
    if (topColumnsLanguage() == CurrentLangID)
        return;
    // The swap keeps the old objects alive in kept while setupDefaultColumns clears and refills
    // the shared list with new ones.
    std::vector<std::pair<QString, std::shared_ptr<TcolList>>> kept;
    kept.swap(sets);
    TTopPriceFr::setupDefaultColumns();
    // Pairing by index relies on setupDefaultColumns adding the sets in a fixed order. "Up" and
    // "Down" point to one object, which is simply assigned the same content twice.
    for (std::size_t i = 0; i < kept.size() && i < sets.size(); ++i)
        kept[i].second->Assign(*sets[i].second);
    // The old objects return with their new captions; the temporary ones are freed with kept.
    sets.swap(kept);
}

void TTopPriceFr::setupDefaultColumns() {
    auto& sets = topColumnSets();
    sets.clear();
    topColumnsLanguage() = CurrentLangID;
    auto label = [](const char* name) { return zubResourceString(QLatin1String(name)); };
    // The name column reads attribute 505 in language 3 and attribute 36 in the others.
    const int nameAttr = CurrentLangID == 3 ? 505 : 36;
    auto build = [&](int attr, const QString& header) {
        auto set = std::make_shared<TcolList>();
        set->AddColumn(0, label("zubLabelSymbol"), rt::alLeft, 0, -1, csNormal);
        set->AddColumn(nameAttr, label("zubLabelName"), rt::alLeft, 0, -1, csNormal);
        set->AddColumn(attr, header, rt::alRight, 0, -1, csNormal);
        set->AddColumn(3, label("zubLabelLast"), rt::alRight, 0, -1, csNormal);
        return set;
    };
    auto moves = build(130, rt::moduleText(QStringLiteral("%Change")));
    sets.emplace_back(QStringLiteral("Up"), moves);
    sets.emplace_back(QStringLiteral("Down"), moves);
    sets.emplace_back(QStringLiteral("Volume"), build(17, label("zubLabelVolume")));
    sets.emplace_back(QStringLiteral("Turnover"), build(38, label("zubLabelTurnover")));
}

TTopPriceFr::TTopPriceFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TopPriceFr"));
    resize(480, 240);
    topBox = new Fennick::TColorCombobox(this);
    topBox->setObjectName(QStringLiteral("topBox"));
    multiPrice = new TmultiPriceFr(this);
    multiPrice->setObjectName(QStringLiteral("multiPrice"));
    multiPrice->autoExpand = false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBox);
    layout->addWidget(multiPrice, 1);
    setupChoices();
    connect(topBox, &QComboBox::currentIndexChanged, this, [this] { topChange(); });
}

// The listener captures this frame, so it must be gone before the frame is.
TTopPriceFr::~TTopPriceFr() {
    if (TPriceSource* source = TPriceSource::last(); source && m_listItem)
        source->DeleteOnData(m_listItem, this);
}

// A non-empty TOPCHOICE section replaces the built-in choices entirely; the two are not merged.
void TTopPriceFr::setupChoices() {
    choices.clear();
    if (auto ini = zubIniFile())
        for (const QString& line : ini->ReadSectionValues(QStringLiteral("TOPCHOICE")))
            choices << line;
    if (choices.isEmpty())
        for (const char* line : kDefaultChoices)
            choices << QLatin1String(line);
    // Adding the first item to an empty combo box selects it, which would make topChange subscribe
    // a ranking nobody chose.
    const QSignalBlocker block(topBox);
    topBox->clear();
    // Items are added in the order of choices, since topChange uses the combo box index to find
    // the code.
    for (const QString& line : std::as_const(choices))
        topBox->addItem(rt::moduleText(line.section(u'=', 1)));
    topBox->setCurrentIndex(-1);
}

// An empty code just unsubscribes and clears the rows. The key is stored before the source is
// checked, so currentKey reports the requested code even when nothing could be subscribed.
void TTopPriceFr::setSymbol(const QString& code) {
    TPriceSource* source = TPriceSource::last();
    if (m_listItem) {
        if (source)
            source->DeleteOnData(m_listItem, this);
        m_listItem = nullptr;
        multiPrice->clear();
    }
    m_currentKey = code;
    if (code.isEmpty() || !source)
        return;
    {
        // Without the blocker, selecting the entry would run topChange and re-enter setSymbol.
        const QSignalBlocker block(topBox);
        topBox->setCurrentText(rt::moduleText(captionOf(choices, code)));
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].section(u'=', 0, 0) == code)
                topBox->setCurrentIndex(i);
    }
    m_listItem = source->symbolOf(code);
    if (!m_listItem)
        return;
    source->AddOnData(m_listItem, this, [this](TAttrObject* item) { processMessage(item); });
    // The columns are in place before the first rows are filled.
    setColumns();
    // An item already in state 1 shows its present ranking at once instead of waiting for its next
    // update.
    if (source->stateOf(m_listItem) == 1)
        processMessage(m_listItem);
}

// Ranks must be contiguous, as the first empty attribute ends the list: with 200 and 201 filled
// and 202 empty, rows 0 and 1 are set and 203 is not read.
void TTopPriceFr::processMessage(TAttrObject* item) {
    if (!item)
        return;
    // A new ranking moves symbols between rows: a symbol rising to a row takes it from the
    // row below that held it, which gets its own symbol further on. The watch list's refusal
    // of a symbol it already lists would leave the old order standing.
    const bool refuseDuplicates = multiPrice->CheckDuplicateSymbol;
    multiPrice->CheckDuplicateSymbol = false;
    for (int i = 0;; ++i) {
        const QString symbol = item->getValue(200 + i);
        if (symbol.isEmpty())
            break;
        multiPrice->setSymbol(i, symbol);
    }
    multiPrice->CheckDuplicateSymbol = refuseDuplicates;
}

// The first set whose name occurs in the caption wins, case-sensitively. "Most Active Warrants by
// Volume" passes "Up" and "Down", then takes "Volume" with its attribute 17 column. With no match
// the watch list keeps its current columns.
void TTopPriceFr::setColumns() {
    const QString caption = captionOf(choices, m_currentKey);
    ensureTopColumnSets();
    for (auto& [name, set] : topColumnSets())
        if (caption.contains(name)) {
            multiPrice->setColList(set.get());
            return;
        }
}

// Index -1, meaning no selection, is ignored and the current ranking stays.
void TTopPriceFr::topChange() {
    const int index = topBox->currentIndex();
    if (index >= 0 && index < choices.size())
        setSymbol(choices[index].section(u'=', 0, 0));
}

TTopPriceFm::TTopPriceFm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("TopPriceFm"));
    // Closing the window deletes it, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Top Stocks"));
    resize(640, 240);
    TopPrice = new TTopPriceFr(this);
    TopPrice->setObjectName(QStringLiteral("TopPrice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TopPrice);
}
