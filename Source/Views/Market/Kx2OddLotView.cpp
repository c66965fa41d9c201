#include "Kx2OddLotView.h"

#include "ExchangeEnquiry.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "OrderCompare.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "rtDialogs.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct RegisterOddLot {
    RegisterOddLot() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            8, [] { return static_cast<TFrameKx2Base*>(new TKx2OddLotFrm); });
    }
} registerOddLot;

const QByteArray kBoardListener("OddLot.board");
const QByteArray kNameListener("OddLot.names");
const QString kHidden = QStringLiteral("Rinviable");
const QStringList kDefaultOrder = {kHidden,
                                   QStringLiteral("Rref_no"),
                                   QStringLiteral("RQty"),
                                   QStringLiteral("RPrice"),
                                   QStringLiteral("RSide"),
                                   QStringLiteral("RCounterParty")};

int defaultWidth(const QString& name) {
    // Ten pixels a character of what each column shows.
    static const QHash<QString, int> chars = {{QStringLiteral("Rref_no"), 20},
                                              {QStringLiteral("RQty"), 16},
                                              {QStringLiteral("RPrice"), 16},
                                              {QStringLiteral("RSide"), 7},
                                              {QStringLiteral("RCounterParty"), 12}};
    return 10 * chars.value(name, 0);
}

QString cellText(const TzubOrder& order, const QString& property) {
    if (property == QLatin1String("Rref_no") || property == kHidden)
        return order.refNo();
    if (property == QLatin1String("RQty"))
        return TFormatter::FormatQuantity(qint64(order.qty));
    if (property == QLatin1String("RPrice"))
        return rt::FormatFloat(QStringLiteral("0.######"), double(order.price));
    if (property == QLatin1String("RSide"))
        return order.RSide();
    if (property == QLatin1String("RCounterParty"))
        return order.counterParty();
    return {};
}

}  // namespace

// The board's rows as the tree grid reads them: one flat level, each row one record.
class TOddLotBoardRows : public rt::TTreeGridNode {
public:
    struct Row : rt::TTreeGridNode {
        TOddLotBoardRows* owner = nullptr;
        std::unique_ptr<TzubOrder> record;
        TTreeGridNode* NodeParent() const override { return owner; }
        int NodeCount() const override { return 0; }
        TTreeGridNode* NodeChild(int) const override { return nullptr; }
        QString NodeText(int col) const override {
            return record ? cellText(*record, owner->columns.value(col)) : QString();
        }
    };
    std::vector<std::unique_ptr<Row>> rows;
    QStringList columns;

    TTreeGridNode* NodeParent() const override { return nullptr; }
    int NodeCount() const override { return int(rows.size()); }
    TTreeGridNode* NodeChild(int index) const override { return rows[size_t(index)].get(); }
    QString NodeText(int) const override { return {}; }
};

TKx2OddLotFrm::TKx2OddLotFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OddLotFrm"));
}

TKx2OddLotFrm::~TKx2OddLotFrm() {
    m_handles.clear();
    if (TsubMgr::last()) {
        if (m_board)
            m_board->DeleteOnData(kBoardListener, this);
        if (m_stock)
            m_stock->DeleteOnData(kNameListener, this);
    }
    if (Grid)
        Grid->SetRootNode(nullptr);
}

QString TKx2OddLotFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Odd Lot Market");
}

