#include "Kx2SysMsgView.h"

#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "PriceSource.h"
#include "UserConfigMgr.h"
#include "AttrObject.h"
#include "KX2Dialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {

struct RegisterSysMsg {
    RegisterSysMsg() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2SysmsgFrm); });
    }
} registerSysMsg;

QString itemName(const QString& exchange) {
    return QStringLiteral("SYSMSG_") + exchange.trimmed();
}

}  // namespace

TKx2SysmsgFrm::TKx2SysmsgFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2SysmsgFrm"));
}

TKx2SysmsgFrm::~TKx2SysmsgFrm() {
    unsubscribe();
}

int TKx2SysmsgFrm::GetFrameCategory() const {
    return MarketViewSupport::styled(9, 4);
}

int TKx2SysmsgFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(2, 3);
}

int TKx2SysmsgFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(3, 10);
}

QString TKx2SysmsgFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Exchange Message");
}

bool TKx2SysmsgFrm::GetIsVisible() const {
    if (TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement"))
        return MarketViewSupport::entitled(QStringLiteral("SystemMessage"));
    return MarketViewSupport::entitled(QStringLiteral("SystemMessage")) ||
           MarketViewSupport::entitled(QStringLiteral("HKFEPrice"));
}

TFrameKx2Base* TKx2SysmsgFrm::Clone() {
    auto* view = new TKx2SysmsgFrm();
    view->SysMsgGrid = new rt::TStringGrid(view);
    rt::TStringGrid* grid = view->SysMsgGrid;
    grid->setObjectName(QStringLiteral("SysMsgGrid"));
    grid->setColCount(2);
    grid->setRowCount(1);
    grid->setFixedRows(0);
    grid->setFixedCols(0);
    grid->setCells(0, 0, QStringLiteral("--:--:--"));
    grid->setCells(1, 0, QStringLiteral("-"));
    grid->setColWidths(0, 80);
    grid->setColWidths(1, std::max(view->width() - 80, 20));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* font = menu->addAction(MarketViewSupport::caption("Font"));
    font->setObjectName(QStringLiteral("Font1"));
    connect(font, &QAction::triggered, view, [view] { view->Font1Click(); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, view,
            [grid, menu](const QPoint& at) { menu->popup(grid->mapToGlobal(at)); });

    view->m_exchanges = MarketViewSupport::exchangeList();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (view->m_exchanges.isEmpty()) {
        if (const rt::TStringList* gathered = TUserConfigMgr::GetInstance().ExchangeList)
            for (int i = 0; i < gathered->Count(); ++i)
                view->m_exchanges << gathered->Strings(i);
        if (view->m_exchanges.isEmpty())
            view->m_exchanges << QStringLiteral("HKFE");
        if (hub)
            view->m_exchangeList = hub->ListenChannel(
                kx2cid::EXCHANGELISTUPDATE,
                [view](TObjectRef list, TObjectRef) {
                    if (const auto* codes = list.as<QStringList>())
                        view->UpdateExchList(*codes);
                },
                view);
    }
    view->subscribe(true);
    view->FormResize();
    view->updateFont();
    view->updateColor();
    if (hub) {
        view->m_fonts = hub->ListenChannel(
            kx2cid::FONTUPDATE, [view](TObjectRef, TObjectRef) { view->updateFont(); }, view);
        view->m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->updateColor(); }, view);
    }
    return view;
}

void TKx2SysmsgFrm::subscribe(bool replay) {
    TPriceSource* source = TPriceSource::last();
    if (!source)
        return;
    for (const QString& exchange : m_exchanges) {
        TAttrObject* item = source->symbolOf(itemName(exchange));
        if (!item)
            continue;
        m_items << item;
        source->AddOnData(item, this, [this](TAttrObject* sender) { SysMsgOnUpdate(sender); });
        if (replay && source->stateOf(item) == 1)
            SysMsgOnUpdate(item);
    }
}

void TKx2SysmsgFrm::unsubscribe() {
    if (TPriceSource* source = TPriceSource::last())
        for (TAttrObject* item : std::as_const(m_items))
            source->DeleteOnData(item, this);
    m_items.clear();
}

void TKx2SysmsgFrm::UpdateExchList(const QStringList& exchanges) {
    if (exchanges.isEmpty())
        return;
    unsubscribe();
    m_exchanges = exchanges;
    // What the new items already hold is not replayed: the log shows what arrives from now on.
    subscribe(false);
}

