#include "Kx2CompanyStockMargin.h"

#include "rtLanguageModule.h"
#include "DatabaseAccess.h"
#include "EmbeddedProcedures.h"
#include "Formatter.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtDatabase.h"
#include "rtStringGrid.h"
#include "zubLog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace stockmargin {

const QString kAlias = QStringLiteral("zubdata");
const QByteArray kSymbolUpdate = QByteArrayLiteral("TKx2CompanyStockMarginModel.SymbolUpdate");

std::unique_ptr<TKx2CompanyStockMarginModel>& instance() {
    static std::unique_ptr<TKx2CompanyStockMarginModel> model;
    return model;
}

// CLIENT APP NewCategoryStyle, read once when first asked.
bool newCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return on;
}

bool entitled() {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("CompStockMargin"));
}

// An optional column of the procedure's result: null when absent or null.
QVariant optionalField(const rt::TQuery& query, const char* name) {
    const QList<int> at = query.FieldIndexes(QLatin1String(name));
    return at.isEmpty() ? QVariant() : query.FieldValue(at.first());
}

struct RegisterCompanyStockMargin {
    RegisterCompanyStockMargin() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2CompanyStockMarginFrame); });
    }
} registerCompanyStockMargin;

}  // namespace stockmargin

// --- model ---

TKx2CompanyStockMarginModel& TKx2CompanyStockMarginModel::GetInstance() {
    auto& model = stockmargin::instance();
    if (!model) {
        model.reset(new TKx2CompanyStockMarginModel);
        model->LoadCompanyLoanCap();
    }
    return *model;
}

void TKx2CompanyStockMarginModel::ResetInstance() {
    stockmargin::instance().reset();
}

TKx2CompanyStockMarginModel::~TKx2CompanyStockMarginModel() {
    for (auto it = Pending.begin(); it != Pending.end(); ++it)
        it.value()->DeleteOnData(stockmargin::kSymbolUpdate, this);
}

void TKx2CompanyStockMarginModel::LoadCompanyLoanCap() {
    try {
        rt::TDatabase* db = EmbeddedDatabase(stockmargin::kAlias);
        if (!db)
            throw std::runtime_error("no database " + stockmargin::kAlias.toStdString());
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "select value from riskman_file where TargetSystem='ORD' and Attribute='ComLoanCap'"));
        for (query.Open(); !query.Eof(); query.Next())
            CompanyLoanCap = query.FieldByName(QStringLiteral("value")).AsFloat();
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading CompanyLoanCap: ") + QString::fromUtf8(error.what()), zubLogError);
    }
}

void TKx2CompanyStockMarginModel::fillFromMarketData(TStockMarginData& data, TsubItem* item, bool onlyEmpty) {
    QString eng = item->getValue(21);
    if (eng.isEmpty())
        eng = item->getValue(10);
    QString cht = item->chineseName(36);
    if (cht.isEmpty())
        cht = eng;
    QString chs = item->chineseName(505);
    if (chs.isEmpty())
        chs = eng;
    const QString exchange = item->getValue(20);
    auto put = [onlyEmpty](QString& field, const QString& value) {
        if (!onlyEmpty || field.isEmpty())
            field = value;
    };
    put(data.EngName, eng);
    put(data.ChtName, cht);
    put(data.ChsName, chs);
    put(data.Exchange, exchange);
}

bool TKx2CompanyStockMarginModel::LoadStockAvailableMargin() {
    if (Loaded)
        return true;
    try {
        rt::TDatabase* db = EmbeddedDatabase(stockmargin::kAlias);
        if (!db)
            throw std::runtime_error("no database " + stockmargin::kAlias.toStdString());
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("exec sp_query_StockMarginLoanCap"));
        TsubMgr* manager = TsubMgr::last();
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString symbol = query.FieldByName(QStringLiteral("Symbol")).AsString().trimmed();
            if (symbol.isEmpty() || Items.Contains(symbol))
                continue;
            auto fresh = std::make_unique<TStockMarginData>();
            TStockMarginData& data = *Items.Add(symbol, std::move(fresh));
            data.Symbol = symbol;
            data.LoanCap = query.FieldByName(QStringLiteral("LoanCap")).AsFloat();
            bool complete = true;
            auto take = [&](const char* name, QString& field) {
                const QVariant value = stockmargin::optionalField(query, name);
                if (value.isNull())
                    complete = false;
                else
                    field = value.toString().trimmed();
            };
            take("EngName", data.EngName);
            take("ChtName", data.ChtName);
            take("ChsName", data.ChsName);
            take("Exchange", data.Exchange);
            if (complete || !manager)
                continue;
            TsubItem* item = manager->SymbolOfStatic(symbol, true);
            if (!item)
                continue;
            if (item->state == 1 || item->state == 3) {
                fillFromMarketData(data, item, false);
            } else if (!Pending.contains(symbol)) {
                Pending.insert(symbol, item);
                item->AddOnData(stockmargin::kSymbolUpdate, this,
                                [this](void* sender) { SymbolUpdate(static_cast<TsubItem*>(sender)); });
            }
        }
        // Only a list that was read whole counts as loaded; a failed one is asked again.
        Loaded = true;
        return true;
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading Stock Available Margin: ") + QString::fromUtf8(error.what()),
                  zubLogError);
        return false;
    }
}