bool TKx2OddLotFrm::GetIsVisible() const {
    return !TUserConfigMgr::GetInstance().IsIMode &&
           MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2OddLotFrm::Clone() {
    auto* view = new TKx2OddLotFrm();
    auto* top = new QWidget(view);
    top->setObjectName(QStringLiteral("pnlTop"));
    view->FSymbol = new TSymbolHistoryEdit(top);
    view->FSymbol->setObjectName(QStringLiteral("FSymbol"));
    view->FSymbol->setEditable(true);
    view->FSymbol->setMinimumWidth(100);
    view->FStockEName = new QLabel(top);
    view->FStockEName->setObjectName(QStringLiteral("FStockEName"));
    view->FStockCName = new QLabel(top);
    view->FStockCName->setObjectName(QStringLiteral("FStockCName"));
    view->FRefresh = new Fennick::TeButton(top);
    view->FRefresh->setObjectName(QStringLiteral("FRefresh"));
    view->FRefresh->setText(MarketViewSupport::caption("Refresh"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(view->FSymbol);
    row->addWidget(view->FStockEName);
    row->addWidget(view->FStockCName);
    row->addStretch(1);
    row->addWidget(view->FRefresh);

    view->Grid = new rt::TTreeGrid(view);
    view->Grid->setObjectName(QStringLiteral("OddLotView"));
    view->Grid->SetFixedRows(1);
    view->Grid->SetDefaultRowHeight(20);
    view->Grid->SetRowSelect(true);
    view->Grid->SetShowRoot(false);
    view->Grid->SetShowButtons(false);
    view->Grid->SetShowLines(false);
    QFont font(QStringLiteral("Courier"));
    font.setPixelSize(12);
    view->Grid->setFont(font);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(view->Grid, 1);

    view->m_rows = std::make_unique<TOddLotBoardRows>();
    view->buildColumns(kDefaultOrder, {});
    view->Grid->SetRootNode(view->m_rows.get());
    view->Grid->OnTitleClick = [view](int col) { view->FieldSort(col); };
    view->Grid->OnColumnMoved = [view](int from, int to) {
        if (from < 0 || to < 0 || from >= view->m_order.size() || to >= view->m_order.size())
            return;
        view->m_widths[view->m_order[from]] = view->Grid->GetColWidths(to);
        view->m_order.move(from, to);
        view->m_rows->columns = view->m_order;
    };
    view->Grid->OnDblClick = [view](QPoint pos) {
        const QPoint cell = view->Grid->MouseToCell(pos);
        if (cell.y() >= view->Grid->FixedRows())
            view->OddLotOrderSelected(cell.y() - view->Grid->FixedRows());
    };
    view->updateColor();
    connect(view->FSymbol->lineEdit(), &QLineEdit::returnPressed, view,
            [view] { view->FSymbolKeyDown(); });
    connect(view->FRefresh, &QPushButton::clicked, view, [view] { view->FRefreshClick(); });
    if (MarketViewSupport::entitled(QStringLiteral("OEBookOddLot")))
        view->BookOddLot = [view](TzubOrder* order) {
            TKx2OrderEntryControl::GetInstance().BookOddLot(view, order);
        };
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->updateColor(); }, view));
    return view;
}

QString TKx2OddLotFrm::getResourceStr(const QString& name) {
    static const QHash<QString, const char*> captions = {{QStringLiteral("Rref_no"), "Ref No"},
                                                         {QStringLiteral("RQty"), "Quantity"},
                                                         {QStringLiteral("RPrice"), "Price"},
                                                         {QStringLiteral("RSide"), "B/S"},
                                                         {QStringLiteral("RCounterParty"), "Broker"},
                                                         {kHidden, "inviable"}};
    const auto found = captions.constFind(name);
    return found == captions.constEnd() ? name : MarketViewSupport::caption(found.value());
}

void TKx2OddLotFrm::buildColumns(const QStringList& order, const QHash<QString, int>& widths) {
    m_order = order;
    m_widths = widths;
    QVector<rt::TTreeGridColumn> columns;
    QFont title(QStringLiteral("Arial"));
    title.setPointSize(9);
    title.setBold(true);
    for (const QString& name : m_order) {
        rt::TTreeGridColumn c;
        c.Key = name;
        c.Caption = getResourceStr(name);
        c.Width = name == kHidden ? 0 : m_widths.value(name, defaultWidth(name));
        c.Visible = name != kHidden;
        c.Alignment = name == QLatin1String("RQty") || name == QLatin1String("RPrice")
                          ? rt::taRightJustify
                          : rt::taLeftJustify;
        c.TitleFont = title;
        m_widths[name] = c.Width;
        columns << c;
    }
    m_rows->columns = m_order;
    Grid->SetColumns(columns);
}

void TKx2OddLotFrm::updateColor() {
    InitializeColor();
    applyBackColor(this, BackColor);
    Grid->SetColor(GridBackColor);
    Grid->SetFontColor(DataColor);
    Grid->SetFixedColor(TitleBackColor);
    for (int i = 0; i < Grid->ColCount(); ++i)
        Grid->Column(i).TitleFontColor = TitleFontColor;
    Grid->update();
    FStockEName->setStyleSheet(QString());
}

void TKx2OddLotFrm::FSymbolKeyDown() {
    FRefresh->setFocus();
    ShowSymbol();
    FSymbol->setFocus();
    FSymbol->lineEdit()->selectAll();
}

void TKx2OddLotFrm::FRefreshClick() {
    ShowSymbol();
}

void TKx2OddLotFrm::ShowSymbol() {
    TsubMgr* manager = TsubMgr::last();
    const QString typed = FSymbol->currentText().trimmed().toUpper();
    m_rows->rows.clear();
    Grid->NodesChanged();
    PreviousSymbol = CurrentSymbol;
    CurrentSymbol = Convertsymbol(typed);
    if (m_board && manager)
        m_board->DeleteOnData(kBoardListener, this);
    m_board = nullptr;
    // The board's name comes from the line builder, which refuses separators in a symbol.
    const QString key = TOddLotOrderEnquiry::GetEnquiryKey(CurrentSymbol, QStringLiteral("SEHK"));
    if (!manager || key.isEmpty())
        return;
    m_board = manager->symbolOf(key);
    if (m_board) {
        m_board->AddOnData(kBoardListener, this,
                           [this](void* sender) { OnSymbolUpdate(static_cast<TsubItem*>(sender)); });
        if (m_board->state != 0)
            OnSymbolUpdate(m_board);
    }
    if (m_stock)
        m_stock->DeleteOnData(kNameListener, this);
    m_stock = manager->symbolOf(CurrentSymbol);
    if (m_stock) {
        m_stock->AddOnData(kNameListener, this, [this](void* sender) {
            processAMSMessage(static_cast<TsubItem*>(sender));
        });
        if (m_stock->state != 0)
            processAMSMessage(m_stock);
    }
}

