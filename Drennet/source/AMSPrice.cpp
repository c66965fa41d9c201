#include "AMSPrice.h"

#include "AMSPriceFr.h"

#include <QAction>
#include <QMenu>

TAMSPrice::TAMSPrice(QWidget* owner) : QWidget(owner, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(637, 268);
    setWindowTitle(QStringLiteral("Stock Price"));

    AMSPrice = new TAMSPriceFr(this, Normal, 0);
    QFont font(QStringLiteral("Fixedsys"));
    font.setPixelSize(16);
    AMSPrice->setTextFont(font);
    AMSPrice->autoSizeFont = false;
    AMSPrice->setLabelColor(rt::TColor(0x00FF9888));
    AMSPrice->setLabelTextColor(rt::clWhite);
    AMSPrice->setBuyColor(rt::TColor(0x00EBDCDC));
    AMSPrice->setBuyLabelColor(rt::TColor(0x00FF9888));
    AMSPrice->setBuyTextColor(rt::TColor(0x00800000));
    AMSPrice->setSellColor(rt::TColor(0x00DCDCEB));
    AMSPrice->setSellLabelColor(rt::TColor(0x008080FF));
    AMSPrice->setSellTextColor(rt::TColor(0x000000FF));
    AMSPrice->setShowBrokerName(false);
    AMSPrice->SetDoubleClickCopy(false);
    AMSPrice->setGeometry(rect());

    AutoResizeAction = new QAction(QStringLiteral("Auto Resize"), this);
    AutoResizeAction->setCheckable(true);
    AutoResizeFontAction = new QAction(QStringLiteral("Change Font With Window"), this);
    AutoResizeFontAction->setCheckable(true);
    // The actions toggle their own marks before the handlers run (checkable actions).
    connect(AutoResizeAction, &QAction::triggered, this, [this] { AutoResizeExecute(); });
    connect(AutoResizeFontAction, &QAction::triggered, this, [this] { AutoResizeFontExecute(); });
    QMenu* menu = AMSPrice->PopupMenu1;
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    menu->insertAction(first, AutoResizeAction);
    menu->insertAction(first, AutoResizeFontAction);

    AMSPrice->OnSymbolChange = [this](void* sender) { processUpdate(sender); };
}

TAMSPrice::~TAMSPrice() = default;

void TAMSPrice::processUpdate(void*) {
    if (!AMSPrice->symbol().isEmpty())
        setWindowTitle(AMSPrice->symbol());
    // A window that sizes itself follows the frame's new content.
    if (!m_frameFills)
        fitToFrame();
}

void TAMSPrice::fillWindow(bool fill) {
    m_frameFills = fill;
    if (fill) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        AMSPrice->setGeometry(rect());
    }
}

void TAMSPrice::fitToFrame() {
    AMSPrice->IsAutoWidthAndHeight = true;
    AMSPrice->resizeColumns();
    AMSPrice->AdjustWidthAndHeight();
    // The preferred size is the outer size of a host window: it holds the allowance for the
    // window's border and caption. The client area here is the frame alone; the window
    // manager adds the border itself, so the allowance would be counted a second time.
    QSize size = AMSPrice->PreferredRect.size() -
                 QSize(TAMSPriceFr::PreferredMarginWidth, TAMSPriceFr::PreferredMarginHeight);
    if (AMSPrice->PreferredRect.isEmpty() || size.isEmpty())
        size = AMSPrice->size();
    // Nothing of the frame is cut off, whatever its footer and separators measure.
    size = size.expandedTo(AMSPrice->minimumSizeHint());
    AMSPrice->setGeometry(QRect(QPoint(0, 0), size));
    resize(size);
}

void TAMSPrice::AutoResizeExecute() {
    if (AutoResizeAction->isChecked()) {
        AMSPrice->autoSizeFont = false;
        AutoResizeFontAction->setChecked(false);
        fillWindow(false);
        fitToFrame();
    } else {
        AMSPrice->IsAutoWidthAndHeight = false;
        fillWindow(true);
    }
}

void TAMSPrice::AutoResizeFontExecute() {
    AMSPrice->autoSizeFont = AutoResizeFontAction->isChecked();
    if (AutoResizeFontAction->isChecked()) {
        AutoResizeAction->setChecked(false);
        AMSPrice->IsAutoWidthAndHeight = false;
        fillWindow(true);
    }
}

void TAMSPrice::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The frame's own resize fits its font when autoSizeFont is on.
    if (m_frameFills)
        AMSPrice->setGeometry(rect());
}