void TKx2CompanyStockMarginModel::Reload() {
    Loaded = false;
    LoadCompanyLoanCap();
    Items.Clear();
    LoadStockAvailableMargin();
    if (Pending.isEmpty())
        FireEvent(this);
}

void TKx2CompanyStockMarginModel::SymbolUpdate(TsubItem* item) {
    if (!item)
        return;
    item->DeleteOnData(stockmargin::kSymbolUpdate, this);
    QString symbol;
    for (auto it = Pending.begin(); it != Pending.end(); ++it)
        if (it.value() == item) {
            symbol = it.key();
            break;
        }
    if (symbol.isEmpty())
        return;
    if (TStockMarginData* data = Items.Get(symbol); data && (item->state == 1 || item->state == 3))
        fillFromMarketData(*data, item, true);
    Pending.remove(symbol);
    if (Pending.isEmpty())
        FireEvent(this);
}

// --- view ---

TKx2CompanyStockMarginFrame::TKx2CompanyStockMarginFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CompanyStockMarginFrame"));
}

TKx2CompanyStockMarginFrame::~TKx2CompanyStockMarginFrame() {
    m_handles.clear();
}

int TKx2CompanyStockMarginFrame::GetFrameGroupIndex() const {
    return stockmargin::newCategoryStyle() ? 3 : 1;
}

int TKx2CompanyStockMarginFrame::GetFrameMenuItemIndex() const {
    return stockmargin::newCategoryStyle() ? 19 : 37;
}

bool TKx2CompanyStockMarginFrame::GetIsVisible() const {
    return stockmargin::entitled();
}

TFrameKx2Base* TKx2CompanyStockMarginFrame::Clone() {
    auto* view = new TKx2CompanyStockMarginFrame;
    view->InitUI();
    view->updateFont();
    view->updateColor();
    return view;
}

void TKx2CompanyStockMarginFrame::InitUI() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pCompanyMargin = new QWidget(this);
    pCompanyMargin->setFixedHeight(41);
    auto* top = new QHBoxLayout(pCompanyMargin);
    lblCompanyMargin = new QLabel(QStringLiteral("Company Available Margin"), pCompanyMargin);
    edtCompanyMargin = new QLineEdit(pCompanyMargin);
    edtCompanyMargin->setObjectName(QStringLiteral("edtCompanyMargin"));
    edtCompanyMargin->setReadOnly(true);
    edtCompanyMargin->setAlignment(Qt::AlignRight);
    edtCompanyMargin->setFocusPolicy(Qt::NoFocus);
    top->addWidget(lblCompanyMargin);
    top->addWidget(edtCompanyMargin, 1);
    layout->addWidget(pCompanyMargin);

    pStockMargin = new QWidget(this);
    pStockMargin->setFixedHeight(56);
    auto* middle = new QHBoxLayout(pStockMargin);
    lblStockMargin = new QLabel(QStringLiteral("Stock Available Margin"), pStockMargin);
    cmbStockMargin = new QComboBox(pStockMargin);
    cmbStockMargin->setObjectName(QStringLiteral("cmbStockMargin"));
    // The search field is told by its place in the list; its items read in the desk's language.
    for (const char* field : {"Symbol", "Symbol Name", "Exchange"})
        cmbStockMargin->addItem(rt::moduleText(QString::fromLatin1(field)));
    edtFilterInput = new QLineEdit(pStockMargin);
    edtFilterInput->setObjectName(QStringLiteral("edtFilterInput"));
    edtSymbol = new QLineEdit(pStockMargin);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    btnSearch = new QPushButton(QStringLiteral("Search"), pStockMargin);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    middle->addWidget(lblStockMargin);
    middle->addWidget(cmbStockMargin);
    middle->addWidget(edtSymbol, 1);
    middle->addWidget(edtFilterInput, 1);
    middle->addWidget(btnSearch);
    layout->addWidget(pStockMargin);
    edtFilterInput->hide();
    edtFilterInput->installEventFilter(this);
    edtSymbol->installEventFilter(this);

    pStockMarginGrid = new QWidget(this);
    auto* bottom = new QVBoxLayout(pStockMarginGrid);
    bottom->setContentsMargins(0, 0, 0, 0);
    grid = new rt::TStringGrid(pStockMarginGrid);
    grid->setObjectName(QStringLiteral("gridStockMargin"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    grid->OnTextOverflow = [g = grid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    grid->setColCount(4);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setScrollBars(true);
    const int widths[] = {100, 150, 100, 200};
    const char* headers[] = {"Symbol", "Symbol Name", "Exchange", "Stock Available Margin"};
    for (int c = 0; c < 4; ++c) {
        grid->setColWidths(c, widths[c]);
        grid->setCells(c, 0, QLatin1String(headers[c]));
    }
    grid->setRowAlignment(0, rt::alCenter);
    grid->setColAlignment(3, rt::alLeft);
    resetGrid();
    bottom->addWidget(grid);
    layout->addWidget(pStockMarginGrid, 1);

    connect(cmbStockMargin, &QComboBox::currentIndexChanged, this, [this] { cmbStockMarginChange(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });

    TKx2CompanyStockMarginModel& model = TKx2CompanyStockMarginModel::GetInstance();
    edtCompanyMargin->setText(TFormatter::FormatFloatAligned(model.CompanyLoanCap));
    QPointer<TKx2CompanyStockMarginFrame> self(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->updateColor();
        }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->updateFont();
        }, this));
    }
    m_handles.push_back(model.Listen([self](TObjectRef, TObjectRef) {
        if (self)
            self->StockMarginUpdate();
    }, this));
    SearchField = -1;
    SearchText.clear();
}