void TKx2OddLotFrm::OnSymbolUpdate(TsubItem* item) {
    if (!item || item->state != 1)
        return;
    QList<TzubOrder*> records;
    m_parser.FormatOddLot(item, records);
    // One picture per request: later changes wait for the next Refresh.
    item->DeleteOnData(kBoardListener, this);
    if (m_board == item)
        m_board = nullptr;
    m_rows->rows.clear();
    for (TzubOrder* record : records) {
        record->symbol = CurrentSymbol;
        auto row = std::make_unique<TOddLotBoardRows::Row>();
        row->owner = m_rows.get();
        row->record.reset(record);
        // Each entry goes on top, so the item's last line ends first.
        m_rows->rows.insert(m_rows->rows.begin(), std::move(row));
    }
    Grid->NodesChanged();
    if (FSymbol->isEnabled() && FSymbol->isVisible()) {
        FSymbol->setFocus();
        FSymbol->lineEdit()->selectAll();
    }
}

void TKx2OddLotFrm::processAMSMessage(TsubItem* item) {
    if (!item)
        return;
    FStockEName->setText(item->getValue(21));
    const bool simplified =
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language", 0) == 3;
    FStockCName->setText(item->getValue(simplified ? 505 : 36));
    item->DeleteOnData(kNameListener, this);
    if (m_stock == item)
        m_stock = nullptr;
}

int TKx2OddLotFrm::RowCount() const {
    return m_rows ? int(m_rows->rows.size()) : 0;
}

TzubOrder* TKx2OddLotFrm::RecordAt(int row) const {
    return row >= 0 && row < RowCount() ? m_rows->rows[size_t(row)]->record.get() : nullptr;
}

QString TKx2OddLotFrm::TextAt(int row, const QString& property) const {
    TzubOrder* record = RecordAt(row);
    return record ? cellText(*record, property) : QString();
}

void TKx2OddLotFrm::OddLotOrderSelected(int row) {
    TzubOrder* record = RecordAt(row);
    if (!record)
        return;
    Grid->SetSelection(m_rows->rows[size_t(row)].get());
    TzubOrder copy;
    copy.assign(*record);
    // Booking against an offer buys, against a bid sells.
    if (copy.side == 0)
        copy.side = 1;
    else if (copy.side == 1)
        copy.side = 0;
    if (BookOddLot)
        BookOddLot(&copy);
    Grid->setFocus();
}

void TKx2OddLotFrm::FieldSort(int col) {
    if (col < 0 || col >= m_order.size() || m_order[col] == kHidden)
        return;
    const QString property = m_order[col];
    if (property == SortProperty)
        SortDescending = !SortDescending;
    SortProperty = property;
    TOrderCompare compare;
    const TOrderSortKey key = compare.ResolveOrderProperty(property);
    std::stable_sort(m_rows->rows.begin(), m_rows->rows.end(),
                     [&](const auto& a, const auto& b) {
                         if (!a->record || !b->record)
                             return false;
                         const int c = compare.CompareOrders(a->record.get(), b->record.get(), key);
                         return SortDescending ? c > 0 : c < 0;
                     });
    Grid->NodesChanged();
}

QByteArray TKx2OddLotFrm::GetLayoutData() {
    QString columns;
    for (int i = 0; i < m_order.size(); ++i)
        if (m_order[i] != kHidden)
            columns += m_order[i] + QLatin1Char('`') + QString::number(Grid->GetColWidths(i)) +
                       QStringLiteral("%&%");
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("FSymbol=") + FSymbol->currentText());
    pairs.Add(QStringLiteral("OddLotView=") + columns);
    return GetBytes(pairs.CommaText());
}

void TKx2OddLotFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!Grid)
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    FSymbol->setEditText(pairs.Values(QStringLiteral("FSymbol")));
    const QString columns = pairs.Values(QStringLiteral("OddLotView"));
    if (!columns.isEmpty()) {
        QStringList order{kHidden};
        QHash<QString, int> widths;
        for (const QString& entry : columns.split(QStringLiteral("%&%"), Qt::SkipEmptyParts)) {
            const QString name = entry.section(u'`', 0, 0);
            if (name.isEmpty() || name == kHidden || order.contains(name))
                continue;
            order << name;
            widths[name] = entry.section(u'`', 1).toInt();
        }
        buildColumns(order, widths);
    }
    if (!FSymbol->currentText().trimmed().isEmpty())
        ShowSymbol();
}