void TKx2SysmsgFrm::SysMsgOnUpdate(TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    if (!item || !source || source->stateOf(item) != 1)
        return;
    QString text = item->getValue(25);
    const QString symbol = item->getValue(0);
    if (!symbol.isEmpty())
        text = QStringLiteral("%1 - %2").arg(symbol, text);
    AddText(item->getValue(33), text);
}

void TKx2SysmsgFrm::AddText(const QString& time, const QString& text) {
    const int row = SysMsgGrid->RowCount() - 1;
    SysMsgGrid->setCells(0, row, time);
    SysMsgGrid->setCells(1, row, text);
    m_placeholder = false;
    SysMsgGrid->SelectCell(0, row);
    SysMsgGrid->setRowCount(row + 2);
    setBackgroundColor();
    // The time column fits every time it holds, not only those it held at the last resize.
    FormResize();
}

void TKx2SysmsgFrm::setBackgroundColor() {
    for (int row = 0; row < SysMsgGrid->RowCount(); ++row)
        SysMsgGrid->setRowColor(row, row % 2 == 0 ? m_alternate : m_secondary);
}

void TKx2SysmsgFrm::setAlternateColor(rt::TColor color) {
    m_alternate = color;
    setBackgroundColor();
}

void TKx2SysmsgFrm::setSecondaryColor(rt::TColor color) {
    m_secondary = color;
    setBackgroundColor();
}

void TKx2SysmsgFrm::FormResize() {
    if (!SysMsgGrid)
        return;
    const int first = std::max(SysMsgGrid->ContentWidth(0), 20);
    SysMsgGrid->setColWidths(0, first);
    SysMsgGrid->setColWidths(1, std::max(width() - first - 20, 20));
}

void TKx2SysmsgFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    FormResize();
}

QFont TKx2SysmsgFrm::getTextFont() const {
    return SysMsgGrid->font();
}

void TKx2SysmsgFrm::setTextFont(const QFont& font) {
    DataFont = font;
    SysMsgGrid->setFont(font);
    SysMsgGrid->setFontColor(DataColor);
    SysMsgGrid->setDefaultRowHeight(MarketViewSupport::rowHeightOf(font));
    FormResize();
}

void TKx2SysmsgFrm::Font1Click() {
    QFont chosen = getTextFont();
    if (KX2FontDialog(chosen, this))
        setTextFont(chosen);
}

void TKx2SysmsgFrm::updateFont() {
    InitializeFont();
    QFont font = DataFont;
    if (font.family().isEmpty() || font == QFont()) {
        font = QFont(QStringLiteral("Courier New"));
        font.setBold(true);
        font.setPixelSize(16);
    }
    setTextFont(font);
}

void TKx2SysmsgFrm::updateColor() {
    InitializeColor();
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    // A stripe colour the scheme leaves out, or writes by name, is the grid's background,
    // not black.
    m_alternate = TUserConfigMgr::GetInstance().GetColorValueDef(scheme, "coAlerterBground", GridBackColor);
    m_secondary = TUserConfigMgr::GetInstance().GetColorValueDef(scheme, "SBColor", GridBackColor);
    applyBackColor(this, BackColor);
    setTextFont(getTextFont());
    SysMsgGrid->setColor(GridBackColor);
    SysMsgGrid->setFixedColor(TitleBackColor);
    applyGridLines(SysMsgGrid, scheme);
    setBackgroundColor();
}

QString TKx2SysmsgFrm::GetColors() const {
    return rt::joinCommaText({QStringLiteral("DataColor=") + QString::number(SysMsgGrid->FontColor()),
                              QStringLiteral("PBColor=") + QString::number(m_alternate),
                              QStringLiteral("SBColor=") + QString::number(m_secondary)});
}

QByteArray TKx2SysmsgFrm::GetLayoutData() {
    if (!SysMsgGrid)
        return {};
    return GetBytes(rt::joinCommaText(
        {QStringLiteral("Font=") + GetFontString(getTextFont(), SysMsgGrid->FontColor()),
         QStringLiteral("Colors=") + GetColors()}));
}

void TKx2SysmsgFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!SysMsgGrid)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString font = values.Values(QStringLiteral("Font"));
    if (!font.isEmpty())
        setTextFont(GetFontFromString(font));
}