void TKx2CompanyStockMarginFrame::resetGrid() {
    grid->setRowCount(2);
    grid->clearRow(1);
}

void TKx2CompanyStockMarginFrame::cmbStockMarginChange() {
    const bool symbol = cmbStockMargin->currentIndex() == 0;
    edtSymbol->setVisible(symbol);
    edtFilterInput->setVisible(!symbol);
}

void TKx2CompanyStockMarginFrame::btnSearchClick() {
    m_loadFailed = !TKx2CompanyStockMarginModel::GetInstance().LoadStockAvailableMargin();
    SearchField = cmbStockMargin->currentIndex();
    SearchText = SearchField == 0 ? edtSymbol->text() : edtFilterInput->text();
    DisplayAll();
}

void TKx2CompanyStockMarginFrame::DisplayAll() {
    if (SearchField < 0 || SearchText.isEmpty())
        return;
    TKx2CompanyStockMarginModel& model = TKx2CompanyStockMarginModel::GetInstance();
    resetGrid();
    if (m_loadFailed) {
        // A list that could not be read is no list without a match.
        grid->setCells(1, 1, QStringLiteral("Stock Available Margin could not be loaded"));
        return;
    }
    const int language = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"));
    const QString upper = SearchText.toUpper();
    int row = 0;
    for (int i = 0; i < model.Items.Count(); ++i) {
        const TStockMarginData* data = model.Items.At(i);
        QString name = language == 3 ? data->ChsName : language == 2 ? data->ChtName : data->EngName;
        if (name.isEmpty())
            name = data->EngName;
        bool match = false;
        if (SearchField == 0)
            match = data->Symbol.compare(SearchText, Qt::CaseInsensitive) == 0;
        else if (SearchField == 1)
            match = name.toUpper().contains(upper);
        else if (SearchField == 2)
            match = data->Exchange.compare(SearchText, Qt::CaseInsensitive) == 0;
        if (!match)
            continue;
        ++row;
        if (grid->RowCount() < row + 1)
            grid->setRowCount(row + 1);
        grid->setCells(0, row, data->Symbol);
        grid->setCells(1, row, name);
        grid->setCells(2, row, data->Exchange);
        grid->setCells(3, row, TFormatter::FormatFloatAligned(data->LoanCap));
    }
    grid->WidenColsToTexts(1, grid->RowCount() - 1);
}

void TKx2CompanyStockMarginFrame::StockMarginUpdate() {
    edtCompanyMargin->setText(TFormatter::FormatFloatAligned(TKx2CompanyStockMarginModel::GetInstance().CompanyLoanCap));
    DisplayAll();
}

void TKx2CompanyStockMarginFrame::updateColor() {
    InitializeColor();
    applyFontColor(btnSearch, ButtonFontColor);
    applyBackColor(btnSearch, ButtonBackColor);
    for (QLabel* label : {lblCompanyMargin, lblStockMargin})
        applyFontColor(label, LabelFontColor);
    for (QWidget* input : std::initializer_list<QWidget*>{cmbStockMargin, edtFilterInput, edtCompanyMargin, edtSymbol}) {
        applyFontColor(input, DataColor);
        applyBackColor(input, coEntryInactiveBground);
    }
    for (QWidget* panel : {static_cast<QWidget*>(this), pCompanyMargin, pStockMargin})
        applyBackColor(panel, BackColor);
    grid->setColor(GridBackColor);
    grid->setFontColor(DataColor);
    grid->setRowColor(0, TitleBackColor);
    grid->setRowFontColor(0, TitleFontColor);
    grid->setSelectedColor(coSelectedBground);
    applyGridLines(grid, TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
}

void TKx2CompanyStockMarginFrame::updateFont() {
    InitializeFont();
    grid->setFont(DataFont);
    grid->setRowFont(0, TitleFont);
    grid->WidenColsToTexts(1, grid->RowCount() - 1);
}

bool TKx2CompanyStockMarginFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == edtSymbol || watched == edtFilterInput)) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = static_cast<QLineEdit*>(watched);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab) {
            if (!edit->text().isEmpty()) {
                btnSearch->setFocus();
                btnSearchClick();
                return true;
            }
        } else if (watched == edtSymbol && !key->text().isEmpty() && key->key() != Qt::Key_Backspace) {
            const QChar c = key->text().at(0);
            if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('/')))
                return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}
