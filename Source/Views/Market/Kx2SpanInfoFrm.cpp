#include "Kx2SpanInfoFrm.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "SpanFileProcessor.h"
#include "UserConfigMgr.h"

#include "rtStringGrid.h"

#include <QVBoxLayout>

#include <algorithm>

namespace spaninfo {

int g_newStyle = -1;

bool spanNewCategoryStyle() {
    if (g_newStyle < 0)
        g_newStyle = TUserConfigMgr::GetInstance()
                             .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"))
                             .startsWith(u'Y', Qt::CaseInsensitive)
                         ? 1
                         : 0;
    return g_newStyle == 1;
}

struct SpanColumn {
    const char* caption;
    int width;
};
constexpr SpanColumn kSpanColumns[] = {
    {"SPAN File", 130}, {"Exchange", 110}, {"SPAN Date", 120}, {"SPAN Update Time", 185}};

struct RegisterSpanInfo {
    RegisterSpanInfo() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2SpanInfoFrm); });
    }
} registerSpanInfo;

}  // namespace spaninfo

using namespace spaninfo;

TKx2SpanInfoFrm::TKx2SpanInfoFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2SpanInfoFrm"));
}

TKx2SpanInfoFrm::~TKx2SpanInfoFrm() {
    m_handles.clear();
    if (m_opened)
        if (TSpanFileProcessor* processor = TSpanFileProcessor::GetInstance()) {
            processor->RemoveListener(this);
            processor->ReleaseUser();
        }
}

void TKx2SpanInfoFrm::ForgetCategoryStyle() {
    g_newStyle = -1;
}

int TKx2SpanInfoFrm::GetFrameCategory() const {
    return spanNewCategoryStyle() ? 9 : 4;
}

int TKx2SpanInfoFrm::GetFrameGroupIndex() const {
    return spanNewCategoryStyle() ? 2 : 3;
}

int TKx2SpanInfoFrm::GetFrameMenuItemIndex() const {
    return spanNewCategoryStyle() ? 6 : 13;
}

QRect TKx2SpanInfoFrm::GetDefaultSize() const {
    const int rows = Grid ? Grid->RowCount() : 2;
    return {0, 0, 570, 27 * rows + 60};
}

bool TKx2SpanInfoFrm::GetIsVisible() const {
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return (mode == 0 || mode == 2) && session && session->CheckEntitlement(GetRequireEntitlement());
}

TFrameKx2Base* TKx2SpanInfoFrm::Clone() {
    auto* view = new TKx2SpanInfoFrm;
    view->build();
    return view;
}

void TKx2SpanInfoFrm::build() {
    Grid = new rt::TStringGrid(this);
    Grid->setObjectName(QStringLiteral("SpanGrid"));
    Grid->setScrollBars(true);
    Grid->setColCount(4);
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    for (int c = 0; c < 4; ++c) {
        Grid->setCells(c, 0, QString::fromLatin1(kSpanColumns[c].caption));
        Grid->setColWidths(c, kSpanColumns[c].width);
        Grid->setColAlignment(c, rt::alLeft);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
    Grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos, bool) {
        const QPoint cell = Grid->MouseToCell(pos);
        if (button == Qt::LeftButton && cell.y() == 0 && cell.x() >= 0)
            SortBy(cell.x());
    };

    TSpanFileProcessor* processor = TSpanFileProcessor::GetInstance();
    m_opened = processor != nullptr;
    if (processor)
        processor->AddUser();
    m_sortCol = 0;
    m_ascending = true;
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { applyColours(); }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) { applyFonts(); }, this));
    }
    if (processor)
        m_handles.push_back(processor->RegisterListener(this, [this](TSpanData* data) { update(data); }));
    applyColours();
    applyFonts();
    if (processor) {
        for (int i = 0; i < processor->RowCount(); ++i) {
            TSpanData* data = processor->Row(i);
            const int row = m_rowOf.size() + 1;
            Grid->setRowCount(qMax(2, row + 1));
            m_rowOf.insert(data->FileName, row);
            fillRow(row, data);
        }
        sortRows();
    }
}

void TKx2SpanInfoFrm::fillRow(int row, const TSpanData* data) {
    Grid->setCells(0, row, data->FileName);
    Grid->setCells(1, row, data->Exchange);
    Grid->setCells(2, row, data->SpanDate);
    Grid->setCells(3, row, data->UpdateTime);
    // A file's name is what the risk officer reads: its column widens to the longest one.
    const int need = Grid->TextWidth(data->FileName) + 10;
    if (need > Grid->ColWidths(0))
        Grid->setColWidths(0, need);
}

void TKx2SpanInfoFrm::update(TSpanData* data) {
    Grid->setUpdatesEnabled(false);
    int row = m_rowOf.value(data->FileName, -1);
    const bool added = row < 0;
    if (added) {
        row = m_rowOf.size() + 1;
        Grid->setRowCount(qMax(2, row + 1));
        m_rowOf.insert(data->FileName, row);
    }
    fillRow(row, data);
    if (added)
        sortRows();
    Grid->setUpdatesEnabled(true);
}

void TKx2SpanInfoFrm::SortBy(int col) {
    if (col < 0 || col > 3)
        return;
    m_sortCol = col;
    m_ascending = !m_ascending;
    sortRows();
}

void TKx2SpanInfoFrm::sortRows() {
    if (m_rowOf.isEmpty())
        return;
    Grid->SortRows(
        m_sortCol, [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); },
        m_ascending);
    m_rowOf.clear();
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (!Grid->Cells(0, r).isEmpty())
            m_rowOf.insert(Grid->Cells(0, r), r);
}

void TKx2SpanInfoFrm::applyColours() {
    InitializeColor();
    applyBackColor(this, BackColor);
    Grid->setColor(GridBackColor);
    Grid->setFontColor(DataColor);
    Grid->setFixedColor(TitleBackColor);
    applyGridLines(Grid, TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
}

void TKx2SpanInfoFrm::applyFonts() {
    InitializeFont();
    Grid->setFont(DataFont);
    Grid->setFixedFont(TitleFont);
}
