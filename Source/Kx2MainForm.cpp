/*
 * Runs the trading desk's main window from log-in to exit. Creation opens the server links and
 * builds the model set that fits the session's mode, and the first show starts a timer that
 * restores the saved desktop and enables the menus. From then on link events, control items,
 * settings and menu clicks arrive as callbacks that update status panels, reload data or rebuild
 * views. Link state is shared through m_allConnected, the two connect counters and the connection
 * manager's named sockets. Teardown lets go of the views and the model set before the subscription
 * managers they listen on.
 */
#include "Kx2MainForm.h"

#include "DeskProbe.h"

#include "Kx2AllInOneView.h"
#include "Kx2UserPreferenceView.h"
#include "TransactionHistoryControl.h"
#include "rtLanguageModule.h"

#include "AFEAdapter.h"
#include "ZUBDlgbox.h"
#include "AlertServices.h"
#include "KX2PriceAlertControl.h"
#include "ChartLoader.h"
#include "Alerter.h"
#include "KX2WarningBox.h"
#include "ZUBCustomStatusBar.h"
#include "ReportCommands.h"
#include "Account.h"
#include "AccountModel.h"
#include "AcctListView.h"
#include "AcctStatusForm.h"
#include "DatabaseAccess.h"
#include "OrderActionControl.h"
#include "MarginRatioMaster.h"
#include "MarketDepthSupport.h"
#include "RecordServices.h"
#include "ProductMaster.h"
#include "RiskManModel.h"
#include "Kx2SummaryManager.h"
#include "ForwardPositionModel.h"
#include "QuxProductMaster.h"
#include "ZUBReqOrderList.h"
#include "dbProductMaster.h"
#include "MsgSenderControl.h"
#include "SoundAlert.h"
#include "zubOrder.h"
#include "zubTrade.h"
#include "dbAccountModel.h"
#include "kxSubMgr.h"
#include "DesktopLayout.h"
#include "FormChild.h"
#include "FrmLoading.h"
#include "FrameKx2Base.h"
#include "Kx2AcctGroupList.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2AppContext.h"
#include "KX2AppInfoSettings.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2CompanyStockMargin.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "AEAccountModel.h"
#include "AEPortfolioList.h"
#include "Kx2ModelSet.h"
#include "iAccountModel.h"
#include "iPortfolioList.h"
#include "PortfolioList.h"
#include "Kx2ScreenLock.h"
#include "Kx2ServerStateFrm.h"
#include "UnlockForm.h"
#include "AlertControl.h"
#include "BroadcastMsgObj.h"
#include "Kx2OrderUtils.h"
#include "Kx2ShortcutShares.h"
#include "SpreadCollection.h"
#include "AlertForm.h"
#include "DBusOrderSender.h"
#include "MultiPriceOptionsFrame.h"
#include "GlobalSelection.h"
#include "Kx2ColorManager.h"
#include "LastLogonInfo.h"
#include "OrderReconcile.h"
#include "PopupMsgForm.h"
#include "LinkState.h"
#include "priceBr.h"
#include "AMSPriceFr.h"
#include "brokerSearch.h"
#include "zubBroker.h"
#include "rtColor.h"
#include "rtProcess.h"
#include "rtMenuBarMnemonics.h"
#include "rtMenuHotkeys.h"
#include "rtStringGrid.h"
#include "ResourceMan.h"
#include "derivativeSymbol.h"
#include "zubsymbolmap.h"
#include "Kx2Utils.h"
#include "LanguageControl.h"
#include "MsgSenderControl.h"
#include "SoundAlert.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtDocking.h"
#include "rtEventLoop.h"
#include "rtIniFile.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "subPriceSource.h"
#include "zubHttpGet.h"
#include "zubLog.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"

#include <QApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QMenuBar>
#include <QBackingStore>
#include <QPaintEvent>
#include <QWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtMath>

#include <optional>

namespace {

// The price frames' source: it follows the program's last subscription manager, the price
// manager, so a manager made anew after a reconnect is picked up without a new binding.
void installFramePriceSource() {
    // One object serves the whole run. The first call makes it and later calls put the same object
    // back as the last price source, so a frame that kept the pointer from an earlier call still
    // holds a live one.
    static std::unique_ptr<TsubPriceSource> source;
    if (!source)
        source = std::make_unique<TsubPriceSource>(nullptr);
    else
        TPriceSource::setLast(source.get());
}

// The order-depth frames' source: the order-depth server's manager, when the mode has one,
// else the price source. Sources are kept for the run, as frames still closing may ask them
// to let go of their items.
void bindOrderDepthSource(TsubMgr* depthManager) {
    // The vector holds owning pointers, so when it grows the sources themselves stay at their
    // addresses and frames bound to an earlier one are not disturbed. One source is added per bind
    // with a manager, and none is taken out.
    static std::vector<std::unique_ptr<TsubPriceSource>> sources;
    // The click-and-trade ladders subscribe their order depth on the manager itself.
    TKx2AllInOneFrame::SetOrderDepthSubscriptions(depthManager);
    // A null manager unbinds: order-depth frames fall back to the price source. FormDestroy calls
    // with null before it frees the managers, because the last source made here still points at
    // the depth manager.
    if (!depthManager) {
        MarketDepthSupport::bindOrderDepthSource(nullptr);
        return;
    }
    sources.push_back(std::make_unique<TsubPriceSource>(depthManager, false));
    MarketDepthSupport::bindOrderDepthSource(sources.back().get());
}

}  // namespace

// The message bar. Its label holds the text and the text's place (moved a pixel at a time)
// but is never shown itself: the bar draws a picture of the label at the label's place. A
// step then moves no widget, so the window's regions are not worked out again, and it is
// drawn within the timer's own turn of the event loop. The picture is the label's own
// drawing, made anew only when the text, the size, the font, the colours or the screen's
// scale changed (laying out and drawing the text at each step was most of what the program
// did at rest).
class TMessageBarPanel : public QWidget {
public:
    // The panel has no text until setLabel is called. The other drawing methods read the label
    // without a null test, so buildStatusBar hands it over straight after construction.
    explicit TMessageBarPanel(QWidget* parent) : QWidget(parent) {
        // The bar paints all of itself, the background only where the text is not.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The label is kept as a hidden model: its text, font, palette, size and position are read at
    // each drawing. Hiding it stops it from painting itself, and the event filter is needed
    // because changes made on a hidden child would not otherwise reach the bar.
    void setLabel(QLabel* label) {
        m_label = label;
        m_label->hide();
        m_label->installEventFilter(this);
    }
    // The label moved or took another text: its old and new places are drawn before this
    // returns.
    void showLabel() {
        // The place is cut to the bar. After a restart at x 800 on a bar 800 wide it is empty, so
        // the repaint covers just the old place and wipes the text that stood there.
        const QRect at = m_label->geometry() & rect();
        // The old and new places overlap or touch after a step; one rectangle holds both.
        repaint(at | m_shown);
    }
    // The label moved one pixel left or restarted beyond the right edge.
    void stepLabel() {
        // The fast path draws nothing when it returns false, so the ordinary repaint can follow it
        // without drawing anything twice.
        if (!stepInWindowImage())
            showLabel();
    }
    // Told when the bar comes into sight or leaves it (the window's own hiding included).
    std::function<void()> OnShownChanged;

protected:
    // The exposed region may consist of several rectangles, and each is painted completely, as an
    // opaque widget must do. The places recorded at the end are what stepInWindowImage later
    // compares with to decide whether the window's image still holds the text one pixel to the
    // right.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (const QRect& part : event->region())
            drawPart(painter, part);
        // What was drawn where the last picture was and not drawn over is still there.
        const bool whole = event->region().contains(m_shown);
        m_shown = (whole ? QRect() : m_shown) | textRect();
        m_shownAt = whole ? std::optional<QPoint>(m_label->pos()) : std::nullopt;
    }
    // update() is enough here, since picture() compares the label's font and palette with the ones
    // it was made from and draws a new picture by itself. The event goes on to the base class and
    // is not swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A font or colours set on the label itself change the picture.
        if (watched == m_label &&
            (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange))
            update();
        return QWidget::eventFilter(watched, event);
    }
    // The base handler runs first, then the owner is told so that it can start or stop its timer.
    // The callback may be empty: FormDestroy clears it so that the bar, hidden during teardown,
    // does not call into a window that is being taken apart.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (OnShownChanged)
            OnShownChanged();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (OnShownChanged)
            OnShownChanged();
    }

private:
    // The part of the bar that text covers now. An empty text gives an empty rectangle even though
    // the label still has a size, so the callers treat "no text" and "text outside the bar" alike.
    QRect textRect() const {
        return m_label->text().isEmpty() ? QRect() : m_label->geometry() & rect();
    }
    // The bar as it stands, within `part`: the background around the text, the text.
    void drawPart(QPainter& painter, const QRect& part) {
        // The background is filled beside the text and not under it, which works because the
        // label's picture is opaque. A pixel is therefore written once and the moving text cannot
        // flicker against the ground.
        const QRect at = textRect();
        fillAround(painter, part, part & at, palette().brush(backgroundRole()));
        if (part.intersects(at)) {
            // The whole picture is drawn at the label's position, so the clip keeps it inside the
            // part being painted. Save and restore take the clip away again before the next
            // rectangle of the region.
            painter.save();
            painter.setClipRect(part);
            painter.drawPixmap(m_label->pos(), picture());
            painter.restore();
        }
    }
    // A step drawn straight into the window's image and sent to the window system, without
    // the widgets' painting round (dirty regions, an update request and paint events through
    // every event filter): the strip the text stands on is scrolled a pixel inside the image,
    // so only the column it leaves (or, coming in at the right edge, the column it uncovers)
    // is drawn. Only where the window is plain raster (no part of it drawn by the graphics
    // card, whose composing the widgets' round does) and the bar's state is known; else false.
    bool stepInWindowImage() {
        // Example: the text stood at x 100 with width 300 and the label has just moved to 99. The
        // image holds it at 100 to 399, the new place is 99 to 398, and scrolling the old strip
        // left by one puts the text right except for column 399, which is drawn afterwards.
        QWidget* top = window();
        QWindow* handle = top->windowHandle();
        QBackingStore* store = top->backingStore();
        const QRect at = textRect();
        const QRect before = m_shown;
        // The scale is the window's own, asked of it once a step: the widget's question walks
        // up to the window and over to its screen each time.
        const qreal scale = handle ? handle->devicePixelRatio() : devicePixelRatioF();
        // The picture stands whole, one pixel right of the label, and is seen.
        if (!handle || !store || handle->surfaceType() != QSurface::RasterSurface || !isVisible() ||
            !updatesEnabled() || at.isEmpty() || before.isEmpty() ||
            m_shownAt != m_label->pos() + QPoint(1, 0) ||
            before != (m_label->geometry().translated(1, 0) & rect()) || scale != qFloor(scale) ||
            covered(before | at))
            return false;
        // The backing store covers the whole top-level window, so rectangles in the bar's own
        // coordinates are shifted by the bar's position in that window before they are used on it.
        const QPoint offset = mapTo(top, QPoint());
        // The old strip is scrolled, not the new one, because the pixels to be moved are still at
        // the old place. If the store cannot scroll, the method gives up before anything has
        // changed and the caller repaints.
        if (!store->scroll(QRegion(before.translated(offset)), -1, 0))
            return false;
        // The last column of the old strip is the one without valid pixels after the scroll. With
        // the text fully inside the bar it becomes background. With text entering at the right,
        // for example old 791 to 799 and new 790 to 799, column 799 shows the next column of the
        // text.
        const QRect column(before.right(), before.top(), 1, before.height());
        // Drawing on the store's image is allowed between beginPaint and endPaint only, and the
        // flush that sends it to the window system comes after endPaint. The flushed region spans
        // the old and new places, so the scrolled pixels are shown as well as the new column.
        store->beginPaint(QRegion(column.translated(offset)));
        if (!copyColumn(store->paintDevice(), column, offset, scale)) {
            QPainter painter(store->paintDevice());
            painter.translate(offset);
            drawPart(painter, column);
        }
        store->endPaint();
        store->flush(QRegion((before | at).translated(offset)), handle);
        // Both records must be updated here, as no paint event runs on this path. With stale
        // values the next step would fail its position test and fall back to a full repaint.
        m_shown = at;
        m_shownAt = m_label->pos();
        return true;
    }
    // The column of a step as drawPart draws it, its pixels copied from the picture and the
    // bar's plain ground: a painter made on the window's image for one column was a tenth of
    // the step. Only for a plain image at scale 1 with a plain ground; else false.
    bool copyColumn(QPaintDevice* device, const QRect& column, const QPoint& offset, qreal scale) {
        // The cast below relies on this test: the paint device is taken for a QImage because it
        // reports that type. Other scales are refused because one logical column would then be
        // more than one pixel wide.
        if (!device || device->devType() != QInternal::Image || scale != 1.0)
            return false;
        auto* image = static_cast<QImage*>(device);
        const QBrush& ground = palette().brush(backgroundRole());
        const QImage::Format format = image->format();
        // A solid opaque ground and one of these two 32-bit formats mean that a stored pixel
        // equals the colour's plain QRgb value, so it can be written without blending or
        // conversion. Gradients, textures or translucent grounds go through the painter.
        if (ground.style() != Qt::SolidPattern || ground.color().alpha() != 255 ||
            image->depth() != 32 ||
            (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
            return false;
        const QPixmap& shown = picture(scale);
        // The converted image is kept between steps and made anew when the picture has another
        // cache key or the window's image another format. Converting per step would cost more than
        // the column copy saves.
        if (m_pictureImage.isNull() || m_pictureImage.format() != format ||
            m_pictureKey != shown.cacheKey()) {
            m_pictureImage = shown.toImage().convertToFormat(format);
            m_pictureKey = shown.cacheKey();
        }
        // The writes below go straight into scan lines without clipping, so a column that is even
        // partly outside the window's image is refused here.
        const QRect target = column.translated(offset);
        if (!image->rect().contains(target))
            return false;
        const QRgb plain = ground.color().rgba();
        const QRect at = textRect();
        const QPoint origin = m_label->pos();
        // Rows are worked out in three coordinate systems: the bar's, the picture's and the window
        // image's. With the label at y 3, bar rows 0 to 2 lie above the text and take the plain
        // colour, while bar row 5 copies picture row 2 into image row 5 plus the offset.
        for (int y = column.top(); y <= column.bottom(); ++y) {
            const QPoint inPicture(column.x() - origin.x(), y - origin.y());
            const bool text = at.contains(column.x(), y) && m_pictureImage.rect().contains(inPicture);
            auto* line = reinterpret_cast<QRgb*>(image->scanLine(y + offset.y()));
            // Both images are in one format: the pixel is copied as it is stored.
            line[target.x()] =
                text ? reinterpret_cast<const QRgb*>(
                           m_pictureImage.constScanLine(inPicture.y()))[inPicture.x()]
                     : plain;
        }
        return true;
    }
    // Whether a widget of the window lies over `strip` (a page over the desktop, say): the
    // window's image there is not the bar's.
    bool covered(const QRect& strip) const {
        // Climbs from the bar to the window. Qt keeps children in stacking order, so at each level
        // the siblings that follow the current widget in the list lie above it. A visible one that
        // overlaps the strip means the image there belongs to that sibling.
        for (const QWidget* w = this; !w->isWindow(); w = w->parentWidget()) {
            const QWidget* parent = w->parentWidget();
            const QRect inParent = strip.translated(mapTo(parent, QPoint()));
            bool above = false;
            for (const QObject* child : parent->children()) {
                if (child == w) {
                    above = true;
                    continue;
                }
                if (!above || !child->isWidgetType())
                    continue;
                const auto* sibling = static_cast<const QWidget*>(child);
                if (!sibling->isWindow() && sibling->isVisible() &&
                    sibling->geometry().intersects(inParent))
                    return true;
            }
        }
        return false;
    }
    // Fills what of `part` lies outside `hole` (a rectangle inside it): up to four bands.
    static void fillAround(QPainter& painter, const QRect& part, const QRect& hole,
                           const QBrush& brush) {
        // With no hole the whole part is background. This is the case for an empty text and for a
        // part that lies beside the text.
        if (hole.isEmpty()) {
            painter.fillRect(part, brush);
            return;
        }
        // Example: for a part of 100 by 20 and a hole at x 40 to 59, y 3 to 17, the bands are rows
        // 0 to 2, rows 18 to 19, and within rows 3 to 17 the columns 0 to 39 and 60 to 99. None of
        // them overlap. Where the hole touches an edge the band has no extent and isValid drops
        // it.
        const QRect bands[] = {
            QRect(QPoint(part.left(), part.top()), QPoint(part.right(), hole.top() - 1)),
            QRect(QPoint(part.left(), hole.bottom() + 1), QPoint(part.right(), part.bottom())),
            QRect(QPoint(part.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
            QRect(QPoint(hole.right() + 1, hole.top()), QPoint(part.right(), hole.bottom())),
        };
        for (const QRect& band : bands)
            if (band.isValid())
                painter.fillRect(band, brush);
    }
    const QPixmap& picture() { return picture(devicePixelRatioF()); }
    // Returns the cached picture, or draws it anew when something it depends on has changed. The
    // values it was made from are stored beside it. The palette is compared by its cache key,
    // which is cheaper than comparing its colours.
    const QPixmap& picture(qreal scale) {
        const bool fits = !m_picture.isNull() && m_text == m_label->text() &&
                          m_size == m_label->size() && m_font == m_label->font() &&
                          m_palette == m_label->palette().cacheKey() &&
                          m_picture.devicePixelRatio() == scale;
        if (!fits) {
            // grab() renders the label off screen, which works for a hidden widget as well.
            m_picture = m_label->grab();
            m_text = m_label->text();
            m_size = m_label->size();
            m_font = m_label->font();
            m_palette = m_label->palette().cacheKey();
        }
        return m_picture;
    }

    QLabel* m_label = nullptr;
    // Where the text was drawn and not drawn over since; where the label stood when its
    // picture was last drawn whole (none after a partial drawing).
    QRect m_shown;
    // An empty value makes the next step take the full repaint, since the image may then hold the
    // text at more than one position.
    std::optional<QPoint> m_shownAt;
    QPixmap m_picture;
    // The picture in the window image's format, for the steps' columns.
    QImage m_pictureImage;
    // The cache key of the pixmap m_pictureImage was converted from. It tells a new picture from
    // the old one without comparing pixels.
    qint64 m_pictureKey = 0;
    QString m_text;
    QSize m_size;
    QFont m_font;
    qint64 m_palette = 0;
};

namespace {

// Section names for the settings lookups. clientApp() reads the first from the application profile
// and preferenceOn() the second from the user's configuration.
const QString kClientApp = QStringLiteral("CLIENT APP");
const QString kPreference = QStringLiteral("Preference");

// Status bar panels of the template: index, width, text.
const struct {
    // The position in this table is the panel number used by setPanel, labelOf and setPoweredBy.
    // Inserting an entry in the middle would shift the later numbers, so additions belong at the
    // end, as InitPopupSummaryIDs makes them. The last entry has index 9.
    int width;
    const char* text;
} kPanels[] = {{1, ""},         {149, "User"}, {160, "DDS - N/A"}, {160, "DepthDDS - N/A"},
               {160, "ORD - N/A"}, {160, "SIM - N/A"}, {160, ""}, {160, ""}, {160, ""},
               {50, ""}};

// Top-level menus in bar order: field name, caption, registry category (0 none).
const struct {
    // Other methods find a menu by this name through TopMenu, so renaming an entry breaks those
    // lookups. The category connects a menu with the registered functions that RefreshMainMenu
    // places in it, and 0 keeps a menu out of that.
    const char* name;
    const char* caption;
    int category;
} kTopMenus[] = {
    {"MenuFile", "File", 0},          {"MenuEdit", "Edit", 2},
    {"MenuDesktop", "Desktop", 0},    {"MenuView", "View", 0},
    {"MenuOrder", "Order", 5},        {"MenuTrade", "Trades", 6},
    {"MenuDealer", "Dealing", 8},     {"MenuMarket", "Market", 4},
    {"MenuAccount", "Account", 7},    {"MenuLME", "LME", 12},
    {"MenuAnalystics", "Analystics", 13}, {"menuPTA", "PTA", 14},
    {"MenuTools", "Tools", 9},        {"MenuReport", "&Report", 10},
    {"MenuWindow", "Windows", 0},     {"MenuHelp", "Help", 11},
};

// Looks at the first character only, so "Y", "yes" and "Yellow" all pass for "Yy". An empty text
// and a first character outside ASCII give false, which makes both count as "not set" for the
// callers.
bool startsWithAny(const QString& text, const char* letters) {
    return !text.isEmpty() && text.at(0).unicode() < 128 &&
           QByteArray(letters).contains(char(text.at(0).unicode()));
}

// The same numbering runs through the whole window: 1 is i-mode, 2 is AE mode and every other
// value is treated as the database mode, as the start-up log lines in FormCreate say.
QString modeTitle(int mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("iTessaline");
    case 2:
        return QStringLiteral("Tessaline AE");
    default:
        return QStringLiteral("ValdrinSys Tessaline");
    }
}

// The message-bar download: a worker thread that hands its text to the window.
class TMessageHttpLoadThread : public QThread {
public:
    // The thread frees itself once it has finished, so the caller makes it, starts it and forgets
    // it. The window is held through a QPointer because it may close while the download is still
    // running.
    TMessageHttpLoadThread(TFormMain* form, int codePage, const QString& address)
        : m_form(form), m_codePage(codePage), m_address(address) {
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }

protected:
    void run() override {
        // Runs in the worker thread. A failed download is logged and ends here without calling the
        // window, so the bar keeps the message it showed before.
        const zubHttpReply reply = zubHttpGet(m_address, 15000);
        if (!reply.ok()) {
            zubLogMsg(QStringLiteral("Cannot get message file for messageBar") +
                          (reply.error.isEmpty() ? QStringLiteral(" HTTP %1").arg(reply.status)
                                                 : reply.error),
                      zubLogError);
            return;
        }
        // The Chinese addresses are passed with 65001 and read as UTF-8. The English one is passed
        // with 0 and goes through the system's ANSI conversion.
        const QString text = m_codePage == 65001 ? QString::fromUtf8(reply.body)
                                                 : rt::ansiToString(reply.body);
        // Widgets may be touched in the main thread only, so the text travels there as a queued
        // call on the application object. The pointer is tested on arrival, when the window may
        // already be gone.
        QPointer<TFormMain> form = m_form;
        QMetaObject::invokeMethod(
            qApp, [form, text] {
                if (form)
                    form->updateMessage(text.trimmed());
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<TFormMain> m_form;
    int m_codePage;
    QString m_address;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation and start-up

TFormMain::TFormMain(QWidget* parent) : TKx2BaseMain(parent) {
    // The lock object and its callbacks are set up before FormCreate, which reads the lock
    // settings, and the preferences hook points at that same object.
    setObjectName(QStringLiteral("FormMain"));
    m_lock = std::make_unique<TKx2ScreenLock>();
    m_lock->ProcessMaskUI = [this](bool unmask) { ProcessMaskUI(unmask); };
    m_lock->ProcessLogout = [this] { return ProcessLogout(); };
    // Confirming the preferences re-reads the auto lock and restarts its idle check.
    TKx2UserPreferenceFrm::ApplyAutoLockSettings = [this] { m_lock->ProcessAutoLockNotifyEvent(); };
    FormCreate();
    DeskProbeInstall(this);
}

// The hooks outside the window that capture it are cleared before anything is torn down, so a late
// call cannot reach it. The reconcile notice is deleted by hand because it was made without a
// parent, and deleting a null pointer does nothing.
TFormMain::~TFormMain() {
    TKx2UserPreferenceFrm::ApplyAutoLockSettings = nullptr;
    TOrderReconcile::GetInstance().SetOnNotice({});
    delete m_reconcileNotice.data();
    FormDestroy();
}

// Empty while there is no session. Callers build window titles, file names and lookups from it.
QString TFormMain::userId() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

QString TFormMain::clientApp(const QString& key) const {
    return TKx2ApplicationProfile::GetInstance().getValue(kClientApp, key);
}

bool TFormMain::preferenceOn(const QString& key) const {
    return TUserConfigMgr::GetInstance().GetBooleanValue(kPreference, key);
}

// The folder is the process's working directory at the time of the call, not the place of the
// executable. It ends with a slash, so the callers append file names directly.
QString TFormMain::ProgramFolder() {
    return QDir::currentPath() + u'/';
}

// The steps build on each other: status bar and menus, session check, key maps, agreements,
// settings, links with their model set, and last the channel listeners. A step that fails an
// agreement leaves early with m_startUpOk false, and the links are then not opened.
void TFormMain::FormCreate() {
    // A new session's links are reported as they connect; none of the last one's counts.
    TLinkState::GetInstance().Clear();
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_mode = TKx2ApplicationProfile::GetInstance().Mode;
    m_newCategoryStyle = config.GetBooleanValue(kClientApp, QStringLiteral("NewCategoryStyle"));
    m_lockScreen = config.GetBooleanValue(kClientApp, QStringLiteral("LockScreen"));
    // The base class's hook is routed to the Window menu, so a view host announced through it gets
    // an entry there.
    OnFormChildCreated = [this](TFormChild* host) { HandleFormChildCreated(host); };

    if (preferenceOn(QStringLiteral("AutoCheckUpdate")))
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("CheckUpdate"),
                                                       QStringLiteral("IsManualUpdate=n"));
    // The player is owned by the window and lent out as the program's instance. FormDestroy
    // withdraws it again if it is still the one installed.
    m_sound = std::make_unique<TSoundAlert>();
    TSoundAlert::SetInstance(m_sound.get());
    buildStatusBar();
    buildMenus();

    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // Without a session ID the start-up stops here. The frame, status bar and menus exist by then,
    // but there are no links, no models and no listeners.
    m_startUpOk = session && !session->GetSessionID().isEmpty();
    if (!m_startUpOk)
        return;

    // The user's maps first, so the window's own actions pick their keys up.
    BindShortcutViews();
    LoadUserKeyboardMap();
    LoadUserJoystickMap();
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    // An action is registered under its tag as text and then given the key the user's map holds
    // for that tag. Loading the maps later would leave these actions without their keys.
    for (rt::TAction* action : ShortcutActionList()) {
        registry.AddShortCutAction(QString::number(action->Tag), action);
        registry.AssignActionShortCut(action);
    }

    // The risk disclosure and the data disclaimer must be agreed to before the desk opens.
    const bool notPopupRisk = preferenceOn(QStringLiteral("NotPopupAnnouncement"));
    // i-mode asks for the risk page even when no address is configured, while the other modes need
    // one. The user's "do not pop up" preference skips it in every mode.
    const bool riskPage = m_mode == 1 || !clientApp(QStringLiteral("RiskDisclosure_URL")).isEmpty();
    if (riskPage && !notPopupRisk && !showAnnouncement(true, TKx2AnnouncementFrm::RiskDisclosure)) {
        m_startUpOk = false;
        TAppContext::Terminate();
        return;
    }
    if (!clientApp(QStringLiteral("DataDisclaimer")).isEmpty()) {
        // In the vendor auto mode the disclaimer is shown when the session has at least one market
        // data source. Without that mode it is shown whenever it is configured, unless the
        // preference turns it off.
        bool show = true;
        if (TUserConfigMgr::GetInstance().GetBooleanValue(kClientApp,
                                                           QStringLiteral("MarketDataVendorAutoMode")))
            show = session->GetDataSourceCount() > 0;
        if (show && !preferenceOn(QStringLiteral("NotPopupDataDisclaimer")) &&
            !showAnnouncement(true, TKx2AnnouncementFrm::DataDisclaimer)) {
            m_startUpOk = false;
            TAppContext::Terminate();
            return;
        }
    }

    // This must precede the connect methods and setPoweredBy, which read m_settings, for example
    // the override operator that ConnectDB hands to the session.
    initializeMainFormSetting();
    TKx2ApplicationProfile::GetInstance().SupervisorMode =
        session->CheckEntitlement(QStringLiteral("SupervisorMode"));
    const bool supervisor = TKx2ApplicationProfile::GetInstance().SupervisorMode;
    setPanel(1,
             QStringLiteral("%1 - %2").arg(rt::moduleText(supervisor ? QStringLiteral("Supervisor")
                                                          : m_mode == 1 ? QStringLiteral("ACCT")
                                                                        : QStringLiteral("USER")),
                                           userId()),
             false);
    // Panel 5 keeps its initial text in database mode with the margin simulation entitlement and
    // is blanked otherwise. It has to happen before setPoweredBy, which writes the data source
    // line into the same panel in the other modes.
    if (m_mode != 0 || !session->CheckEntitlement(QStringLiteral("MarginSim")))
        setPanel(5, QString(), false);
    setPoweredBy();

    // Message bar.
    lbBarMsg->clear();
    // The English address decides whether there is a message bar at all. Without it the toolbar
    // around the panel is hidden too, as otherwise an empty strip would stay above the status bar.
    if (clientApp(QStringLiteral("MessageBarUrl_EN")).isEmpty()) {
        PanelBar->hide();
        if (auto* bar = findChild<QToolBar*>(QStringLiteral("MessageBar")))
            bar->hide();
    } else {
        startMessageBar();
        updateBarMessage();
    }
    m_lock->ReadSettings();
    LoadIcon();
    // The lists are lent to the configuration only when nobody has set one before. FormDestroy
    // compares the pointers and takes back just its own.
    if (!config.ExchangeList)
        config.ExchangeList = &m_exchangeList;
    if (!config.ExchangeRuleList)
        config.ExchangeRuleList = &m_exchangeRuleList;
    // "Send Order" of the option matrix reaches the order-entry program on the session bus.
    TMultiPriceOptionsFrame::orderSenderFactory() = [](const QString& name) {
        return TDBusOrderSender::create(name);
    };
    // Adapts the window's parser to the global hook, whose month and year are 16 bits wide. On
    // failure those two are left as the caller had them, while the strike, the weekly text and the
    // call flag have already been reset by the parser.
    GOnGetDerivativeSymbol = [](int, const QString& series, const QString& symbol,
                                bool& isCall, quint16& year, quint16& month, double& strike,
                                QString& weekly) {
        int m = 0;
        int y = 0;
        if (!OnGetDerivativeProductInfo(series, symbol, weekly, strike, m, y, isCall))
            return false;
        month = quint16(m);
        year = quint16(y);
        return true;
    };

    // A missing setting and one that is not a number both give 60. An explicit 0 is kept and makes
    // scheduleRefreshBOD refresh at once.
    const QString delay = clientApp(QStringLiteral("RefreshBODDelay")).trimmed();
    m_refreshBODDelay = delay.isEmpty() ? 60 : rt::StrToIntDef(delay, 60);

    // Tells FormShow whether it may start the layout timer. The AE branch below clears it, because
    // that mode has no accounts until the order server's member reply arrives.
    m_startLayout = true;
    const QString title = modeTitle(m_mode);
    QApplication::setApplicationDisplayName(userId() + u'-' + title);
    setWindowTitle(QStringLiteral("%1-%2").arg(userId(), title));
    // i-mode and database mode have links, models and the remaining parts in place when this
    // returns. AE mode opens its links only, and InitialModelOfAEMode does the rest when the reply
    // comes.
    switch (m_mode) {
    case 1:
        zubLogMsg(QStringLiteral("!!!Work in i-Mode!!!"), zubLogInfo);
        ConnectNetWork();
        InitialModeOfNetWorkMode();
        InitialOthers();
        break;
    case 2:
        zubLogMsg(QStringLiteral("!!!Work in AE-Mode!!!"), zubLogInfo);
        ConnectNetWork();
        m_startLayout = false;
        break;
    default:
        zubLogMsg(QStringLiteral("!!!Work in DB-Mode!!!"), zubLogInfo);
        ConnectDB();
        InitialModelofDBMode();
        InitialOthers();
        break;
    }
    ResetAppCaption();
    QueryIntraDayUpdate();
    QuerySummaryMessage();
    InitPopupSummaryIDs();
    // The caption is captured after ResetAppCaption had its chance to replace it.
    // HandleMainFormCaptionChanged adds its suffixes to this text, so it must stay free of them.
    m_baseCaption = windowTitle();
    HandleMainFormCaptionChanged();

    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    // The hub lives as long as the process and may have been made before the program's record
    // services and this user's settings: it listens to their selection, and the copy-price
    // style and the priced-market lists are the user's from here on.
    hub.BindSelection();
    hub.InitializeSetting();
    m_colorHandle = hub.ListenChannel(
        kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { updateColor(); }, this);
    m_fontHandle = hub.ListenChannel(
        kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) { updateFont(); }, this);
    m_broadcastHandle = hub.ListenChannel(
        kx2cid::SENDBROADCASTMSG,
        [this](TObjectRef event, TObjectRef) {
            if (auto* messages = event.as<QList<TBroadcastMsgObj*>>())
                HandleSendBroadcastMsg(*messages);
        },
        this);
    // The channels report changes only, so the present colours and fonts are applied once by hand.
    updateColor();
    updateFont();
}

bool TFormMain::showAnnouncement(bool stayOnTop, int kind) {
    // Agreed (or closed) is 1; a refusal ends the start-up.
    return ShowAnnouncement(this, true, kind, stayOnTop) == 1;
}

// Reads the client settings into m_settings in one pass. Switches accept anything that begins with
// Y or y, and absent ones are off, except where a line below chooses another default.
void TFormMain::initializeMainFormSetting() {
    const auto yes = [this](const char* key) {
        return startsWithAny(clientApp(QLatin1String(key)).trimmed(), "Yy");
    };
    const auto text = [this](const char* key) { return clientApp(QLatin1String(key)).trimmed(); };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const auto holds = [session](const char* code) {
        return session && session->CheckEntitlement(QLatin1String(code));
    };
    TMainFormSettings& s = m_settings;
    s.optionsPLPrice = yes("OptionsPLPrice");
    s.middlePLPrice = yes("MiddlePLPrice");
    const QString popUp = text("PopUpException");
    // Here every text other than an empty one and a single N in either case switches the option
    // on, so "Y", "1" and "No" all count as on. That differs from the other switches.
    s.popUpException = !(popUp.isEmpty() || popUp.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0);
    s.ordBookSoundAlert = text("OrdBookSoundAlert");
    s.ordBookSalesSoundAlert = text("OrdBookSalesSoundAlert");
    s.errOrdWarnSoundFile = text("ErrOrdWarnSoundFile");
    s.allocateOrdSoundFile = text("AllocateOrdSoundFile");
    s.combineOrdSoundFile = text("CombineOrdSoundFile");
    s.ordBookFlash = yes("OrdBookFlash");
    s.errOrdWarnFlash = yes("ErrOrdWarnFlash");
    s.allocateOrdFlash = yes("AllocateOrdFlash");
    s.combineOrdFlash = yes("CombineOrdFlash");
    s.manualTradeFlash = yes("ManualTradeFlash");
    s.loadAcctStatus = yes("LoadAcctStatus");
    s.symbolmapDLL = text("SymbolmapDLL");
    // The converter is made once. Reading the settings again does not replace an existing one.
    if (!s.symbolmapDLL.isEmpty() && !m_symbolMap)
        m_symbolMap = std::make_unique<TConvertSymbolMgr>(s.symbolmapDLL);
    // Empty and unreadable are told apart: no setting gives 5000, while a text that is not a
    // number gives 0.
    const QString interval = text("PLUpdateInterval");
    s.plUpdateInterval = interval.isEmpty() ? 5000 : rt::StrToIntDef(interval, 0);
    // The setting and the entitlement are both needed, so a client-wide switch does not grant the
    // function to a user without the right.
    s.pnlMon = yes("PNL_MON") && holds("PLMon");
    s.ikxOverrideOP = text("IKXOverrideOP");
    if (s.ikxOverrideOP.isEmpty())
        s.ikxOverrideOP = QStringLiteral("I");
    s.kxOverrideOP = text("KXOverrideOP");
    if (s.kxOverrideOP.isEmpty())
        s.kxOverrideOP = QStringLiteral("D");
    s.comFeeCalculate = yes("ComFeeCalculate");
    s.dataPoweredBy = text("DataPoweredBy");
    const QString width = text("DataPoweredByWidth");
    s.dataPoweredByWidth = width.isEmpty() ? 200 : rt::StrToIntDef(width, 200);
    // This one is on by default: an empty setting shows the index menu, and only a text beginning
    // with N hides it. makeIndexBar and RefreshMainMenu follow it.
    s.showIndexInfoMenu = !startsWithAny(text("ShowIndexInfoMenu"), "Nn");
    s.pnlVsCost = holds("PnLvsCost");
    s.aioEntry = holds("AIOEntry");
    // The stock right is asked first and wins for a user who holds both. With neither right the
    // symbol stays empty and makeIndexBar leaves the bar without one.
    s.indexSymbol = holds("SEHKTrade")   ? QStringLiteral("HSI")
                    : holds("HKFETrade") ? QStringLiteral("IDXHSI")
                                         : QString();
    setMinimumSize(0, 0);
}

// Composes the data source line, stores it and writes it to its panel. Users with neither the
// vendor entitlement nor a data source leave here with the panel unchanged. retranslateDesk calls
// it again, so the text is built from the settings each time and not from the panel.
void TFormMain::setPoweredBy() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool sources = session->GetDataSourceCount() > 0;
    if (!session->CheckEntitlement(QStringLiteral("VenderSourceMode")) && !sources)
        return;
    QString text = m_settings.dataPoweredBy;
    if (sources) {
        const int language = TUserConfigMgr::GetInstance().GetIntValue(kPreference,
                                                                       QStringLiteral("Language"));
        TResourceMan& texts = TResourceMan::GetInstance();
        const QString configured = texts.GetResourceString(QStringLiteral("Res_MktDataPowerBy"),
                                                           language);
        // A missing resource comes back as its own key, which must not be shown. In that case the
        // text from the settings stays.
        if (!configured.isEmpty() &&
            configured.compare(QLatin1String("Res_MktDataPowerBy"), Qt::CaseInsensitive) != 0)
            text = configured;
        // The session's source mode is the index, and the null at 0 is not read because of the
        // range test below. For mode 3, with "Data" as the basis, the result is the delay text, "
        // | ", "Data", " | " and the disclaimer.
        static const char* modes[] = {nullptr, "Res_MktDataStream", "Res_MktDataPerclick",
                                      "Res_MktDataDelay"};
        const int mode = session->GetMktDataSourceMode();
        if (mode >= 1 && mode <= 3) {
            const QString modeText = texts.GetResourceString(QLatin1String(modes[mode]), language);
            if (!modeText.isEmpty())
                text = modeText + QStringLiteral(" | ") + text;
        }
        text += QStringLiteral(" | ") +
                texts.GetResourceString(QStringLiteral("Res_MktDataDisclaimer"), language);
    }
    m_poweredBy = text;
    // The panel depends on the mode, and retranslateDesk repeats the same choice.
    // InitPopupSummaryIDs starts one panel further when this line is shown, so that a summary does
    // not overwrite it.
    const int panel = m_mode == 0 ? 9 : 5;
    setPanel(panel, text, false);
    setPanelWidth(panel, m_settings.dataPoweredByWidth);
}

// Splits a derivative symbol into its parts. All outputs are cleared first, so a caller that
// ignores the result still reads defined values.
bool TFormMain::OnGetDerivativeProductInfo(const QString& exchange, const QString& symbol,
                                           QString& suffix, double& strike, int& month,
                                           int& year, bool& isCall) {
    suffix.clear();
    strike = 0;
    month = 0;
    year = 0;
    isCall = false;
    int callPut = 0;
    GetOptionSymbolDetailInfo(exchange, symbol, callPut, nullptr, suffix, strike, month, year);
    // Success: a call or a put with its expiry.
    if ((callPut != 0 && callPut != 1) || month <= 0 || year <= 0)
        return false;
    // The parser reports 0 for a call and 1 for a put. Any other value was refused above.
    isCall = callPut == 0;
    return true;
}

void TFormMain::ResetAppCaption() {
    const QString caption = TKX2AppInfoSettings::GetInstance().GetAppCaption().trimmed();
    // Without a configured caption the title that FormCreate or updateLanguage set from the mode
    // stays.
    if (caption.isEmpty())
        return;
    QApplication::setApplicationDisplayName(userId() + u'-' + caption);
    setWindowTitle(userId() + u'-' + caption);
}

void TFormMain::showEvent(QShowEvent* event) {
    TKx2BaseMain::showEvent(event);
    // A window can be shown many times. FormShow creates m_layoutTimer, so the timer's existence
    // marks that the first show has been handled.
    if (!m_layoutTimer)
        FormShow();
}

void TFormMain::FormShow() {
    // The menus are filled and then disabled. They stay disabled until TimerLoadDefaultDesktop has
    // dealt with the layout, so no view can be opened into a desktop that is about to be restored.
    SetMenuCategoryStyle();
    SetLockScreenMenu();
    RefreshMainMenu();
    ToggleMainMenu(false);
    InitialLoadingPage();
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setSingleShot(true);
    m_formShownTimer = new QTimer(this);
    m_formShownTimer->setSingleShot(true);
    // updateLanguage starts this timer after it has rebuilt the views, which gives the "form
    // shown" notice half a second's distance from the reload.
    m_formShownTimer->setInterval(500);
    connect(m_formShownTimer, &QTimer::timeout, this, [this] { OnTimerHandlerFormShown(); });
    // Empty, unreadable, zero and negative values all end as 5000 milliseconds.
    int interval = rt::StrToIntDef(clientApp(QStringLiteral("LoadDesktopInterval")).trimmed(), 0);
    if (interval <= 0)
        interval = 5000;
    m_layoutTimer->setInterval(interval);
    connect(m_layoutTimer, &QTimer::timeout, this, [this] { TimerLoadDefaultDesktop(); });
    // In AE mode this is skipped while the member reply is still missing, and InitialModelOfAEMode
    // starts the timer instead. The timer must exist already, so it is made in every mode.
    if (m_startLayout)
        m_layoutTimer->start();
}

void TFormMain::OnTimerHandlerFormShown() {
    m_formShownTimer->stop();
    TKx2EventMgr::GetInstance()->DispatchOnFormShown(this);
}

void TFormMain::SetMenuCategoryStyle() {
    // The two styles show different menus: the new one renames the market menu and hides the
    // trades, the old one hides the two menus that belong to the new one. It is a change on top of
    // the static menu table, so it runs after buildMenus.
    if (m_newCategoryStyle) {
        if (QMenu* market = TopMenu(QStringLiteral("MenuMarket")))
            market->setTitle(QStringLiteral("Data"));
        if (QMenu* trade = TopMenu(QStringLiteral("MenuTrade")))
            trade->menuAction()->setVisible(false);
    } else {
        for (const char* name : {"MenuLME", "MenuAnalystics"})
            if (QMenu* menu = TopMenu(QString::fromLatin1(name)))
                menu->menuAction()->setVisible(false);
    }
}

void TFormMain::SetLockScreenMenu() {
    if (QAction* lock = menuBar()->findChild<QAction*>(QStringLiteral("MenuLockScreen")))
        lock->setVisible(m_lockScreen);
}

// Disabling the top-level entries blocks the pull-down menus and the plain items of the bar, such
// as the lock. The actions inside the menus keep their own state.
void TFormMain::ToggleMainMenu(bool enabled) {
    for (QAction* action : menuBar()->actions())
        action->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------
// Connections

namespace {

// A missing or unreadable section is logged and gives a default host, so one wrong section does
// not end the start-up with an exception.
TServerHost hostOf(const QString& section) {
    try {
        return TAppContext::getHostFromSection(section);
    } catch (const rt::Exception& e) {
        zubLogMsg(e.message(), zubLogError);
        return TServerHost();
    }
}

}  // namespace

// The name is put together as connectInstanceSockets registered it, instance ID, underscore and
// service. For instance ID "A" it asks for "A_ORDDDS". The result is null without a session or
// sender control.
TsubMgr* TFormMain::OrderDataManager() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    return session && sender ? sender->GetSubMgr(session->GetZubID() + QStringLiteral("_ORDDDS"))
                             : nullptr;
}

// Opens the links of the database mode. The instance sockets are connected and given their
// managers before the price manager is made, because price views look for the program's last
// manager. The vendor feeds come after it, as they register with that manager.
void TFormMain::ConnectDB() {
    TZubDM::AddDataMap(QStringLiteral("ZUBDATA"), QStringLiteral("ZUB_DATABASE"));
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TUserProfile::setInstance(std::make_unique<TUserProfile>(userId(), session->GetPassword()));
    session->OperatorText = m_settings.kxOverrideOP;
    TUserProfileList::SetInstance(std::make_unique<TUserProfileList>());

    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    // In this mode the state of the links comes through this one callback. The network modes give
    // their sockets handlers of their own instead.
    manager->OnSocketStateChange = [this](TSocketInstance* socket) { KXServerOnConnect(socket); };
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();

    // The main price server: connected by the model set once the risk attribute has had
    // its say on the host.
    manager->PRCDDS = mainDataSocket(config.GetPRCDDSSection(), QStringLiteral("PRCDDS"),
                                     m_priceClient);
    manager->ORDDEPDDS = mainDataSocket(config.GetDepthDDSSection(),
                                        QStringLiteral("ORDDEPDDS"), m_depthClient);
    m_managers.push_back(std::make_unique<TsubMgr>(m_depthClient.get()));
    m_depthMgr = m_managers.back().get();
    // Set before the link is opened, so that a short loss of the connection does not clear the
    // depth values already received.
    m_depthMgr->invalidateOnDisconnect = false;
    m_depthClient->Connect();

    // The side links, each by its entitlement; none of them is verified.
    const auto sideLink = [&](const QString& section, const QString& service) {
        // The client is first owned by this local and then handed to the socket. The raw pointer
        // is taken before the move, since the local is empty afterwards and Connect is still to be
        // called.
        std::unique_ptr<zubServiceClient> client;
        TSocketInstance* socket = mainDataSocket(section, service, client);
        socket->SetIsNeedVerify(false);
        zubServiceClient* raw = client.get();
        socket->AssignedSocket(std::move(client));
        raw->Connect();
        return socket;
    };
    if (session->CheckEntitlement(QStringLiteral("CCM.ITL")) ||
        session->CheckEntitlement(QStringLiteral("CCM.ICB")) ||
        session->CheckEntitlement(QStringLiteral("CCM.WTL")))
        manager->RISKMAN = sideLink(config.GetRiskManSection(), QStringLiteral("RISKMAN"));
    // The AFE application's link: a server of our own, listed as the QOE connection.
    if (session->CheckEntitlement(QStringLiteral("AFE"))) {
        auto* afe = new TAFEAdapter(this, QStringLiteral("AFE"));  // lives with the window
        if (afe->active) {
            m_ownedSockets.push_back(std::make_unique<TSocketInstance>(
                QString(), false, QStringLiteral("AFE"), afe->port, afe->host,
                QStringLiteral("QOE")));
            manager->QOE = m_ownedSockets.back().get();
            manager->QOE->SetSocketStatus(true);
        }
    }
    if (session->CheckEntitlement(QStringLiteral("TRANSHISTORY"))) {
        manager->BOAPI = sideLink(config.GetBOAPISection(), QStringLiteral("BOAPI"));
        // The transaction history takes the back office's lines.
        if (manager->BOAPI && manager->BOAPI->client())
            TransactionHistoryControl::Install(std::make_unique<TransactionHistoryControl>(manager->BOAPI->client()));
    }
    if (session->CheckEntitlement(QStringLiteral("FindClntByPos")) &&
        clientApp(QStringLiteral("PositionView")).compare(QLatin1String("Qux"), Qt::CaseInsensitive) == 0)
        manager->MARGINCALL = sideLink(config.GetMarginCallSection(), QStringLiteral("MARGINCALL"));
    if (session->CheckEntitlement(QStringLiteral("Vintrel")) &&
        config.GetSections(config.GetHISDSection()).Count() > 0) {
        manager->HISD = sideLink(config.GetHISDSection(), QStringLiteral("HISD"));
        // Every chart's history queries share the link through one reader.
        TChartHistoryClient::of(manager->HISD->client());
    }

    // Must come before the model set is built, because the account model subscribes through the
    // managers registered here.
    connectInstanceSockets();

    makePriceManager(m_priceClient.get());
    connectVendorFeeds();
}

// Connects the stock and futures feeds the user may have: both with the vendor entitlement,
// otherwise those for which the session names a source. The host and port asked for here only
// answer "is there one", and connectVendorFeed asks again for the values.
void TFormMain::connectVendorFeeds() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    QString host;
    int port = 0;
    const bool entitled = session->CheckEntitlement(QStringLiteral("VenderSourceMode"));
    const bool stock = entitled || session->GetMktDataDDS(QStringLiteral("SEHK"), host, port);
    const bool futures = entitled || session->GetMktDataDDS(QStringLiteral("HKFE"), host, port);
    if (!stock && !futures)
        return;
    // Installed before the feeds are opened, so that a refusal sent as the first line is already
    // seen.
    if (m_priceMgr)
        m_priceMgr->OnRawMessage = [this](QObject* sender, const QByteArray& line) {
            processPriceDDSMessage(sender, line);
        };
    if (stock)
        ConnectStockPriceDDS(false);
    if (futures)
        ConnectFuturePriceDDS(false);
}

void TFormMain::ConnectStockPriceDDS(bool fallback) {
    connectVendorFeed(true, fallback);
}

void TFormMain::ConnectFuturePriceDDS(bool fallback) {
    connectVendorFeed(false, fallback);
}

// Opens a vendor feed or moves an existing one. With fallback, or without the vendor right for
// that market, the broker's own section is used, but an address from the session still overrides
// either section.
void TFormMain::connectVendorFeed(bool stock, bool fallback) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // The feed's socket is kept in the user's server instance. Without an instance there is no
    // place for it, and nothing is opened.
    TServerInstance* instance = manager->GetServerInstanceByID(userId(), m_mode != 0);
    if (!instance)
        return;
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString market = stock ? QStringLiteral("SEHK") : QStringLiteral("HKFE");
    const QString service = stock ? QStringLiteral("STOCKPRCDDS") : QStringLiteral("FUTUREPRCDDS");
    bool verify = false;
    QString section;
    if (fallback ||
        !session->CheckEntitlement(stock ? QStringLiteral("VenderStock") : QStringLiteral("VenderFuture"))) {
        section = stock ? config.GetSTOCKDDSSection() : config.GetFUTUREDDSSection();
    } else {
        section = stock ? config.GetVSTOCKDDSSection() : config.GetVFUTUREDDSSection();
        verify = true;
    }
    QString host = QStringLiteral("0.0.0.0");
    int port = 0;
    // When the session supplies the address, it is presented for verification whichever section
    // was chosen above, and the exchange is registered with the price manager as a vendor
    // exchange.
    if (session->GetMktDataDDS(market, host, port)) {
        verify = true;
        if (TsubMgr* prices = TsubMgr::last()) {
            prices->AddVendorExchange(market);
            const TMarketDataSource* source = session->GetMktDataSource(market);
            // Sources of this type are read by request and counted against a quota. The refresh
            // address, the user and the token are what those requests need, and a changed quota
            // updates the window caption.
            if (source && source->type == 2) {
                prices->AddRefreshURL(market, source->url);
                prices->quotaUser = userId();
                prices->quotaSession = session->GetToken();
                prices->OnQuotaChange = [this](void*) { HandleMainFormCaptionChanged(); };
                prices->AddMktDataVendorExchange(market);
            }
        }
    } else {
        const TServerHost fromIni = hostOf(section);
        host = fromIni.host;
        port = fromIni.port;
    }
    TKeyStringList& lines = config.GetSections(section);
    const QString serverName = lines.Values(QStringLiteral("ServerName"));
    const bool noDelay = startsWithAny(lines.Values(QStringLiteral("nodelay")), "Yy");
    TSocketInstance* socket = instance->GetSocketInstance(service);
    // On a second call, for example the fallback after a refusal, the socket and its client are
    // reused under a new host. Views that hold subscriptions through this client keep the same
    // object.
    if (socket) {
        socket->ChangeHost(host, serverName, port);
    } else {
        instance->AddNewServer(service, host, false, noDelay, serverName, port);
        socket = instance->GetSocketInstance(service);
        socket->AssignedSocket(
            TKx2ConnectionManager::GetZubServiceClient(host, port, noDelay, false));
        socket->SetSocketName(service);
        // The network modes have no general state callback on the connection manager, so the feed
        // reports through PriceDDSOnConnect, which recognises it by its client.
        if (m_mode != 0) {
            zubServiceClient* client = socket->client();
            socket->OnStateChange = [this, client](TSocketInstance* s) {
                PriceDDSOnConnect(client, s->connected);
            };
        }
        socket->client()->Connect();
    }
    socket->SetIsNeedVerify(verify);
    (stock ? manager->STOCKPRCDDS : manager->FUTUREPRCDDS) = socket;
    if (TsubMgr* prices = TsubMgr::last()) {
        zubServiceClient* client = socket->client();
        // Registering replaces the client's connect handler, so the new handler is taken out below
        // and wrapped. The socket is served first, because it presents the session before the
        // price manager sends its requests.
        prices->AddDDSServer(stock ? QStringLiteral("SDDS") : QStringLiteral("FDDS"), client);
        // The price manager takes the feed's connect event for its subscriptions; the socket
        // needs it too, to present the session (the server holds every request until then)
        // and to show the link's state.
        auto priceManager = client->OnConnect;
        client->OnConnect = [socket, priceManager](QObject* sender, bool up) {
            socket->SocketOnConnect(sender, up);
            if (priceManager)
                priceManager(sender, up);
        };
    }
}

// Sees every raw line of the price manager, so the cheap tests come first. The sender is compared
// with the two vendor clients, and lines from other servers leave at once.
void TFormMain::processPriceDDSMessage(QObject* sender, const QByteArray& line) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    const bool fromStock = manager->STOCKPRCDDS && manager->STOCKPRCDDS->client() == sender;
    const bool fromFutures = manager->FUTUREPRCDDS && manager->FUTUREPRCDDS->client() == sender;
    if (!fromStock && !fromFutures)
        return;
    // Only the system's error line matters here; every other price line passes untouched
    // rather than cut into fields.
    const QByteArrayView head("error|system");
    // The head must end the line or be followed by a separator. "error|system|39=7" passes,
    // "error|systems" does not.
    if (!line.startsWith(head) || (line.size() > head.size() && line[head.size()] != '|'))
        return;
    TAttrObject reply;
    // The parser is fed an image line: the first five characters, "error", are replaced, so
    // "error|system|..." becomes "image|system|..." with the fields unchanged.
    reply.processCommand(QByteArrayLiteral("image") + line.mid(5));
    // A missing or unreadable code counts as 0 and therefore as a refusal. Only code 53 leaves the
    // feed where it is.
    const int code = rt::StrToIntDef(reply.getValue(39), 0);
    if (code == 53)
        return;
    // The vendor refused us: its server moves to the broker's own feed.
    zubLogMsg((fromStock ? QStringLiteral("Vender stock DDS:") : QStringLiteral("Vender Future DDS:")) +
                  QString::fromLatin1(line),
              zubLogInfo);
    // Closing the client from inside its own message callback would pull it away under the code
    // that is delivering the line, so the move waits for the event loop. The socket is looked up
    // again there instead of being carried along.
    QMetaObject::invokeMethod(
        this,
        [this, fromStock] {
            TKx2ConnectionManager* m = TKx2ConnectionManager::GetInstance();
            TSocketInstance* socket = fromStock ? m->STOCKPRCDDS : m->FUTUREPRCDDS;
            if (socket && socket->client())
                socket->client()->Close();
            connectVendorFeed(fromStock, true);
        },
        Qt::QueuedConnection);
}

// Makes a client and the socket record that describes it. The record is owned by the window and
// the client by the caller's pointer, so that pointer must outlive the socket's use of it or be
// moved into the socket.
TSocketInstance* TFormMain::mainDataSocket(const QString& section, const QString& service,
                                           std::unique_ptr<zubServiceClient>& client) {
    const TServerHost host = hostOf(section);
    client = TKx2ConnectionManager::GetZubServiceClient(host.host, host.port, host.noDelay, false);
    m_ownedSockets.push_back(std::make_unique<TSocketInstance>(
        QString(), host.noDelay, host.serverName, host.port, host.host, service));
    TSocketInstance* socket = m_ownedSockets.back().get();
    socket->AssignedSocket(client.get());
    socket->SetIsNeedVerify(true);
    return socket;
}

// Called with the main price client once the other managers exist. A link lost for a moment keeps
// its last values, and defaultDDSUpdate therefore clears them itself when the server changes.
void TFormMain::makePriceManager(zubServiceClient* client) {
    // The price manager is the program's last one: views and price frames subscribe
    // through it.
    m_managers.push_back(std::make_unique<TsubMgr>(client));
    m_priceMgr = m_managers.back().get();
    m_priceMgr->invalidateOnDisconnect = false;
    m_priceMgr->keyPrefix = QString::number(quintptr(winId()));
    installFramePriceSource();
    bindOrderDepthSource(m_depthMgr);
}

// Gives every socket of every server instance a client and connects it. Margin sockets are left
// without one for users who lack the simulation right.
void TFormMain::connectInstanceSockets() {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool marginSim = session->CheckEntitlement(QStringLiteral("MarginSim"));
    static const QStringList dataServices = {QStringLiteral("ORDDDS"), QStringLiteral("PRCDDS"),
                                             QStringLiteral("ORDDEPDDS"),
                                             QStringLiteral("ACCTDDS")};
    for (const QString& id : manager->InstanceIDs()) {
        TServerInstance* instance = manager->GetServerInstance(id);
        if (!instance)
            continue;
        for (int i = 0; i < instance->GetSocketCount(); ++i) {
            TSocketInstance* socket = instance->GetSocketAt(i);
            if (socket->serviceName == QLatin1String("MARGIN") && !marginSim)
                continue;
            std::unique_ptr<zubServiceClient> owned = TKx2ConnectionManager::GetZubServiceClient(
                socket->host, socket->port, socket->noDelay, false);
            zubServiceClient* client = owned.get();
            socket->AssignedSocket(std::move(owned));
            // A lost instance socket asks the user to restart: no silent reconnect.
            client->autoReconnect = false;
            // Data services also need a subscription manager. It is registered under a name such
            // as "A_ORDDDS", which is how OrderDataManager finds it, and this happens before the
            // connection is opened.
            if (dataServices.contains(socket->serviceName)) {
                socket->SetIsNeedVerify(true);
                // The on-demand order list closes the lists it stops following by name.
                m_managers.push_back(std::make_unique<TkxSubMgr>(client));
                m_managers.back()->invalidateOnDisconnect = false;
                TMsgSenderControl::GetInstance()->AddSubMgr(
                    id + u'_' + socket->serviceName, m_managers.back().get());
            }
            client->Connect();
        }
    }
}

// Opens the links of i-mode and AE mode. The order server comes first, and the price and depth
// links follow, connected at once in i-mode and after the member reply in AE mode.
void TFormMain::ConnectNetWork() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TUserProfile::setInstance(std::make_unique<TiUserProfile>(userId(), session->GetPassword()));
    session->OperatorText = m_settings.ikxOverrideOP;
    if (m_mode == 1)
        TKx2ApplicationProfile::GetInstance().SetAccountLoginType(
            rt::StrToIntDef(session->GetRoleType().trimmed(), 0));
    const QString timer = clientApp(QStringLiteral("sessionTimer")).trimmed();
    if (!timer.isEmpty())
        session->SetVerifyInterval(rt::StrToIntDef(timer, 0));

    // A missing, unreadable or negative count becomes 1, while 0 is kept and means no quick
    // retries. The quick interval is raised to at least 1000 milliseconds.
    int silentCount = rt::StrToIntDef(clientApp(QStringLiteral("SilentReconCount")).trimmed(), 1);
    if (silentCount < 0)
        silentCount = 1;
    int silentInterval =
        rt::StrToIntDef(clientApp(QStringLiteral("SilentReconInterval")).trimmed(), 1000);
    if (silentInterval < 1000)
        silentInterval = 1000;
    const QString normalText = clientApp(QStringLiteral("NormalReconInterval")).trimmed();
    // No setting gives 60000. A setting that is not a number gives 30000, and "10000" is raised to
    // 30000 as well, so a wrong entry cannot make the clients hammer the server.
    int normalInterval = 60000;
    if (!normalText.isEmpty()) {
        normalInterval = rt::StrToIntDef(normalText, 30000);
        if (normalInterval < 30000)
            normalInterval = 30000;
    }
    zubLogMsg(QStringLiteral("--Reconn Value:..SilentReconCount: %1, SilentReconInterval: %2 "
                             "NormalReconInterval:%3")
                  .arg(silentCount)
                  .arg(silentInterval)
                  .arg(normalInterval),
              zubLogInfo);
    ReconnectValues = {silentCount, silentInterval, normalInterval};

    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = manager->GetServerInstanceByID(userId(), true);
    // The instance is looked up by the user and made under the session's own ID when missing. The
    // mapping is stored so that the later lookups by user ID in this class find the same one.
    if (!instance) {
        instance = manager->AddServerInstance(session->GetZubID());
        manager->AddZubId(userId(), true, session->GetZubID());
    }
    if (!instance)
        return;

    // The handlers are set before the link is opened. A refused session or a status change during
    // the first connect then reaches the window.
    if (TSocketInstance* socket = instance->GetSocketInstance(QStringLiteral("ITS"))) {
        m_itsClient = TKx2ConnectionManager::GetZubServiceClient(socket->host, socket->port,
                                                                 socket->noDelay, true);
        socket->AssignedSocket(m_itsClient.get());
        m_its = new orderITS();
        const bool ae = m_mode == 2;
        m_its->attachClient(m_itsClient.get(), ae);
        m_itsClient->autoReconnect = true;
        m_itsClient->SetKeepAlive(true);
        m_its->OnSessionDisconnect = [this](const TResponceObject& response) {
            ProcessSessionDisconnect(response.Code);
        };
        m_its->OnSessionInvalid = [this](void*) { HandleITSVerifyFailed(); };
        m_its->OnStatus = [this](void*) { ITSOnConnect(m_its); };
        // AE mode builds its model set from this reply. It comes again after each reconnect, which
        // InitialModelOfAEMode allows for.
        if (ae)
            m_its->OnQueryMembers = [this](void*) { InitialModelOfAEMode(); };
        orderITS::SetInstance(m_its);
        manager->ITS = socket;
        m_itsClient->Connect();
    }
    // Builds a reconnecting client for one of the user's services, or returns null when the login
    // named no such service. The socket takes the client over, so the raw pointer returned stays
    // valid as long as the socket keeps it.
    const auto sessionClient = [&](const QString& service, bool connectNow,
                                   std::function<void(QObject*, bool)> onConnect)
        -> zubServiceClient* {
        TSocketInstance* socket = instance->GetSocketInstance(service);
        if (!socket)
            return nullptr;
        std::unique_ptr<zubServiceClient> client =
            TKx2ConnectionManager::GetZubServiceSession(socket->host, socket->port,
                                                        socket->noDelay);
        zubServiceClient* raw = client.get();
        socket->AssignedSocket(std::move(client));
        socket->SetIsNeedVerify(true);
        // The handler receives the client with the state, which lets one method serve several
        // servers and tell them apart by the pointer.
        socket->OnStateChange = [onConnect, raw](TSocketInstance* s) {
            onConnect(raw, s->connected);
        };
        raw->autoReconnect = true;
        raw->SetKeepAlive(true);
        raw->fastRetryLimit = silentCount;
        raw->fastRetryInterval = silentInterval;
        // The configured slow interval applies only when quick retries are used. With a count of 0
        // the client falls back to 60000 whatever was configured.
        raw->reconnectInterval = silentCount > 0 ? normalInterval : 60000;
        if (connectNow)
            raw->Connect();
        return raw;
    };
    zubServiceClient* price = sessionClient(
        QStringLiteral("PRCDDS"), m_mode == 1,
        [this](QObject* client, bool up) { PriceDDSOnConnect(client, up); });
    manager->PRCDDS = instance->GetSocketInstance(QStringLiteral("PRCDDS"));
    zubServiceClient* depth = sessionClient(
        QStringLiteral("ORDDEPDDS"), m_mode == 1,
        [this](QObject* client, bool up) { DepthDDSOnConnect(client, up); });
    manager->ORDDEPDDS = instance->GetSocketInstance(QStringLiteral("ORDDEPDDS"));
    // The depth manager is made before the price manager, so that the price manager is the last
    // one afterwards.
    if (depth) {
        m_managers.push_back(std::make_unique<TsubMgr>(depth));
        m_depthMgr = m_managers.back().get();
    }
    if (session->CheckEntitlement(QStringLiteral("Vintrel")) &&
        TUserConfigMgr::GetInstance().GetSections(TUserConfigMgr::GetInstance().GetHISDSection()).Count() > 0) {
        // The login names no history server: its own section does.
        if (!instance->GetSocketInstance(QStringLiteral("HISD"))) {
            const TServerHost h = hostOf(TUserConfigMgr::GetInstance().GetHISDSection());
            instance->AddNewServer(QStringLiteral("HISD"), h.host, false, h.noDelay, h.serverName,
                                   h.port);
        }
        // Connected separately and not through the helper's flag: the callback reads the manager's
        // HISD field, and verification has to be switched off, both before the first state change
        // can arrive.
        if (zubServiceClient* hisd = sessionClient(QStringLiteral("HISD"), false, [this](QObject*, bool) {
                KXServerOnConnect(TKx2ConnectionManager::GetInstance()->HISD);
            })) {
            manager->HISD = instance->GetSocketInstance(QStringLiteral("HISD"));
            manager->HISD->SetIsNeedVerify(false);
            TChartHistoryClient::of(hisd);
            hisd->Connect();
        }
    }
    // Without a price service there is no price manager, and views then find no price source from
    // this window. The vendor feeds are still tried, as they test for the manager themselves.
    if (price)
        makePriceManager(price);
    connectVendorFeeds();
    TUserProfileList::SetInstance(std::make_unique<TiUserProfileList>());
}

// Translates a service into the label shown to the user and its status bar panel. Panel 0 means
// the service has none. An unknown service, such as a secondary price server, keeps its own name
// and gets panel 0.
QString TFormMain::labelOf(TSocketInstance* socket, int& panel) const {
    static const QHash<QString, QPair<QString, int>> db = {
        {QStringLiteral("PRCDDS"), {QStringLiteral("PriceDDS"), 2}},
        {QStringLiteral("ORDDEPDDS"), {QStringLiteral("DepthDDS"), 3}},
        {QStringLiteral("ACCTDDS"), {QStringLiteral("AcctDDS"), 4}},
        {QStringLiteral("ITS"), {QStringLiteral("ITS"), 5}},
        {QStringLiteral("ORDDDS"), {QStringLiteral("OrdDDS"), 5}},
        {QStringLiteral("ORD"), {QStringLiteral("ORD"), 6}},
        {QStringLiteral("MARGIN"), {QStringLiteral("MarginM"), 7}},
        {QStringLiteral("RISKMAN"), {QStringLiteral("RISKMAN"), 8}},
        {QStringLiteral("STOCKPRCDDS"), {QStringLiteral("StockPriceDDS"), 0}},
        {QStringLiteral("FUTUREPRCDDS"), {QStringLiteral("FuturePriceDDS"), 0}},
        {QStringLiteral("BOAPI"), {QStringLiteral("BOAPI"), 0}},
        {QStringLiteral("MARGINCALL"), {QStringLiteral("MarginM"), 0}},
        {QStringLiteral("HISD"), {QStringLiteral("HISD"), 0}},
    };
    const auto entry = db.value(socket->serviceName, {socket->serviceName, 0});
    panel = entry.second;
    return entry.first;
}

// Spreads a link's state to everyone outside the status bar. State 0 means connected and 1 means
// down, and the service name stands in for a server without a name.
void TFormMain::notifyServerState(TSocketInstance* socket, bool connected) {
    // The views of live figures read the links' state where the status bar's comes from.
    TLinkState::GetInstance().SetLink(socket->serviceName, connected);
    TServerStateCallbackItem item;
    item.name = socket->serverName.isEmpty() ? socket->serviceName : socket->serverName;
    item.address = QStringLiteral("%1:%2").arg(socket->host).arg(socket->port);
    item.alias = socket->serviceName;
    item.state = connected ? 0 : 1;
    TKx2EventMgr::GetInstance()->DispatchServerStateUpdate(&item);
}

// The state callback of the database mode. Losses reported while the window is being destroyed are
// ignored, since they come from the teardown itself and would open message boxes.
void TFormMain::KXServerOnConnect(TSocketInstance* socket) {
    if (!socket || m_destroying)
        return;
    int panel = 0;
    const QString label = labelOf(socket, panel);
    const bool connected = socket->connected;
    // Server instances may carry a PRCDDS socket of their own. Comparing with the manager's main
    // socket keeps those from counting as connects of the main price link.
    if (socket->serviceName == QLatin1String("PRCDDS") && socket == TKx2ConnectionManager::GetInstance()->PRCDDS) {
        if (connected) {
            ++m_priceConnectCount;
            PriceDDSSubscriptionInit();
        }
    } else if (socket->serviceName == QLatin1String("ORDDDS")) {
        ++m_orderDataCount;
        if (connected) {
            DDSSubscriptionInit();
            // After a reconnect the order list asks for its updates again for the instance that
            // came back, and the request list renews its subscriptions.
            if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
                list->subscribeUpdate(socket->instanceId);
                list->SetEnabled(true);
            }
            if (m_requests)
                m_requests->Resubscribe();
        }
    }
    const QString status = connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected");
    ServerOnConnect(connected, socket, status, label, panel);
}

// Shows a link's new state and decides which questions the user gets. The message boxes run an
// event loop, so this method can be entered again while one is open, and the flags and the pending
// set below exist to keep boxes from piling up.
void TFormMain::ServerOnConnect(bool connected, TSocketInstance* socket, const QString& status,
                                const QString& label, int panel) {
    notifyServerState(socket, connected);
    // These side links are not needed for trading. Their state is announced and shown, but their
    // loss raises no box and does not block orders.
    static const QStringList quiet = {QStringLiteral("MarginM"), QStringLiteral("RISKMAN"),
                                      QStringLiteral("BOAPI"), QStringLiteral("HISD")};
    const bool vendor = label == QLatin1String("StockPriceDDS") ||
                        label == QLatin1String("FuturePriceDDS");
    // A supervisor may be connected to several instances of these services. The text then comes
    // from a count over the instances and not from this one socket.
    const bool supervisorRule =
        TKx2ApplicationProfile::GetInstance().SupervisorMode &&
        (label == QLatin1String("ORD") || label == QLatin1String("OrdDDS") ||
         label == QLatin1String("AcctDDS"));
    QString statusText = status;
    if (!quiet.contains(label)) {
        if (connected) {
            if (supervisorRule) {
                int state = -1;
                statusText =
                    TKx2ConnectionManager::GetInstance()->GetConnectedState(socket->serviceName, state);
                // UpdateStatusPanel and setPanel read this value later to tell a partly connected
                // group from a fully lost one.
                m_connectedStates[label] = state;
            } else if (TKx2ApplicationProfile::GetInstance().MaskAddress || !socket->client()) {
                statusText = QStringLiteral("Connected");
            } else {
                statusText = QString::fromLatin1(socket->client()->GetRemoteAddress());
            }
            // The colours follow the real state of all links and not just this one, and
            // resetIsNewConnectStatus then sees whether the last missing link has come back.
            modifyStatusBarColor();
            resetIsNewConnectStatus();
            if (!vendor && !m_allConnected) {
                if (m_readyMessage)
                    return;
                if (m_mode == 0) {
                    m_readyMessage = true;
                    KX2MessageDlg(rt::moduleText(QStringLiteral("Server is ready to connect. Please restart Tessaline")),
                                  rt::mtInformation, rt::mbOK, 0);
                    m_readyMessage = false;
                }
            }
        } else {
            modifyStatusBarColor();
            if (m_allConnected) {
                // The order-depth link alone does not count as a lost trading link. For the others
                // the action service is told to refuse commands until every checked link is up
                // again.
                if (label != QLatin1String("DepthDDS")) {
                    m_allConnected = false;
                    // Commands are refused while a trading link is down.
                    if (TOrderActionControl* service = TOrderActionControl::GetInstance()) {
                        service->Connected = false;
                        if (m_mode != 1 && service->OnSending)
                            service->OnSending(false);
                    }
                }
                // The price link is called "PriceDDS" in database mode and "DDS" in the network
                // modes. One key for both lets the pending set recognise them as the same link.
                const QString kind = label == QLatin1String("PriceDDS") ? QStringLiteral("DDS") : label;
                if (kind == QLatin1String("DDS") || kind == QLatin1String("ORD") ||
                    kind == QLatin1String("DepthDDS")) {
                    // A second loss of the same link while its box is still open returns here
                    // instead of opening another box. The entry is removed after the box has been
                    // answered.
                    if (m_pendingMessages.contains(kind))
                        return;
                    m_pendingMessages.insert(kind);
                }
                // i-mode users are not told to restart, vendor feeds have their own question
                // below, and a socket that is being moved on purpose is expected to drop.
                if (m_mode != 1 && !vendor && !IsChgPriceDDSSocketIns(socket)) {
                    KX2MessageDlg(
                        rt::moduleText(
                            QStringLiteral("%1 is disconnected! Please restart the application."))
                            .arg(label),
                        rt::mtError, rt::mbOK, 0);
                }
                processMsgBoxClickEven(kind);
                // The counters go back to 0, so the next connect counts as the first one and runs
                // the one-time subscriptions again.
                if (m_mode != 0 && label == QLatin1String("DDS")) {
                    m_priceConnectCount = 0;
                    m_orderDataCount = 0;
                }
            }
            statusText = QStringLiteral("Disconnected");
            if (supervisorRule) {
                int state = -1;
                statusText =
                    TKx2ConnectionManager::GetInstance()->GetConnectedState(socket->serviceName, state);
                m_connectedStates[label] = state;
            }
            // A vendor feed being moved to another server (the vendor switch holds it under
            // tag 13000) asks nothing: its loss is part of the move, in every mode.
            const bool activeVendor =
                !vendor ||
                !(TGlobalSelection::GetInstance().GetPointerValue(13000) == TObjectRef(socket));
            // A price socket the risk system is moving to another server asks nothing.
            if (startsWithAny(clientApp(QStringLiteral("PopupExit")), "Yy") && !m_exitQuestion &&
                activeVendor && !IsChgPriceDDSSocketIns(socket)) {
                // Reconnecting is switched off while the question is open, so the answer is not
                // overtaken by a link that has come back by itself.
                if (vendor && socket->client())
                    socket->client()->autoReconnect = false;
                m_exitQuestion = true;
                const int answer = KX2MessageDlg(
                    QStringLiteral("Server is ready to connect. Please restart Tessaline"),
                    rt::mtConfirmation, rt::mbYesNo, 0);
                m_exitQuestion = false;
                if (answer == rt::mrYes) {
                    // The close is queued because this code still runs inside the socket's state
                    // event, and closing here would start the logout in the middle of it.
                    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
                    return;
                }
            }
            if (vendor && activeVendor && socket->client()) {
                // The box waits for the user, and the client can be freed during that time, hence
                // the guarded pointer. Reconnecting is off meanwhile and resumes with the click. A
                // client that is connected already is left alone.
                QPointer<zubServiceClient> client = socket->client();
                client->autoReconnect = false;
                KX2MessageDlg(
                    rt::moduleText(QStringLiteral("%1 is Disconnected!Click [OK] to reconnect."))
                        .arg(label),
                    rt::mtInformation, rt::mbOK, 0);
                if (client) {
                    client->autoReconnect = true;
                    if (!client->GetIsConnected())
                        client->Connect();
                }
            }
        }
    }
    // The boxes above wait for the user while the link's later events are presented: a loss
    // answered after the link came back must not write "Disconnected" over its address.
    if (socket && socket->client() && socket->client()->GetIsConnected() != connected)
        return;
    // Vendor feeds and the side links arrive with panel 0 and write no text of their own.
    if (panel > 0)
        UpdateStatusPanel(panel, label, statusText);
}

// The state callback of the network modes. It sorts by client: first the vendor feeds, then the
// main price link, and whatever is left is looked for among the instance's secondary servers.
void TFormMain::PriceDDSOnConnect(QObject* client, bool connected) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TSocketInstance* socket = manager->PRCDDS;
    const auto matches = [client](TSocketInstance* s) {
        return s && (!client || s->client() == client);
    };
    for (auto [vendor, label] : {std::pair{manager->STOCKPRCDDS, "StockPriceDDS"},
                                 std::pair{manager->FUTUREPRCDDS, "FuturePriceDDS"}}) {
        // In modes with vendor feeds both the wrapped connect handler and this callback can report
        // one change. The state is set only when it differs, so it is not set twice.
        if (client && vendor && vendor->client() == client) {
            // The socket's own connect event has presented the session already.
            if (vendor->connected != connected)
                vendor->SetSocketStatus(connected);
            ServerOnConnect(connected, vendor,
                            connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"),
                            QLatin1String(label), 0);
            return;
        }
    }
    if (!matches(socket)) {
        // A secondary price server of the user's instance.
        if (TServerInstance* instance = manager->GetServerInstanceByID(userId(), m_mode != 0))
            for (int i = 0; i < instance->GetSocketCount(); ++i)
                if (instance->GetSocketAt(i)->client() == client) {
                    // A secondary server is marked and announced, but it has no panel and raises
                    // no question.
                    instance->GetSocketAt(i)->SetSocketStatus(connected);
                    notifyServerState(instance->GetSocketAt(i), connected);
                }
        return;
    }
    // In these modes the price link stands for the order data link as well, so both counters are
    // raised and both one-time subscriptions are offered. Each of them runs when its counter is
    // exactly 1.
    if (connected) {
        ++m_priceConnectCount;
        ++m_orderDataCount;
        DDSSubscriptionInit();
        PriceDDSSubscriptionInit();
        // The alert items are taken again on a new market-data link: they reopen, and the
        // hub's listeners hear their new images.
        if (TAlertControl* alerts = TAlertControl::GetInstance())
            alerts->SubscribeAll();
    }
    ServerOnConnect(connected, socket,
                    connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"),
                    QStringLiteral("DDS"), 2);
}

// The client argument is not needed, as there is one depth link. The label leads ServerOnConnect
// to its special case, in which the loss does not block orders.
void TFormMain::DepthDDSOnConnect(QObject*, bool connected) {
    TSocketInstance* socket = TKx2ConnectionManager::GetInstance()->ORDDEPDDS;
    if (socket && socket->client())
        ServerOnConnect(connected, socket,
                        connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"),
                        QStringLiteral("DepthDDS"), 3);
}

// Takes the order server's state from the orderITS object and not from the socket, whose flag is
// set from it. The connected flag of the action service returns through resetIsNewConnectStatus
// once every checked link is up.
void TFormMain::ITSOnConnect(orderITS* sender) {
    TSocketInstance* socket = TKx2ConnectionManager::GetInstance()->ITS;
    if (!sender || !socket)
        return;
    const bool up = sender->Connected;
    socket->connected = up;
    modifyStatusBarColor();
    QString status;
    if (up) {
        status = TKx2ApplicationProfile::GetInstance().MaskAddress || !socket->client()
                     ? QStringLiteral("Connected")
                     : QString::fromLatin1(socket->client()->GetRemoteAddress());
        if (!m_allConnected)
            resetIsNewConnectStatus();
    } else {
        status = QStringLiteral("Disconnected");
        m_allConnected = false;
        // Orders of an internet or AE client travel on this link: with it down they are
        // refused at once rather than handed to a socket that reaches no server.
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->Connected = false;
    }
    notifyServerState(socket, up);
    UpdateStatusPanel(4, QStringLiteral("ITS"), status);
}

// A plain "Disconnected" is an alarm. A text of the kind "1 of 2" is an alarm only while the
// stored state for its label is above 0. A label without a stored state counts as -1, which is no
// alarm.
void TFormMain::UpdateStatusPanel(int panel, const QString& label, const QString& status) {
    bool alarm = status == QLatin1String("Disconnected");
    if (!alarm && status.contains(QLatin1String("of")))
        alarm = m_connectedStates.value(label, -1) > 0;
    // The state is shown in the user's language; the panels' server names are kept.
    setPanel(panel, QStringLiteral("%1 - %2").arg(label, rt::moduleText(status)), alarm);
}

// Recolours the panels without changing their words: each panel is written again with its own text
// and a new alarm flag. A link that does not exist or has no client is not counted as down.
void TFormMain::modifyStatusBarColor() {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    const auto down = [](TSocketInstance* socket) {
        return socket && socket->client() && !socket->client()->GetIsConnected();
    };
    // One panel stands for three price links, so it stays in alarm until the main server and both
    // vendor feeds are up.
    setPanel(2, PanelText(2), down(manager->PRCDDS) || down(manager->STOCKPRCDDS) ||
                                  down(manager->FUTUREPRCDDS));
    setPanel(3, PanelText(3), down(manager->ORDDEPDDS));
    setPanel(m_mode == 0 ? 5 : 4, PanelText(m_mode == 0 ? 5 : 4), down(manager->ITS));
    // An order link that is down in any instance colours the shared panel.
    bool ordDown = false;
    for (const QString& id : manager->InstanceIDs())
        if (TServerInstance* instance = manager->GetServerInstance(id))
            ordDown |= down(instance->GetSocketInstance(QStringLiteral("ORD")));
    if (m_mode == 0)
        setPanel(6, PanelText(6), ordDown);
}

// True when the price, order and depth links and the order link of every instance are up. Links
// the user does not have count as up, since otherwise such a user could never send an order.
// Vendor feeds are not asked.
bool TFormMain::checkSocketsStatus() const {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    const auto up = [](TSocketInstance* socket) {
        return !socket || !socket->client() || socket->client()->GetIsConnected();
    };
    if (!up(manager->PRCDDS) || !up(manager->ITS) || !up(manager->ORDDEPDDS))
        return false;
    for (const QString& id : manager->InstanceIDs())
        if (TServerInstance* instance = manager->GetServerInstance(id))
            if (!up(instance->GetSocketInstance(QStringLiteral("ORD"))))
                return false;
    return true;
}

// Only raises the flag. The loss of a link lowers it in ServerOnConnect or ITSOnConnect, so a
// connect that still leaves another link down changes nothing here.
void TFormMain::resetIsNewConnectStatus() {
    if (checkSocketsStatus()) {
        m_allConnected = true;
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->Connected = true;
    }
}

// Ends the pending state that ServerOnConnect entered for a label, using the same joint name for
// the price link. Without this the next loss would be taken for one whose box is still open.
void TFormMain::processMsgBoxClickEven(const QString& label) {
    m_pendingMessages.remove(label == QLatin1String("PriceDDS") ? QStringLiteral("DDS") : label);
}

// ---------------------------------------------------------------------------------------
// One-time subscriptions of the first connects

void TFormMain::DDSSubscriptionInit() {
    // Exactly 1, not "at least": a reconnect raises the counter further, and the subscription made
    // at the first connect is not made a second time.
    if (m_orderDataCount != 1)
        return;
    subscrbeMarketList();
}

// Follows the list of exchanges, through the order server in the network modes and through the
// order data manager in database mode. Without either of them the list pointer stays null.
void TFormMain::subscrbeMarketList() {
    TsubListData* list = nullptr;
    if (m_mode != 0) {
        if (orderITS* its = orderITS::GetInstance())
            list = its->SubscribeList(QStringLiteral("EXCHANGEMKTDATA"));
    } else if (TsubMgr* manager = OrderDataManager()) {
        list = manager->listDataOf(QStringLiteral("EXCHANGEMKTDATA"), true);
    }
    m_marketList = list;
    if (!list)
        return;
    // Rows that are already there send no event any more, so they are handled by hand before
    // listening starts. A row seen both ways does no harm, because the handler skips codes it
    // knows.
    for (int i = 0; i < list->getDataCount(); ++i)
        HandleMarketListUpdate(list->rowAt(i));
    list->AddOnData(QByteArrayLiteral("HandleMarketListUpdate"), this,
                    [this](void* row) { HandleMarketListUpdate(static_cast<TsubItem*>(row)); });
}

// Adds a new exchange to the window's list and to the list lent to the configuration, then tells
// the listeners. Empty codes and repeated ones are dropped, so a row that merely changes causes no
// new announcement.
void TFormMain::HandleMarketListUpdate(TsubItem* item) {
    if (!item)
        return;
    const QString code = item->getValue(0);
    if (code.isEmpty() || m_marketCodes.contains(code))
        return;
    m_marketCodes << code;
    if (rt::TStringList* shared = TUserConfigMgr::GetInstance().ExchangeList)
        shared->Add(code);
    TKx2EventMgr::GetInstance()->DispatchExchangeListUpdate(&m_marketCodes);
}

// The one-time work of the first price connect: index bar, market categories, routing rules and
// spread tables. It needs the price manager, which therefore has to exist before the price link
// comes up.
void TFormMain::PriceDDSSubscriptionInit() {
    if (m_priceConnectCount != 1 || !m_priceMgr)
        return;
    if (m_indexBar)
        m_indexBar->setListSymbol(QStringLiteral("INDEX_SEHK"));
    subscrbeMarketCategory();
    // The routing rules of secondary price servers.
    const QString ruleName =
        m_mode == 1 && !TKx2BaseSessionModel::GetInstance()->CheckEntitlement(
                           QStringLiteral("MKTD_Streaming"))
            ? QStringLiteral("PRCDDSRULE_CONFLATED")
            : QStringLiteral("PRCDDSRULE");
    // A list with state 1 is complete and handled at once. Otherwise its completion is awaited, so
    // the rules are not read half loaded.
    if (TsubList* rules = m_priceMgr->listOf(ruleName, true)) {
        if (rules->state == 1)
            ProcessMultiDDSInfo(rules);
        else
            rules->AddOnComplete(QByteArrayLiteral("ProcessMultiDDSInfo"), this,
                                 [this, rules](void*) { ProcessMultiDDSInfo(rules); });
    }
    // The configured tables are extended by a fixed set for the mode. Tables already loaded are
    // not marked as pending, and the ones that are pending decide whether the loading of the
    // desktop warns about them.
    QStringList preload = clientApp(QStringLiteral("preloadlist")).split(u',', Qt::SkipEmptyParts);
    if (m_mode == 0)
        preload << QStringLiteral("SPREAD_SEHK_1") << QStringLiteral("SPREAD_SEHK_2")
                << QStringLiteral("SPREAD_SEHK_3");
    else
        for (const char* id : {"34", "16", "20", "48", "49", "50", "51", "27", "38"})
            preload << QStringLiteral("SPREAD_HKFE_") + QLatin1String(id);
    TSpreadCollection& spreads = TSpreadCollection::GetInstance();
    for (const QString& raw : preload) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !spreads.GetSpreadTable(id))
            m_pendingSpread << id;
    }
    // The callback is needed only while something is pending. It is cleared when nothing is, so
    // that a callback set earlier does not stay in place.
    if (m_pendingSpread.isEmpty())
        spreads.OnTableLoaded = nullptr;
    else
        spreads.OnTableLoaded = [this](TsubItem* item) {
            if (item)
                processSpreadUpdate(item->key);
        };
}

// Derives the exchange rules from the members that end in "_CAT": "ABC_CAT" becomes "ABC=ABC_CAT",
// and a bare "_CAT" is left out because it is not longer than the ending.
void TFormMain::subscrbeMarketCategory() {
    TsubList* list = m_priceMgr ? m_priceMgr->listOf(QStringLiteral("PRODCATRULE"), true) : nullptr;
    if (!list)
        return;
    const auto complete = [this, list] {
        QStringList rules;
        for (const QString& entry : list->toStringList())
            if (entry.size() > 4 && entry.endsWith(QLatin1String("_CAT")))
                rules << entry.left(entry.size() - 4) + u'=' + entry;
        // The member keeps the list alive for the event, which passes its address on. The shared
        // list is filled first, so that listeners who look there find the same rules.
        m_categoryRules = rules;
        if (rt::TStringList* shared = TUserConfigMgr::GetInstance().ExchangeRuleList)
            shared->SetText(rules.join(u'\n'));
        TKx2EventMgr::GetInstance()->DispatchExchangeRuleUpdate(&m_categoryRules);
    };
    if (list->state == 1)
        complete();
    else
        list->AddOnComplete(QByteArrayLiteral("HandleRuleListComplete"), this,
                            [complete](void*) { complete(); });
}

void TFormMain::processSpreadUpdate(const QString& tableId) {
    // The three SEHK tables are one set: the first of them to load settles all three.
    static const QStringList sehk = {QStringLiteral("SPREAD_SEHK_1"),
                                     QStringLiteral("SPREAD_SEHK_2"),
                                     QStringLiteral("SPREAD_SEHK_3")};
    if (sehk.contains(tableId)) {
        for (const QString& id : sehk)
            m_pendingSpread.removeAll(id);
    } else {
        m_pendingSpread.removeAll(tableId);
    }
    // HasInstance is asked first, so that clearing the callback does not create a collection just
    // for that.
    if (m_pendingSpread.isEmpty() && TSpreadCollection::HasInstance())
        TSpreadCollection::GetInstance().OnTableLoaded = nullptr;
}

// ---------------------------------------------------------------------------------------
// Price server routing

void TFormMain::getHostNPort(const QString& text, QString& name, int& port, QString& host) {
    name.clear();
    host.clear();
    port = 0;
    if (text.isEmpty())
        return;
    const int hash = int(text.indexOf(u'#'));
    if (hash >= 0)
        name = text.left(hash).trimmed();
    // Without a hash the index is -1, so mid starts at 0 and takes the whole text.
    const QString rest = text.mid(hash + 1);
    const int colon = int(rest.indexOf(u':'));
    if (colon < 0)
        return;
    host = rest.left(colon).trimmed();
    port = rt::StrToIntDef(rest.mid(colon + 1).trimmed(), 0);
}

// Servers named by other systems are accepted only when they are listed here: as "host:port" in
// the client setting or as the host and port of some section in zub.ini. Host names are compared
// without case, and the port has to match exactly.
bool TFormMain::IsAllowedPriceHost(const QString& host, int port) const {
    const QString wanted = QStringLiteral("%1:%2").arg(host.trimmed()).arg(port);
    for (const QString& entry : clientApp(QStringLiteral("AllowedPriceHosts")).split(u',', Qt::SkipEmptyParts))
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    // Every host and port of zub.ini's sections.
    rt::TMemIniFile ini(QDir::current().filePath(QStringLiteral("zub.ini")));
    for (const QString& section : ini.ReadSections()) {
        const QString sectionHost = ini.ReadString(section, QStringLiteral("host"), QString()).trimmed();
        const int sectionPort = rt::StrToIntDef(ini.ReadString(section, QStringLiteral("port"), QString()).trimmed(), 0);
        if (sectionPort == port && sectionHost.compare(host.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Every member of the rule list is itself an item that holds one rule. Items already loaded are
// applied at once, and the others when their data comes.
void TFormMain::ProcessMultiDDSInfo(TsubList* list) {
    if (!list || !m_priceMgr)
        return;
    for (const QString& member : list->toStringList()) {
        if (member.trimmed().isEmpty())
            continue;
        TsubItem* item = m_priceMgr->symbolOf(member.trimmed(), true);
        if (!item)
            continue;
        if (item->state == 1)
            ProcessPrcDDSRule(item);
        else
            item->AddOnData(QByteArrayLiteral("ProcessPrcDDSRule"), this,
                            [this](void* sender) { ProcessPrcDDSRule(static_cast<TsubItem*>(sender)); });
    }
}

// Applies one rule item: which products go to a secondary price server, and where those servers
// are. Both the product type and the rule attributes are required.
void TFormMain::ProcessPrcDDSRule(TsubItem* item) {
    if (!item)
        return;
    zubLogMsg(QStringLiteral("image|") + item->getAttrValueList(), zubLogInfo);
    const QString productType = item->getValue(22);
    const QString ruleAttrs = item->getValue(0);
    if (productType.isEmpty() || ruleAttrs.isEmpty())
        return;
    // The servers stand in fields from 200 upwards, and the first empty field ends the search. A
    // gap in the numbering therefore hides the entries behind it.
    for (int id = 200;; ++id) {
        const QString entry = item->getValue(id);
        if (entry.isEmpty())
            break;
        const int eq = int(entry.indexOf(u'=')), colon = int(entry.indexOf(u':'));
        // An entry reads name=host:port. "A=h:1" has the equals sign at 1 and the colon at 3 and
        // is just long enough. "A=:1" lacks the host, "=h:1" the name and "A=h:" the port, and all
        // three are skipped.
        if (eq <= 0 || colon < eq + 2 || colon == entry.size() - 1)
            continue;
        const QString name = entry.left(eq), host = entry.mid(eq + 1, colon - eq - 1);
        const QString port = entry.mid(colon + 1);
        m_priceMgr->AddDDSRule(productType, ruleAttrs);
        ProcessPrcDDSSocket(productType + u'_' + name, host, port);
    }
}

// Adds a secondary price server, or moves one of the same name to a new address. Addresses that
// are not configured are logged and ignored, whatever the rule says.
void TFormMain::ProcessPrcDDSSocket(const QString& name, const QString& host,
                                    const QString& portText) {
    const int port = rt::StrToIntDef(portText.trimmed(), 0);
    if (!IsAllowedPriceHost(host, port)) {
        zubLogMsg(QStringLiteral("ProcessPrcDDSSocket Error:%1:%2 is not a configured price host")
                      .arg(host)
                      .arg(port),
                  zubLogInfo);
        return;
    }
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = manager->GetServerInstanceByID(userId(), m_mode != 0);
    if (!instance || !m_priceMgr)
        return;
    TSocketInstance* socket = instance->GetSocketInstance(name);
    if (socket && socket->client()) {
        // The server is taken out of the price manager before its link is closed and registered
        // again under the new address before it connects, so the manager does not route requests
        // to the old link during the change.
        m_priceMgr->DeleteDDSServer(name);
        if (socket->client()->GetIsConnected())
            socket->client()->Close();
        socket->client()->autoReconnect = true;
        m_priceMgr->AddDDSServer(name, socket->client());
        socket->ChangeHost(host, name, port);
        socket->client()->Connect();
        return;
    }
    instance->AddNewServer(name, host, false, false, name, port);
    socket = instance->GetSocketInstance(name);
    if (!socket)
        return;
    std::unique_ptr<zubServiceClient> client =
        TKx2ConnectionManager::GetZubServiceClient(host, port, false, false);
    // The raw pointer is taken before the client is moved into the socket, because it is still
    // needed for the registration and the connect.
    zubServiceClient* raw = client.get();
    socket->AssignedSocket(std::move(client));
    socket->SetSocketName(name);
    raw->autoReconnect = true;
    m_priceMgr->AddDDSServer(name, raw);
    raw->Connect();
}

namespace {

// The user's "PriceDDS" record when it is the one the routing acts on.
bool isPriceDDSRecord(const TRiskManRecord* record, int mode, const QString& user) {
    // The receiver must match as well as the attribute: type 10 for i-mode and 13 for the other
    // modes, with the user's own ID. Records for other users are thereby ignored by both callers.
    return record && record->TargetSystem == QLatin1String("KX") &&
           record->Attribute == QLatin1String("PriceDDS") &&
           record->ReceiverType == (mode == 1 ? QLatin1String("10") : QLatin1String("13")) &&
           record->ReceiverID == user;
}

}  // namespace

// Looks up the user's own price server in the risk attributes. The result is true only when an
// entry with both a host and a positive port was found, and otherwise the outputs are empty and 0.
bool TFormMain::GetPriceDDSInfo(QString& host, int& port) const {
    host.clear();
    port = 0;
    TRiskManModel* risk = TRiskManModel::GetInstance();
    if (!risk)
        return false;
    const QString receiver = m_mode == 1 ? QStringLiteral("10") : QStringLiteral("13");
    const TRiskManRecord* record =
        risk->GetRiskmanRecord(QStringLiteral("KX"), receiver, QStringLiteral("PriceDDS"), userId());
    if (!isPriceDDSRecord(record, m_mode, userId()) || record->Value.trimmed().isEmpty())
        return false;
    const QStringList entries = record->Value.split(u',');
    for (int i = 0; i < entries.size(); ++i) {
        QString name, entryHost;
        int entryPort = 0;
        getHostNPort(entries[i], name, entryPort, entryHost);
        // The main entry is the first one when it has no name, or any entry named PriceDDS. For
        // "B#h2:6000,PriceDDS#h1:5000" the first is skipped and h1 with port 5000 is returned.
        const bool main = (i == 0 && name.isEmpty()) ||
                          name.compare(QLatin1String("PriceDDS"), Qt::CaseInsensitive) == 0;
        if (main && !entryHost.isEmpty() && entryPort > 0) {
            host = entryHost;
            port = entryPort;
            return true;
        }
    }
    return false;
}

// Moves a price link to another address. The old link is closed first, and the symbols are marked
// invalid here because the price manager keeps its values over a disconnect and would go on
// showing those of the former server.
void TFormMain::defaultDDSUpdate(TSocketInstance* socket, const QString& host, int port) {
    if (!socket || !socket->client())
        return;
    zubServiceClient* client = socket->client();
    if (client->GetIsConnected())
        client->Close();
    client->autoReconnect = true;
    if (TsubMgr* prices = TsubMgr::last())
        prices->invalidateSymbols(true);
    socket->ChangeHost(host, socket->serverName, port);
    client->Connect();
}

// The price manager forgets the server before the instance deletes its socket, since the manager
// holds the socket's client.
void TFormMain::RemovePrcDDSSocket(const QString& name) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = manager ? manager->GetServerInstanceByID(userId(), m_mode != 0)
                                        : nullptr;
    if (!instance || !instance->GetSocketInstance(name))
        return;
    if (TsubMgr* prices = TsubMgr::last())
        prices->DeleteDDSServer(name);
    instance->DeleteServer(name);
}

// True while UpdatePriceDDS is moving this very link. Closing the old connection reports a loss,
// and ServerOnConnect asks here in order not to bother the user with it.
bool TFormMain::IsChgPriceDDSSocketIns(const TSocketInstance* socket) const {
    return socket && m_repointingOn && m_repointing.contains(socket->serviceName);
}

// Reacts to a changed price server attribute. An inactive record sends the link back to the
// configured server, an active one moves it to the named server and brings the secondary servers
// into line with the rest of the value.
void TFormMain::UpdatePriceDDS(const TRiskManRecord* record) {
    if (!isPriceDDSRecord(record, m_mode, userId()))
        return;
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = manager ? manager->GetServerInstanceByID(userId(), m_mode != 0)
                                        : nullptr;
    TSocketInstance* socket = instance ? instance->GetSocketInstance(QStringLiteral("PRCDDS"))
                                       : nullptr;
    // In database mode the price socket belongs to the window and need not be part of the user's
    // instance, so the manager's field is the second place to look.
    if (!socket && m_mode == 0 && manager)
        socket = manager->PRCDDS;
    if (!socket)
        return;
    m_repointing.clear();
    // The configured price server: its own section, else the DDS section.
    const auto configured = [](QString& host, int& port) {
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        rt::TMemIniFile ini(QDir::current().filePath(QStringLiteral("zub.ini")));
        host = ini.ReadString(config.GetPRCDDSSection(), QStringLiteral("host"), QString()).trimmed();
        port = rt::StrToIntDef(
            ini.ReadString(config.GetPRCDDSSection(), QStringLiteral("port"), QString()).trimmed(), 0);
        if (host.isEmpty()) {
            host = ini.ReadString(config.GetDDSSection(), QStringLiteral("host"), QString()).trimmed();
            port = rt::StrToIntDef(
                ini.ReadString(config.GetDDSSection(), QStringLiteral("port"), QString()).trimmed(), 0);
        }
    };
    // The flag is raised around the move only, so a real loss after it is reported to the user as
    // usual.
    if (record->Status == rmRecStatusFalse) {
        QString host;
        int port = 0;
        configured(host, port);
        m_repointingOn = true;
        m_repointing << socket->serviceName;
        defaultDDSUpdate(socket, host, port);
        m_repointingOn = false;
        return;
    }
    if (record->Status != rmRecStatusTrue || record->Value.trimmed().isEmpty())
        return;
    m_repointingOn = true;
    m_repointing << socket->serviceName;
    // Example: "h1:5000,B#h2:6000" moves the main link to h1 and adds the secondary server "*_B"
    // on h2. When the first entry has a name, the main server is looked up by name or taken from
    // the configuration, and the walk over the secondaries starts at the first entry.
    const QStringList entries = record->Value.split(u',');
    QString name, host;
    int port = 0;
    getHostNPort(entries.first(), name, port, host);
    int first = 1;
    if (!name.isEmpty()) {
        if (!GetPriceDDSInfo(host, port))
            configured(host, port);
        first = 0;
    }
    // A server the risk system names is still one of the configured price hosts.
    if (IsAllowedPriceHost(host, port))
        defaultDDSUpdate(socket, host, port);
    else
        zubLogMsg(QStringLiteral("ProcessPrcDDSSocket Error:%1:%2 is not a configured price host")
                      .arg(host)
                      .arg(port),
                  zubLogInfo);
    // The secondary servers of the previous record are about to be moved or removed, so their
    // losses are expected as well.
    if (!m_secondaryPriceServers.isEmpty())
        m_repointing = m_secondaryPriceServers + QStringList{socket->serviceName};
    QStringList kept;
    if (first < entries.size()) {
        if (TsubMgr* prices = TsubMgr::last())
            prices->AddDDSRule(QStringLiteral("*"), QStringLiteral("20"));
        for (int i = first; i < entries.size(); ++i) {
            QString entryName, entryHost;
            int entryPort = 0;
            getHostNPort(entries[i], entryName, entryPort, entryHost);
            // Entries without a name, host or port are skipped, and so is the one for the main
            // server, which has been handled above.
            if (entryName.isEmpty() || entryHost.isEmpty() || entryPort <= 0 ||
                entryName.compare(QLatin1String("PriceDDS"), Qt::CaseInsensitive) == 0)
                continue;
            const QString server = QStringLiteral("*_") + entryName;
            ProcessPrcDDSSocket(server, entryHost, QString::number(entryPort));
            kept << server;
        }
    }
    for (const QString& earlier : std::as_const(m_secondaryPriceServers))
        if (!kept.contains(earlier))
            RemovePrcDDSSocket(earlier);
    // The list of this round is what the next record is compared with. Servers that were in the
    // earlier list but not in this one have just been removed.
    m_secondaryPriceServers = kept;
    m_repointingOn = false;
}

// ---------------------------------------------------------------------------------------
// BOD refresh, intraday refresh, summaries and session end

TsubMgr* TFormMain::controlItemManager() const {
    if (TsubMgr* orderData = OrderDataManager())
        return orderData;
    return m_mode == 0 ? m_priceMgr : nullptr;
}

// One place that knows where the refresh, summary and ticker items come from: the order server in
// the network modes and a subscription manager in database mode. It returns null when that source
// is missing, and the callers then go without the item.
TsubItem* TFormMain::subscribeControlItem(const QString& name) {
    if (m_mode != 0) {
        orderITS* its = orderITS::GetInstance();
        return its ? its->SubscribeSymbol(name) : nullptr;
    }
    TsubMgr* manager = controlItemManager();
    return manager ? manager->symbolOf(name, true) : nullptr;
}

// Subscribes the two refresh items. The items are remembered because FormDestroy has to remove the
// callbacks from them, under the same names that are used here.
void TFormMain::QueryIntraDayUpdate() {
    if (TsubItem* refresh = subscribeControlItem(QStringLiteral("refresh"))) {
        refresh->AddOnData(QByteArrayLiteral("HandleIntraDayRefresh"), this, [this](void* sender) {
            HandleIntraDayRefresh(static_cast<TsubItem*>(sender));
        });
        m_controlItems << refresh;
    }
    if (TsubItem* bod = subscribeControlItem(QStringLiteral("refreshBOD"))) {
        bod->AddOnData(QByteArrayLiteral("HandleRefreshBOD"), this, [this](void* sender) {
            HandleRefreshBOD(static_cast<TsubItem*>(sender));
        });
        m_controlItems << bod;
    }
}

// The set has no order of its own, so the names are sorted to give the same list at every call.
QStringList TFormMain::PendingRefreshExchanges() const {
    QStringList exchanges(m_refreshExchanges.begin(), m_refreshExchanges.end());
    exchanges.sort();
    return exchanges;
}

// Collects the exchanges of a begin-of-day notice and plans the refresh. Items that are not
// complete, carry an error or have no time stamp are logged and dropped.
void TFormMain::HandleRefreshBOD(TsubItem* item) {
    if (!item)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogInfo);
    if (item->state != 1 || item->errorCode != 0 || item->getValue(33).isEmpty())
        return;
    const QDateTime stamp =
        QDateTime::fromString(item->getValue(33).trimmed(), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (!stamp.isValid()) {
        zubLogMsg(QStringLiteral("Error found in HandleRefreshBOD: '%1' is not a valid date and time")
                      .arg(item->getValue(33)),
                  zubLogError);
        return;
    }
    // The last refresh starts as the window's creation: an item stamped at that second, or
    // before it, was taken by the start-up's own load.
    const QDateTime last = m_lastRefresh.isValid() ? m_lastRefresh : CreateTime;
    // The stamp has whole seconds, so the comparison is made on seconds. With a window created at
    // 09:00:00.400, a stamp of 09:00:00 is not newer than the last refresh and is skipped, while
    // 09:00:01 is taken.
    if (stamp < CreateTime.addMSecs(-CreateTime.time().msec()) ||
        stamp.toSecsSinceEpoch() <= last.toSecsSinceEpoch())
        return;
    const QStringList exchanges = item->getValue(20).split(u',', Qt::SkipEmptyParts);
    for (const QString& exchange : exchanges)
        m_refreshExchanges.insert(exchange.trimmed());
    // A refresh already waiting takes the new exchanges along; one running now is followed
    // by another pass for them.
    if (m_refreshRunning) {
        m_refreshAgain = true;
        return;
    }
    if (m_refreshPending)
        return;
    // Set until RefreshBOD has finished. Notices that arrive before the timer fires add their
    // exchanges to the set and start no second timer.
    m_refreshPending = true;
    scheduleRefreshBOD();
}

// Waits a random time before the reload, so that many desks told at the same moment do not all
// query at once. A delay of 0 or less refreshes immediately.
void TFormMain::scheduleRefreshBOD() {
    if (m_refreshBODDelay <= 0) {
        RefreshBOD();
        return;
    }
    if (!m_bodTimer) {
        m_bodTimer = new QTimer(this);
        m_bodTimer->setSingleShot(true);
        connect(m_bodTimer, &QTimer::timeout, this, [this] { RefreshBODTimer(); });
    }
    int seconds = 1;
    // The hook replaces the random draw when it is set and receives the configured delay.
    if (DrawRefreshDelay) {
        seconds = DrawRefreshDelay(m_refreshBODDelay);
    } else if (m_refreshBODDelay > 1) {
        // The draw gives 0 to 59 for a delay of 60, and a 0 is drawn again, so the result lies
        // between 1 and 59. A delay of 1 could yield nothing but 0, so it skips the loop and keeps
        // the 1.
        do
            seconds = int(QRandomGenerator::global()->bounded(m_refreshBODDelay));
        while (seconds == 0);
    }
    m_bodTimer->setInterval(seconds * 1000);
    m_bodTimer->start();
    zubLogMsg(QStringLiteral("Refresh BOD after %1 seconds").arg(seconds), zubLogInfo);
}

void TFormMain::RefreshBODTimer() {
    if (m_bodTimer)
        m_bodTimer->stop();
    RefreshBOD();
}

// Reloads accounts, margins, positions and orders in that order and logs each step. The exchanges
// are taken out of the set before the work begins, so names arriving meanwhile are kept for the
// next pass.
void TFormMain::RefreshBOD() {
    // Recorded at the start and not at the end: a notice stamped while the reload is running is
    // newer than this and leads to another pass.
    m_lastRefresh = rt::Clock::now();
    m_refreshRunning = true;
    const QStringList exchanges = PendingRefreshExchanges();
    m_refreshExchanges.clear();
    try {
        const auto step = [this](const QString& text) {
            zubLogMsg(text, zubLogInfo);
            RefreshLog << text;
        };
        step(QStringLiteral("refreshing account data..."));
        if (TAccountModel* accounts = TAccountModel::GetInstance())
            accounts->ReloadRefreshData();
        // Only a picker that exists already is refreshed. Existing() does not make one for the
        // purpose.
        if (TAccountListView* picker = TAccountListView::Existing())
            picker->RefreshData();
        step(QStringLiteral("refreshing account product margin data..."));
        if (TProductMaster::HasInstance())
            TProductMaster::GetInstance().RefreshData();
        step(QStringLiteral("refreshing position data..."));
        TForwardPositionModel::GetInstance().ClearAll();
        RefreshPortfolios();
        step(QStringLiteral("refreshing order data..."));
        if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
            list->RefreshData(exchanges);
        zubLogMsg(QStringLiteral("refreshBOD done..."), zubLogInfo);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("refreshBOD error ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
    // Reached after a failed step too, since the exception is caught above. The flags would
    // otherwise stay raised and swallow every later notice.
    m_refreshRunning = false;
    m_refreshPending = false;
    if (m_refreshAgain) {
        m_refreshAgain = false;
        m_refreshPending = true;
        scheduleRefreshBOD();
    }
}

void TFormMain::RefreshPortfolios() {
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        portfolios->Refresh();
}

// Handles changes during the day. The table field says what changed, and the branches run from
// single tables over a single account to a reload of everything.
void TFormMain::HandleIntraDayRefresh(TsubItem* item) {
    if (!item)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogInfo);
    if (item->state != 1 || item->errorCode != 0 || item->getValue(33).isEmpty())
        return;
    // This item carries a time without a date, so today's date is put in front. "09:30:00" is read
    // as 09:30 today and compared with the window's creation in whole seconds.
    const QDateTime stamp = QDateTime::fromString(
        rt::Clock::now().toString(QStringLiteral("yyyy-MM-dd ")) + item->getValue(33).trimmed(),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!stamp.isValid()) {
        zubLogMsg(QStringLiteral("Error found in HandleIntraDayRefresh: '%1' is not a valid time")
                      .arg(item->getValue(33)),
                  zubLogError);
        return;
    }
    if (stamp < CreateTime.addMSecs(-CreateTime.time().msec()))
        return;
    const QString table = item->getValue(25).trimmed();
    const auto is = [&table](const char* name) {
        return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    TAccountModel* accounts = TAccountModel::GetInstance();
    // Loan caps land in the installed master, else in the plain one made on first use.
    TProductMaster& master = TProductMaster::GetInstance();
    // Each of these tables has a narrow update and ends the method. The code lists below apply to
    // table texts made of numbers.
    if (is("CustomAccountInfo") || is("zub_AccountIdentifier") || is("AccountGroup") ||
        is("AccountMargin") || is("LoanCap") || is("marginclass")) {
        RefreshLog << QStringLiteral("intraday ") + table;
        if (is("CustomAccountInfo") && accounts)
            accounts->AccountInvestorIDUpdate(item);
        else if (is("zub_AccountIdentifier") && accounts)
            accounts->HandleBCANUpdate(item);
        else if (is("AccountGroup") || is("AccountMargin"))
            master.OnTableUpdate(item);
        else if (is("LoanCap")) {
            master.OnProductData(item);
            // A changed loan cap also affects the company's stock margins, which are reloaded only
            // for users who have that function.
            const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
            if (session && session->CheckEntitlement(QStringLiteral("CompStockMargin")))
                TKx2CompanyStockMarginModel::GetInstance().Reload();
        }
        else if (is("marginclass") && accounts)
            accounts->ReloadRefreshMarginClassData(item->getValue(10));
        return;
    }
    const QStringList codes = table.split(u',', Qt::SkipEmptyParts);
    // The table is exactly "6" and an account is named, so that account alone is refreshed. A list
    // such as "6,8" does not match here and continues below.
    if (!item->getValue(10).isEmpty() && table == QLatin1String("6")) {
        RefreshLog << QStringLiteral("intraday account ") + item->getValue(10);
        if (accounts)
            accounts->HandleRefreshIntradayAccount(item->getValue(10), item->getValue(13),
                                                   item->getValue(33));
        return;
    }
    if (codes.contains(QStringLiteral("6")) || codes.contains(QStringLiteral("8"))) {
        // Without the popup the stored preference decides. With it the user decides, and the
        // answer is stored as that preference, so it remains in force when the popup is switched
        // off later.
        bool reload = preferenceOn(QStringLiteral("BODUpdate"));
        if (preferenceOn(QStringLiteral("BODUpdatePopup"))) {
            TKX2WarningBox box(this);
            box.SetMessage(QStringLiteral("Your data has been updated, would you like to reload "
                                          "them? And this may take a few seconds.\r\nIf you "
                                          "choose \"NO\", you have to relogin to refresh them!"));
            box.SetTitle(QStringLiteral("BOD Data Sync Warning"));
            box.PreferenceKey = QStringLiteral("BODUpdatePopup");
            box.resize(600, box.height());
            box.FooterPanel->setFixedHeight(40);
            box.cbNoPopup->setVisible(
                startsWithAny(clientApp(QStringLiteral("EnableNoPopUpWarn")), "Yy"));
            reload = box.exec() == rt::mrYes;
            TUserConfigMgr::GetInstance().StoreIniValue(kPreference, QStringLiteral("BODUpdate"),
                                                        reload);
        }
        if (reload) {
            RefreshLog << QStringLiteral("intraday reload ") + table;
            // Accounts first, as the product and position data below are read for them. With code
            // 8 alone the reload ends after the accounts.
            if (accounts)
                accounts->ReloadRefreshData();
            if (TAccountListView* picker = TAccountListView::Existing())
                picker->RefreshData();
            // Code 8 alone changed account data only.
            if (codes.contains(QStringLiteral("6"))) {
                master.RefreshData();
                TForwardPositionModel::GetInstance().ClearAll();
                RefreshPortfolios();
            }
        }
    }
}

// Subscribes a status item per summary named in either of the two settings. An ID that stands in
// both, in whatever case, is subscribed once.
void TFormMain::QuerySummaryMessage() {
    const QStringList ids =
        (clientApp(QStringLiteral("SummaryIDList")) + u',' +
         clientApp(QStringLiteral("StatusbarSummaryIDList")))
            .split(u',', Qt::SkipEmptyParts);
    QStringList seen;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (id.isEmpty() || seen.contains(id, Qt::CaseInsensitive))
            continue;
        seen << id;
        if (TsubItem* item = subscribeControlItem(QStringLiteral("SUMMARY_") + id)) {
            item->AddOnData(QByteArrayLiteral("HandleSummaryUpdate"), this, [this](void* sender) {
                HandleSummaryUpdate(static_cast<TsubItem*>(sender));
            });
            m_controlItems << item;
            // An item that is already loaded will not announce its present value again, so it is
            // handled at once.
            if (item->state == 1)
                HandleSummaryUpdate(item);
        }
    }
}

void TFormMain::HandleSummaryUpdate(TsubItem* item) {
    if (!item)
        return;
    // The summary manager learns the status first, so the monitor reads the new countdown.
    TKx2SummaryManager::GetInstance().UpdateSummary(item);
    TKx2EventMgr::GetInstance()->DispatchHeartbeatUpdate(item);
}

// Shows a summary's status on its panel. The ID is the part after the first underscore in upper
// case, "SUMMARY_abc" giving "ABC", which is how InitPopupSummaryIDs wrote the keys of the panel
// map.
void TFormMain::ReceiveHeartBeatUpdate(TObjectRef event) {
    TsubItem* item = event.as<TsubItem>();
    if (m_heartbeatPanels.isEmpty() || !item)
        return;
    const QString name = item->key;
    const int underscore = int(name.indexOf(u'_'));
    if (underscore < 0)
        return;
    const QString id = name.mid(underscore + 1).toUpper();
    const int panel = m_heartbeatPanels.value(id, -1);
    // The summary manager's state, as the heartbeat monitor shows it: a summary that fell
    // silent reads "Timeout" here too, not its last status.
    QString status = TKx2SummaryManager::GetInstance().StateOf(id);
    if (status.isEmpty())
        status = item->getValue(5);
    if (panel < 0 || panel >= PanelCount() || status.isEmpty())
        return;
    const bool alarm = TKx2SummaryManager::IsAlarmState(status);
    // A state the language modules know ("Connected") reads in the user's language.
    setPanel(panel, QStringLiteral("%1 - %2").arg(id, rt::moduleText(status)), alarm);
}

// The ticker item carries no text for the bar. Its change is merely the signal to download the
// message again.
void TFormMain::queryBarMessage() {
    const QString name = clientApp(QStringLiteral("BrokerID")) + QStringLiteral("_Ticker");
    m_tickerItem = subscribeControlItem(name);
    if (m_tickerItem)
        m_tickerItem->AddOnData(QByteArrayLiteral("handelDDSMessage"), this,
                                [this](void*) { updateBarMessage(); });
}

// Ends the program after the order server has ended the session. The code selects the explanation,
// and codes other than the three listed are reported as a lost server.
void TFormMain::ProcessSessionDisconnect(int code) {
    QString message;
    switch (code) {
    case 50:
        message = QStringLiteral("Someone else is using your account!");
        break;
    case 51:
        message = QStringLiteral("Your session has expired!");
        break;
    case 52:
        message = QStringLiteral("Your session has been terminated!");
        break;
    default:
        message = QStringLiteral("SSM server is disconnected!");
        break;
    }
    // First of all the links are silenced. The box below runs an event loop, and further status
    // events or reconnects during it would open more boxes or revive an ended session.
    HandleITSDDSDisconnect();
    if (!m_destroying)
        KX2MessageDlg(message, rt::mtConfirmation, rt::mbOK, 0);
    TAppContext::Terminate();
    // Queued, so that the current event is finished before the application's loop ends.
    QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
}

void TFormMain::HandleITSVerifyFailed() {
    HandleITSDDSDisconnect();
    KX2MessageDlg(rt::moduleText(QStringLiteral("Your session is invalid!")), rt::mtConfirmation, rt::mbOK, 0);
    TAppContext::Terminate();
    QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
}

// Takes the handlers off the order, price and depth links and stops their keep-alive and
// reconnects. The objects stay alive, and FormDestroy frees or releases them later.
void TFormMain::HandleITSDDSDisconnect() {
    if (m_its) {
        m_its->OnStatus = nullptr;
        m_its->OnSessionDisconnect = nullptr;
        m_its->OnSessionInvalid = nullptr;
        if (zubServiceClient* client = m_its->serviceClient()) {
            client->SetKeepAlive(false);
            client->autoReconnect = false;
        }
    }
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    for (TSocketInstance* socket : {manager->PRCDDS, manager->ORDDEPDDS}) {
        if (!socket || !socket->client())
            continue;
        socket->client()->SetKeepAlive(false);
        socket->client()->autoReconnect = false;
        socket->client()->OnMessage = nullptr;
        socket->client()->OnConnect = nullptr;
    }
}

void TFormMain::HandleLoadConsentResult(const TAttrObject* reply) {
    // Only a clear "not yet agreed" (5 = 0) asks for the consent.
    if (!reply || m_closing || m_destroying)
        return;
    bool number = false;
    // The conversion's flag is needed because an empty or unreadable field also converts to 0 and
    // would then look like "not yet agreed".
    const int agreed = reply->getValue(5).trimmed().toInt(&number);
    if (number && agreed == 0)
        showAnnouncement(true, TKx2AnnouncementFrm::ConsentForm);
}

// A negative number of days means that there is no expiry to warn about, and it is also used when
// no session exists. With 0 the text says "today".
void TFormMain::ShowPwdExpireWarning() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const int days = session ? session->GetDaysToExpiry() : -1;
    if (days < 0)
        return;
    const QString text = days == 0 ? QStringLiteral("Your password will be expired today")
                                   : QStringLiteral("Your password will be expired %1 day(s) later").arg(days);
    // A notice, not a question: the order box without its password, Cancel and memo, on top
    // of the desk without taking the focus from it.
    auto* box = new TZUBDlgbox(this);
    // The box is not modal and outlives this method, so it frees itself when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowTitle(QStringLiteral("Password Expire Warning"));
    box->Label1->hide();
    box->TPwd_Edit->hide();
    box->BUT_Cancel->hide();
    box->DisplayMemo->hide();
    box->SetPopupKey(QString());
    box->SetPopupMode(true);
    box->SetBigCaption(text);
    QFont font = box->lbInvisible->font();
    font.setPointSize(10);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    box->lbInvisible->setFont(font);
    box->setModal(false);
    // The width follows the text but is at least 300. The position is worked out after the resize,
    // because centring uses the final size.
    box->resize(qMax(300, box->sizeHint().width()), 100);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - box->rect().center());
    box->But_OK->setFocus();
    m_pwdExpireBox = box;
    box->show();
}

TPopupMsgForm* TFormMain::ReconcileNotice() const {
    return m_reconcileNotice.data();
}

// Shows lines from the order reconciliation, or adds them to a notice that is already open. They
// are first appended to a waiting list, so nothing is lost when they cannot be shown now.
void TFormMain::ShowReconcileNotice(const QStringList& lines) {
    m_reconcileWaiting << lines;
    if (m_reconcileWaiting.isEmpty() || m_closing || m_destroying)
        return;
    // Nothing of an account shows over the lock: the lines wait for the unlock.
    if (m_lock && m_lock->Locked()) {
        // One retry is in flight at a time. It calls this method with no new lines a second later,
        // which shows the waiting ones or waits again while the desk is still locked.
        if (!m_reconcileRetry) {
            m_reconcileRetry = true;
            QTimer::singleShot(1000, this, [this] {
                m_reconcileRetry = false;
                ShowReconcileNotice({});
            });
        }
        return;
    }
    // The list is emptied in the same step, so lines that arrive while the window is being shown
    // start a new batch and are not shown twice.
    const QString text = std::exchange(m_reconcileWaiting, {}).join(QStringLiteral("\r\n"));
    if (m_reconcileNotice) {
        m_reconcileNotice->AddMessage(text);
        m_reconcileNotice->show();
        return;
    }
    // A window of its own, on top of the desk without taking the focus from the ticket the
    // trader is typing into; it stays until closed and collects what comes later.
    auto* notice = new TPopupMsgForm(
        nullptr, rt::moduleText(QStringLiteral("The order server sent records that do not "
                                               "agree with the order book:")) +
                     QStringLiteral("\r\n") + text);
    notice->setObjectName(QStringLiteral("ReconcileNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowTitle(rt::moduleText(QStringLiteral("Order Book Notice")));
    notice->resize(560, 140);
    const QRect desk = frameGeometry();
    notice->move(desk.right() - notice->width() - 16, desk.bottom() - notice->height() - 48);
    // Kept as a guarded pointer: when the user closes the notice it is deleted and the pointer
    // becomes null, and the next lines open a new one.
    m_reconcileNotice = notice;
    notice->show();
}

// ---------------------------------------------------------------------------------------
// Model sets

void TFormMain::InitialModelofDBMode() {
    m_modelSet = std::make_unique<TKx2ModelSet>(TKx2ModelSet::DBMode);
    bindDBModels();
    BindOrderActionService(*m_modelSet);
    BindAlertRows(*m_modelSet);
    BindPriceAlertRow(*m_modelSet);
    // The price server connects once the risk attributes have had their say on its host.
    m_modelSet->Build();
    // Orders of accounts of other users are told apart by the account's user.
    TZUBOrderList::AccountUserOf = [](const QString& id) {
        TAccountModel* model = TAccountModel::GetInstance();
        TAccount* account = model ? model->GetAccountInfo(id) : nullptr;
        return account ? account->UserID : QString();
    };
    makeRequestServices();
    zubLogMsg(QStringLiteral("Model set made: %1; still to come: %2")
                  .arg(m_modelSet->Made().join(u','), m_modelSet->Pending().join(u',')),
              zubLogInfo);
}

// Makes the order request list and the instant approval control, each only when it is configured
// or entitled. Both follow the order list, so this runs after the model set has been built.
void TFormMain::makeRequestServices() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (clientApp(QStringLiteral("ReceiveOrdReq")).trimmed().startsWith(u'Y', Qt::CaseInsensitive)) {
        m_requests = std::make_unique<TZUBReqOrderList>();
        // The callbacks below capture this raw pointer. The window owns the list, and FormDestroy
        // drops the order list subscription before it frees the object.
        TZUBReqOrderList* list = m_requests.get();
        list->LocalStoreSelector = 0;
        list->PlaySound = [](const QString& file) {
            if (TSoundAlert* player = TSoundAlert::GetInstance())
                player->PlayAlert(file);
        };
        // Answers go out through the order action service, with the answer's code.
        list->UpdateRequest = [](TzubOrder* order, int code) {
            if (TOrderActionControl* service = TOrderActionControl::GetInstance())
                service->UpdateRequest(order, code);
        };
        // A request the alerter reports as refused sounds and shows as a new one would.
        if (TAlerter* alerter = AlerterInstance())
            alerter->OnRequestError = [list](TzubOrder* order, int) { list->OnRequestAlert(order); };
        // The users whose orders may be seen are set before traders and requests are loaded.
        if (TUserProfile* profile = TUserProfile::GetInstance())
            list->SetMemberUsers(userId(), profile->GetAccessableUser().Keys());
        list->LoadTraders();
        // Installed before the group lookup and the loading, since both reach the list through the
        // instance.
        TZUBReqOrderBaseList::SetInstance(list);
        // A trader group's members may take over its orders.
        TZUBOrderList::TradersOfGroup = [](const QString& group) {
            TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance();
            // Without a request list a group has no members, so nobody can take over its orders.
            return requests ? requests->GetGroupMembers(group) : QString();
        };
        list->LoadRequests();
        list->SubscribeRequests();
        if (TZUBOrderList* orders = TZUBOrderList::getInstance())
            m_requestOrderHandle = orders->Listen(
                [list](TObjectRef event, TObjectRef) {
                    if (TzubOrder* order = event.as<TzubOrder>())
                        list->OnOrderEvent(order);
                },
                list);
        zubLogMsg(QStringLiteral("Requests: %1 requests, %2 traders")
                      .arg(list->GetCount())
                      .arg(list->Traders.Count()),
                  zubLogInfo);
    }
    if (session && session->CheckEntitlement(QStringLiteral("ORDApprIn"))) {
        m_instanceApproval = std::make_unique<TInstanceApprovalControl>();
        TInstanceApprovalControl* control = m_instanceApproval.get();
        // The marked order, once the order list shows it, is approved by the order action
        // service with its rights checks; the alerter's "Approve it" marks it.
        control->OnAction = [](void* sender, TzubOrder* order, int action) {
            // The control hands the order over only after it has appeared in the order list. The
            // service then does the approval, if one is installed.
            if (TOrderActionControl* service = TOrderActionControl::GetInstance())
                service->ExecuteOrderAction(sender, order, action);
        };
        if (TAlerter* alerter = AlerterInstance())
            alerter->OnInstanceApproval = [control](TAlerter*, TzubOrder* order) {
                control->MarkOrder(order);
            };
        if (TZUBOrderList* orders = TZUBOrderList::getInstance())
            m_approvalOrderHandle = orders->Listen(
                [control](TObjectRef event, TObjectRef) {
                    if (TzubOrder* order = event.as<TzubOrder>())
                        control->OnOrderEvent(control, order);
                },
                control);
        zubLogMsg(QStringLiteral("Instant approval: following the order list"), zubLogInfo);
    }
}

// Binds the database versions of the rows. The lambdas run inside Build and not here, so what they
// read from the window is its state at that time.
void TFormMain::bindDBModels() {
    m_modelSet->Bind(TKx2ModelSet::AccountModel, [this] {
        auto* model = new TDBAccountModel(QStringLiteral("ZUBDATA"));  // lives to the end
        model->setCurrentUserID(userId());
        if (TUserProfile* profile = TUserProfile::GetInstance())
            model->SetMemberUsers(profile->GetAccessableUser().Keys());
        model->LoadAcctStatus = IsSwitchOn(clientApp(QStringLiteral("LoadAcctStatus")));
        const int source = rt::StrToIntDef(clientApp(QStringLiteral("PVAcctInfoMode")).trimmed(), 0);
        // Only a positive value replaces the model's own default source. The AccountInfoMode row
        // reads the same setting and does nothing for 0.
        if (source > 0)
            model->CBTLSource = source;
        model->LiveSubscription = true;
        if (!TKx2ApplicationProfile::GetInstance()
                 .getValue(QStringLiteral("CLIENT QUERY"), QStringLiteral("CustomAccountQuery"))
                 .trimmed()
                 .isEmpty())
            model->SetCustomAccountQuery(true);
        // The instance is set before the accounts are loaded, as other parts look the model up
        // through it.
        TAccountModel::SetInstance(model);
        model->LoadAccounts();
        // The instance managers of the account data exist by now (ConnectDB); following
        // only the selected account, the selection subscribes.
        if (!model->SubscribeCurrentOnly)
            model->SubscribeAcctInfo(model->ItemPrefix);
    });
    m_modelSet->Bind(TKx2ModelSet::RiskAttributeModel, [this] {
        auto* risk = new TDBRiskManModel;  // lives to the end
        risk->DatabaseAlias = QStringLiteral("zubdata");
        TRiskManModel::SetInstance(risk);
        // The live "attribute" item keeps the cache current from here on.
        risk->Initialize();
        // The account model is told about attribute changes as well. The row therefore depends on
        // the model being installed, and without it this registration is left out.
        if (TAccountModel* model = TAccountModel::GetInstance())
            m_riskHandle = risk->RegisterAttributeCallback(
                model, [model](const TRiskManRecord* record) { model->HandleAttributeUpdate(record); });
        if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
            session && session->CheckEntitlement(QStringLiteral("BookTradeEntry"))) {
            risk->AddAttributeValue(QStringLiteral("ORDROUTING"), QStringLiteral("ORD"),
                                    QStringLiteral("BROKERADMINMKTP"));
            risk->AddAttributeValue(QStringLiteral("CLEARBRK"), QStringLiteral("ORD"),
                                    QStringLiteral("BROKERADMINMKTP"));
        }
        bindPriceDDS(risk);
        // The user's own price server, when the risk system names one, before connecting.
        QString host;
        int port = 0;
        TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
        // The host is changed on a link that has not been opened yet, so no close is needed. An
        // address that is not configured is ignored, and the configured server stays.
        if (GetPriceDDSInfo(host, port) && connections && connections->PRCDDS &&
            IsAllowedPriceHost(host, port))
            connections->PRCDDS->ChangeHost(host, connections->PRCDDS->serverName, port);
        if (m_priceClient)
            m_priceClient->Connect();
        zubLogMsg(QStringLiteral("Risk attributes: read from zubdata on first use, %1 cached")
                      .arg(risk->RecordCount()),
                  zubLogInfo);
    });
    m_modelSet->Bind(TKx2ModelSet::AccountInfoMode, [this] {
        // Cash balance and limit of the accounts the orders and the selection name, read
        // from the database as the mode says.
        const int mode = rt::StrToIntDef(clientApp(QStringLiteral("PVAcctInfoMode")).trimmed(), 0);
        if (mode <= 0)
            return;
        // Stored before the listeners are registered, because their handler passes it on with each
        // request.
        m_accountInfoMode = mode;
        const auto load = [this](TObjectRef event, TObjectRef) { HandleLoadAccountInfo4CBTL(event); };
        if (TZUBOrderList* orders = TZUBOrderList::getInstance())
            m_accountInfoOrderHandle = orders->Listen(load, this);
        m_accountInfoSelectionHandle =
            TGlobalSelection::GetInstance().ListenChannel(QStringLiteral("10"), load, this);
    });
    m_modelSet->Bind(TKx2ModelSet::ProductMaster, [this] {
        // Each lives to the end. The broker variant's tables load now; a failing table is
        // logged and the start-up goes on.
        if (clientApp(QStringLiteral("positionView")).toUpper() == QLatin1String("QUX")) {
            TProductMaster::SetInstance(new TQuxProductMaster(QStringLiteral("zubdata")));
            return;
        }
        // The broker variant was handled above. Of the rest, an empty setting and "2" read margins
        // per symbol when asked, and every other value loads the ratio tables at once.
        const QString mode = clientApp(QStringLiteral("MarginRatioMode")).trimmed();
        if (mode.isEmpty() || mode == QLatin1String("2")) {
            auto* master = new TdbProductMaster;
            master->DatabaseAlias = QStringLiteral("zubdata");
            master->PrepareQueries();
            TProductMaster::SetInstance(master);
            zubLogMsg(QStringLiteral("Product master: margins read per symbol from %1")
                          .arg(master->AccountColumnState() == 1 ? QStringLiteral("margin")
                                                                 : QStringLiteral("margin and accountMargin")),
                      zubLogInfo);
            return;
        }
        auto* master = new TMarginRatioMaster;
        TProductMaster::SetInstance(master);
        master->LoadAllData();
    });
}

// Finds the account an event speaks of and loads its cash figures. The trade is tested before the
// general record, so that the rule about the selected account applies to it. Without an account or
// a model nothing is loaded.
void TFormMain::HandleLoadAccountInfo4CBTL(TObjectRef event) {
    // A trade loads its account while nothing else or that account is selected; any other
    // record loads the account it names.
    QString account;
    if (const TzubTrade* trade = event.as<TzubTrade>()) {
        const QString selected = TGlobalSelection::GetInstance().getValue(10);
        if (selected.isEmpty() || selected == trade->account)
            account = trade->account;
    } else if (const TAttrObject* values = event.as<TAttrObject>()) {
        account = values->getValue(10);
    }
    TAccountModel* model = TAccountModel::GetInstance();
    if (model && !account.isEmpty())
        model->LoadAccountInfo4CBTL(account, m_accountInfoMode);
}

// Makes the models of i-mode. The order server client must exist already, since accounts and
// attributes are loaded through it.
void TFormMain::InitialModeOfNetWorkMode() {
    m_modelSet = std::make_unique<TKx2ModelSet>(TKx2ModelSet::IMode);
    BindOrderActionService(*m_modelSet);
    BindAlertRows(*m_modelSet);
    BindPriceAlertRow(*m_modelSet);
    m_modelSet->Bind(TKx2ModelSet::AccountModel, [this] {
        auto* model = new TiAccountModel();  // lives to the end
        model->setCurrentUserID(userId());
        model->SubscribeOnLoad = true;
        model->LoadAcctStatus = IsSwitchOn(clientApp(QStringLiteral("LoadAcctStatus")));
        TAccountModel::SetInstance(model);
        m_masterReadyHandle = model->ListenChannel(
            QStringLiteral(CID_MASTERREADY), [this](TObjectRef, TObjectRef) { HandleMasterReady(); },
            this);
    });
    TiPortfolioList::OpenClosingDateView = [this](const QString& parameter) {
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("Closing Date"),
                                                       parameter);
    };
    m_modelSet->Build();
    // The user's price server record loads through the order server and moves the socket
    // when it comes.
    if (TRiskManModel* risk = TRiskManModel::GetInstance()) {
        // The callback is registered before the record is requested. The value returned here is
        // not used: the call is made so that the record is loaded.
        bindPriceDDS(risk);
        risk->GetRiskmanRecord(QStringLiteral("KX"), QStringLiteral("10"),
                               QStringLiteral("PriceDDS"), userId());
    }
}

void TFormMain::bindPriceDDS(TRiskManModel* risk) {
    m_priceDDSHandle = risk->RegisterAttributeCallback(
        this, [this](const TRiskManRecord* record) { UpdatePriceDDS(record); });
}

// The login type is settled only after the accounts have arrived, and so the user panel is
// rewritten then for a master login.
void TFormMain::HandleMasterReady() {
    if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin())
        setPanel(1, QStringLiteral("%1 - %2").arg(QStringLiteral("MASTER"), userId()), false);
}

void TFormMain::InitialModelOfAEMode() {
    // The member reply comes after every connect of the order server; the set is made on
    // the first one, and a later reply only refreshes the account list.
    if (m_modelSet && m_modelSet->Built())
        return;
    m_modelSet = std::make_unique<TKx2ModelSet>(TKx2ModelSet::AEMode);
    BindOrderActionService(*m_modelSet);
    BindAlertRows(*m_modelSet);
    BindPriceAlertRow(*m_modelSet);
    // The member reply has named the accounts, and they are handed to the model here after its own
    // initial load.
    m_modelSet->Bind(TKx2ModelSet::AccountModel, [this] {
        auto* model = new TAEAccountModel();  // lives to the end
        model->setCurrentUserID(userId());
        model->SubscribeOnLoad = true;
        model->LoadAcctStatus = IsSwitchOn(clientApp(QStringLiteral("LoadAcctStatus")));
        TAccountModel::SetInstance(model);
        model->LoadInitialAccount();
        // The accounts the order server named in its session reply.
        if (m_its)
            model->SetAccountIdList(m_its->SessionValue);
        TAEPortfolioList::LoadUserAccounts = [model](const QString& user) {
            model->LoadUserAccounts(user, true, true, false, nullptr);
        };
    });
    // The price and depth links were prepared without connecting in ConnectNetWork. They are
    // opened now that the model set is being made.
    m_modelSet->Bind(TKx2ModelSet::ConnectPriceSockets, [] {
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        for (TSocketInstance* socket : {manager->PRCDDS, manager->ORDDEPDDS})
            if (socket && socket->client())
                socket->client()->Connect();
    });
    m_modelSet->Bind(TKx2ModelSet::AEOthersAndLayout, [this] {
        InitialOthers();
        // If the window has been shown already, its timer exists and is started here. If not,
        // FormShow finds the flag and starts the timer itself.
        m_startLayout = true;
        if (m_layoutTimer)
            m_layoutTimer->start();
    });
    m_modelSet->Build();
}

// The parts that need accounts and links, shared by all modes. The handles are kept in members
// because a listener lives as long as its handle.
void TFormMain::InitialOthers() {
    if (!clientApp(QStringLiteral("MessageBarUrl_EN")).isEmpty())
        queryBarMessage();
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    m_langHandle = hub.ListenChannel(
        kx2cid::LANGUPDATE, [this](TObjectRef, TObjectRef) { updateLanguage(); }, this);
    m_filterHandle = hub.ListenChannel(
        kx2cid::OBAUTOFILTERPREF,
        [this](TObjectRef, TObjectRef) { HandleMainFormCaptionChanged(); }, this);
    m_precisionHandle = hub.ListenChannel(
        kx2cid::DATAPRECISION, [this](TObjectRef, TObjectRef) { updateDataPrecision(); }, this);
    m_flashHandle = hub.ListenChannel(
        kx2cid::FLASHUPDATE, [this](TObjectRef, TObjectRef) { updateFlashConfig(); }, this);
    // Nothing of the window follows the other settings; the listener stays for the record.
    m_otherHandle = hub.ListenChannel(kx2cid::OTHERSETTINGUPDATE, [](TObjectRef, TObjectRef) {},
                                      this);
    makeIndexBar();
    makeAlertForm();
    BindAlerterToOrderActions();
    LoadBrokerMap();
}

// Loads the broker names from the configured address. The callback is set before the request is
// made, so it is in place when the names arrive.
void TFormMain::LoadBrokerMap() {
    // Once a session: the address the login took from the server, or from MarketMon.
    const QString url = TUserConfigMgr::GetInstance().GetBrokerURL().trimmed();
    if (url.isEmpty() || m_brokerMapAsked)
        return;
    // The quotes and broker views name the brokers from now on.
    BrokerOnLoaded = [](void*) {
        // Views opened before the names were known are given their present value again, which
        // makes them look the names up. Search views without a symbol have nothing to repeat.
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* quote = qobject_cast<TAMSPriceFr*>(w))
                quote->setShowBrokerName(quote->ShowBrokerName());
            else if (auto* search = qobject_cast<TbrokerSearch*>(w);
                     search && !search->symbol().isEmpty())
                search->setSymbol(search->symbol());
        }
    };
    try {
        zubBroker::setupBrokerMap(url, 0);
        // Marked after the call succeeded, so a failure leaves the way open for a later attempt.
        m_brokerMapAsked = true;
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Connection failed to get Broker file ") + url + u' ' +
                      QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

// A missing file leaves the default icon without a word, while a file that cannot be read as an
// image is logged.
void TFormMain::LoadIcon() {
    const QString path = TKX2AppInfoSettings::GetInstance().GetAppIconPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QIcon icon(path);
    if (icon.isNull()) {
        zubLogMsg(QStringLiteral("Main From load app icon failed!Use default logo!"), zubLogError);
        return;
    }
    setWindowIcon(icon);
}

// Makes the index bar, hidden or shown as the user prefers. RefreshMainMenu adds the entry that
// toggles it only when the bar exists.
void TFormMain::makeIndexBar() {
    if (!m_settings.showIndexInfoMenu)
        return;
    const bool show = preferenceOn(QStringLiteral("ShowHSIInfo"));
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("HSIInfoBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    addToolBarBreak();
    addToolBar(Qt::TopToolBarArea, bar);
    HSIInfoBar = bar;
    m_indexBar = new TpriceBr(bar);
    m_indexBar->setMinimumWidth(440);
    bar->addWidget(m_indexBar);
    // The precision is set before the symbol, so the first price is already drawn with it.
    m_indexBar->pricePrecision = TUserConfigMgr::GetInstance().GetIntValue(
        kPreference, QStringLiteral("QuotedPricePrecision"), -1);
    if (!m_settings.indexSymbol.isEmpty())
        m_indexBar->setSymbol(m_settings.indexSymbol);
    bar->setVisible(show);
    m_hsiShown = show;
    TGlobalSelection::GetInstance().setValue(3, show ? QStringLiteral("27") : QStringLiteral("0"));
}

// Needs both the bar and its menu entry. The bar is touched only on a real change, but the caption
// and the shared selection are written in any case.
void TFormMain::ToggleHSIInfoBar(bool show) {
    if (!HSIInfoBar || !m_hsiItem)
        return;
    if (show != m_hsiShown) {
        HSIInfoBar->setVisible(show);
        m_hsiShown = show;
    }
    // The caption is worked out from m_hsiShown, so the flag has to be changed before this line.
    m_hsiItem->setText(GetHSIInfoBarCaption());
    TGlobalSelection::GetInstance().setValue(3, show ? QStringLiteral("27") : QStringLiteral("0"));
}

// Gives the fixed parts of the desk the new language after updateLanguage has switched it. Menus
// built by RefreshMainMenu are not handled here, as they are made anew.
void TFormMain::retranslateDesk() {
    // The menu bar's own items are built once with the desk.
    if (m_dayNightItem)
        m_dayNightItem->setText(m_dayStyle ? menuText("Day") : menuText("Night"));
    if (QAction* lock = menuBar()->findChild<QAction*>(QStringLiteral("MenuLockScreen")))
        lock->setText(menuText("Lock"));
    if (QAction* last = menuBar()->findChild<QAction*>(QStringLiteral("LastLogonInfo1")))
        last->setText(menuText("Last Logon Info"));
    // A panel reads "<name> - <state>" ("USER - DEMO", "ORD - 127.0.0.1 - Connected"): each
    // part the last language gave is given again in this one; servers, addresses and users
    // stay as they are. The data vendor's line is built again whole.
    const rt::TLanguageModule* before = rt::previousResourceModule();
    const int poweredBy = m_mode == 0 ? 9 : 5;
    for (int panel = 0; panel < m_panels.size(); ++panel) {
        // Without a previous language module there is no way back from a shown text to its source,
        // so the panels stay as they are.
        if (panel == poweredBy || !before)
            continue;
        QStringList parts = m_panels[panel]->text().split(QStringLiteral(" - "));
        for (QString& part : parts)
            if (const QString english = before->SourceOf(part); !english.isNull())
                part = rt::moduleText(english);
        // The alarm flag is passed through unchanged, because setPanel would otherwise clear the
        // colour of a panel that is in alarm.
        setPanel(panel, parts.join(QStringLiteral(" - ")), PanelAlarm(panel));
    }
    if (!PanelText(poweredBy).isEmpty())
        setPoweredBy();
}

QString TFormMain::menuText(const char* key) const {
    // Menu captions are texts of the message file, in the user's language.
    return TResourceMan::GetInstance().GetResourceString(
        QLatin1String(key),
        TUserConfigMgr::GetInstance().GetIntValue(kPreference, QStringLiteral("Language")));
}

// Names the action the click will perform, so a visible bar reads "Hide". In language 1 the two
// words are joined with a space, in the others they follow each other directly.
QString TFormMain::GetHSIInfoBarCaption() const {
    const int language =
        TUserConfigMgr::GetInstance().GetIntValue(kPreference, QStringLiteral("Language"));
    TResourceMan& texts = TResourceMan::GetInstance();
    const QString state = texts.GetResourceString(
        m_hsiShown ? QStringLiteral("Hide") : QStringLiteral("Show"), language);
    return state + (language == 1 ? QStringLiteral(" ") : QString()) +
           texts.GetResourceString(QStringLiteral("Index Info"), language);
}

// Nothing happens when the precision is unchanged. Otherwise the symbol is set again, so that the
// prices on the bar are taken anew with the new precision.
void TFormMain::updateDataPrecision() {
    if (!m_indexBar)
        return;
    const int precision = TUserConfigMgr::GetInstance().GetIntValue(
        kPreference, QStringLiteral("QuotedPricePrecision"), -1);
    if (precision == m_indexBar->pricePrecision)
        return;
    m_indexBar->pricePrecision = precision;
    m_indexBar->setSymbol(m_indexBar->symbol());
}

void TFormMain::updateFlashConfig() {
    m_settings.manualTradeFlash =
        startsWithAny(clientApp(QStringLiteral("ManualTradeFlash")).trimmed(), "Yy");
    if (TAlertControlMgr* manual = AlertFlasher(QStringLiteral("manual trade")))
        manual->FlashOn = m_settings.manualTradeFlash;
}

// Makes the price alert window once. Clients with the newer alert model do without it, and so
// Alert_Form can be null everywhere else.
void TFormMain::makeAlertForm() {
    if (startsWithAny(clientApp(QStringLiteral("NewPriceAlertModel")).trimmed(), "Yy") ||
        Alert_Form)
        return;
    Alert_Form = new TAlert_Form(this);
    m_alertForm = Alert_Form;
    Alert_Form->hide();
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(kPreference, QStringLiteral("Color"));
    SetAlertForm(scheme);
    if (rt::TStringGrid* grid = Alert_Form->AlertGrid) {
        QFont title = store.GetFontValue(store.GetStrValue(kPreference, QStringLiteral("FontStyle")),
                                         QStringLiteral("TitleFont"));
        grid->setRowFont(0, title);
    }
}

void TFormMain::SetAlertForm(const QString& scheme) {
    if (!Alert_Form)
        return;
    Alert_Form->setColorScheme(scheme);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const auto colour = [&](const char* key) {
        return rt::toQColor(store.GetColorValue(scheme, QLatin1String(key)));
    };
    // A control that is missing is skipped. An invalid background leaves the control's own ground
    // in place, and the text colour is applied in either case.
    const auto paint = [](QWidget* w, const QColor& back, const QColor& fore) {
        if (!w)
            return;
        QPalette p = w->palette();
        if (back.isValid()) {
            p.setColor(QPalette::Button, back);
            p.setColor(QPalette::Base, back);
        }
        p.setColor(QPalette::ButtonText, fore);
        p.setColor(QPalette::WindowText, fore);
        p.setColor(QPalette::Text, fore);
        w->setPalette(p);
    };
    for (QWidget* button : {static_cast<QWidget*>(Alert_Form->Button1),
                            static_cast<QWidget*>(Alert_Form->deleteButton),
                            static_cast<QWidget*>(Alert_Form->Button2)})
        paint(button, colour("ButtonBackColor"), colour("ButtonFontColor"));
    for (QWidget* box : {static_cast<QWidget*>(Alert_Form->saveCheck),
                         static_cast<QWidget*>(Alert_Form->rbtnPrompt),
                         static_cast<QWidget*>(Alert_Form->rbtnChangeColor)})
        paint(box, colour("coCheckBackColor"), colour("LabelFontColor"));
    if (rt::TStringGrid* grid = Alert_Form->AlertGrid) {
        grid->setColor(store.GetColorValue(scheme, QStringLiteral("GridBackColor")));
        grid->setFontColor(store.GetColorValue(scheme, QStringLiteral("DataColor")));
        grid->setFixedColor(store.GetColorValue(scheme, QStringLiteral("TitleBackColor")));
        grid->setRowFontColor(0, store.GetColorValue(scheme, QStringLiteral("TitleFontColor")));
        grid->update();
    }
}

// Colours the desk from the stored scheme. It is called once by FormCreate and then for each
// colour event, and so it reads everything from the settings instead of taking parameters.
void TFormMain::updateColor() {
    TKx2BaseMain::updateColor();
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(kPreference, QStringLiteral("Color"));
    if (m_newCategoryStyle && m_dayNightItem) {
        // Every scheme other than the black one counts as day. The caption tells the current
        // style, and the click on the item switches to the other one.
        m_dayStyle = scheme != QLatin1String("BlackStyleColor");
        m_dayNightItem->setText(m_dayStyle ? menuText("Day") : menuText("Night"));
    }
    const QColor back = rt::toQColor(store.GetColorValue(scheme, QStringLiteral("BackColor")));
    if (statusAppMain) {
        QPalette p = statusAppMain->palette();
        // A scheme without bar colours shows the bar in its window and label colours, never
        // black text on a black bar.
        const rt::TColor bar = store.GetColorValueDef(
            scheme, QStringLiteral("coStatusBarColor"),
            store.GetColorValueDef(scheme, QStringLiteral("BackColor"), rt::clBtnFace));
        p.setColor(QPalette::Window, rt::toQColor(bar));
        statusAppMain->setAutoFillBackground(true);
        statusAppMain->setPalette(p);
        // The panels' texts in the bar's own text colour, which may differ from the labels'
        // colour the window hands down: a dark bar kept them black.
        const QColor text = rt::toQColor(store.GetColorValueDef(
            scheme, QStringLiteral("coStatusBarFontColor"),
            store.GetColorValueDef(scheme, QStringLiteral("LabelFontColor"), rt::clWindowText)));
        // The text colour is set on each label, because the labels would otherwise inherit the
        // window's colour and not that of the bar. setPanel's style sheet adds the alarm
        // background later.
        for (QLabel* panel : std::as_const(m_panels)) {
            QPalette own = panel->palette();
            own.setColor(QPalette::WindowText, text);
            panel->setPalette(own);
        }
    }
    if (HSIInfoBar) {
        QPalette p = HSIInfoBar->palette();
        p.setColor(QPalette::Window, back);
        HSIInfoBar->setAutoFillBackground(true);
        HSIInfoBar->setPalette(p);
    }
}

void TFormMain::TurnOnDayStyleColor() {
    switchColorStyle(true);
}

void TFormMain::TurnOnNightStyleColor() {
    switchColorStyle(false);
}

// The order matters: the scheme is stored first, then the colour manager reads it, and only then
// is the event sent. Its listeners, updateColor among them, read the stored scheme and would find
// the old one otherwise.
void TFormMain::switchColorStyle(bool day) {
    const QString scheme = day ? QStringLiteral("DayStyleColor") : QStringLiteral("BlackStyleColor");
    TUserConfigMgr::GetInstance().StoreIniValue(kPreference, QStringLiteral("Color"), scheme);
    TKx2ColorManager::GetInstance().UpdateColor();
    TKx2EventMgr::GetInstance()->DispatchColorUpdate();
    SetAlertForm(scheme);
    if (m_dayNightItem)
        m_dayNightItem->setText(day ? menuText("Day") : menuText("Night"));
    m_dayStyle = day;
}

void TFormMain::LastLogonInfoClick() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TfrmLastLogonInfo form(this);
    form.InitView();
    form.UpdateLastLogonInfo(session->GetLastLogonApp(), session->GetLastLogonTime());
    form.exec();
}

void TFormMain::HandleSupportUpload() {
    const QString program = ProgramFolder() + QStringLiteral("Taldrune.exe");
    if (!QFileInfo::exists(program))
        return;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // One argument each: nothing in the values can reach a shell.
    rt::startProgram(program, {session->GetSupportText1(), session->GetSupportText2(), userId(),
                               m_layoutFile, TUserConfigMgr::GetInstance().GetUserDocumentPath(),
                               QStringLiteral("/0")});
}

// Reads the translated names of the default layouts. The flag is raised before the file is opened,
// so a missing file is tried once and not at every menu refresh.
void TFormMain::InitialLayoutLang() {
    m_layoutLangLoaded = true;
    QFile file(ProgramFolder() + QStringLiteral("DefaultLayout/Lang.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = rt::decodeCodePage(line, 54936).split(u',');
        // A line has a name and three captions, and lines with another number of fields are
        // ignored. The name is stored in upper case, so that the lookup does not depend on the
        // case of the file name.
        if (fields.size() == 4)
            m_layoutLang.insert(fields[0].toUpper(), {fields[1], fields[2], fields[3]});
    }
}

// A layout without an entry is shown under its file name. Language 3 returns the second caption,
// language 2 the third and all others the first.
QString TFormMain::MapLayoutCaption(const QString& name) {
    if (!m_layoutLangLoaded)
        InitialLayoutLang();
    const auto found = m_layoutLang.constFind(name.toUpper());
    if (found == m_layoutLang.constEnd())
        return name;
    const int language =
        TUserConfigMgr::GetInstance().GetIntValue(kPreference, QStringLiteral("Language"));
    // English, Simplified, Traditional in the file; language 2 is Traditional, 3 Simplified.
    return language == 2 ? found->at(2) : language == 3 ? found->at(1) : found->at(0);
}

// ---------------------------------------------------------------------------------------
// Menus

namespace {

// The Tag property is the registry index of a menu item. -1 stands for an item without one, which
// the sorting and the separators pass over.
int tagOf(const QAction* action) {
    return action->property("Tag").isValid() ? action->property("Tag").toInt() : -1;
}

}  // namespace

// Builds the parts of the menu bar that stay for the window's life. The contents of the menus are
// filled by RefreshMainMenu, which may run many times.
void TFormMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuMain"));
    for (const auto& top : kTopMenus) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(top.caption));
        menu->setObjectName(QString::fromLatin1(top.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(top.name));
        menu->setProperty("Category", top.category);
        m_topMenus << menu;
    }
    QMenu* file = TopMenu(QStringLiteral("MenuFile"));
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, [this] { ActionExitExecute(); });
    // One connection on the menu serves all its entries, which come and go with the views. The
    // entry clicked is passed on and leads to its window.
    connect(TopMenu(QStringLiteral("MenuWindow")), &QMenu::triggered, this,
            [this](QAction* item) { MenuWindowClick(item); });
    m_dayNightItem = bar->addAction(menuText("Day"));
    m_dayNightItem->setObjectName(QStringLiteral("MenuDaySwichNight"));
    m_dayNightItem->setVisible(m_newCategoryStyle);
    connect(m_dayNightItem, &QAction::triggered, this, [this] {
        if (m_dayStyle)
            TurnOnNightStyleColor();
        else
            TurnOnDayStyleColor();
    });
    QAction* lock = bar->addAction(menuText("Lock"));
    lock->setObjectName(QStringLiteral("MenuLockScreen"));
    connect(lock, &QAction::triggered, this, [this] { MenuLockScreenClick(); });
    QAction* lastLogon = bar->addAction(menuText("Last Logon Info"));
    lastLogon->setObjectName(QStringLiteral("LastLogonInfo1"));
    lastLogon->setVisible(false);
    connect(lastLogon, &QAction::triggered, this, [this] { LastLogonInfoClick(); });
}

// Returns null for an unknown name. Some callers use the result without a test and rely on the
// names being those of kTopMenus.
QMenu* TFormMain::TopMenu(const QString& name) const {
    for (QMenu* menu : m_topMenus)
        if (menu->objectName() == name)
            return menu;
    return nullptr;
}

QMenu* TFormMain::MenuOfCategory(int category) const {
    // Several menus have category 0, and so 0 and negative categories are refused here. Without
    // this test a function without a category would land in the first of those menus.
    if (category <= 0)
        return nullptr;
    for (QMenu* menu : m_topMenus)
        if (menu->property("Category").toInt() == category)
            return menu;
    return nullptr;
}

// Empties all menus except File, whose Exit entry is made once by buildMenus. The entries of open
// windows go too. updateLanguage closes its views before it refreshes and gets new entries as they
// are made again.
void TFormMain::clearMainMenu() {
    for (QMenu* menu : m_topMenus) {
        if (menu->objectName() == QLatin1String("MenuFile"))
            continue;
        for (QAction* action : menu->actions()) {
            menu->removeAction(action);
            // Freed later, because the refresh can be running while an action's signal is still
            // being delivered.
            action->deleteLater();
        }
    }
}

// For entries that are not registered functions. The Tag of -1 keeps them out of the sorting in
// RefreshMainMenu.
void TFormMain::addMenuItem(QMenu* menu, const QString& caption, std::function<void()> handler) {
    QAction* action = menu->addAction(caption);
    action->setProperty("Tag", -1);
    connect(action, &QAction::triggered, this, [handler] { handler(); });
}

// Rebuilds the menus from the function registry and adds the fixed entries after them. The
// registry items come first, because the separators are placed by comparing neighbours.
void TFormMain::RefreshMainMenu() {
    clearMainMenu();
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // Registry items sorted by group, then order; equal keys in registration order.
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        if (!function || !function->GetIsVisible())
            continue;
        if (const TFrameKx2Base* frame = function->GetFunctionFrame(); frame && !frame->GetIsMenuOffered())
            continue;
        QMenu* parent = MenuOfCategory(function->GetFunctionCategory());
        // A function without a matching menu, or with a negative position, stays out of the menus
        // but can still be run by name.
        if (!parent || function->GetFunctionMenuItemIndex() < 0)
            continue;
        auto* item = new QAction(rt::moduleText(function->GetMenuCaption()), parent);
        item->setProperty("Tag", i);
        connect(item, &QAction::triggered, this, [this, item] { HandleFrameOpen(item); });
        // Finds the first existing item that belongs behind the new one. With (group, order) of
        // (1,1), (1,3) and (2,1) present, a new (1,2) goes before (1,3). When none is found the
        // pointer stays null and insertAction appends.
        QAction* before = nullptr;
        for (QAction* existing : parent->actions()) {
            const int tag = tagOf(existing);
            if (tag < 0)
                continue;
            TKx2FunctionBase* other = registry.GetFunctionByIndex(tag);
            if (!other)
                continue;
            if (other->GetFunctionGroupIndex() == function->GetFunctionGroupIndex()
                    ? function->GetFunctionMenuItemIndex() < other->GetFunctionMenuItemIndex()
                    : function->GetFunctionGroupIndex() < other->GetFunctionGroupIndex()) {
                before = existing;
                break;
            }
        }
        parent->insertAction(before, item);
    }
    // Separators between groups.
    for (QMenu* menu : m_topMenus) {
        int group = 0;
        // The list is a copy, so the separators inserted below do not shift the positions that are
        // being walked.
        const QList<QAction*> items = menu->actions();
        for (int i = 0; i < items.size(); ++i) {
            const int tag = tagOf(items[i]);
            if (tag < 0)
                continue;
            const int itemGroup = registry.GetFunctionByIndex(tag)->GetFunctionGroupIndex();
            // The test for i > 0 keeps a separator away from the top of the menu, where the group
            // differs from the initial 0.
            if (i > 0 && itemGroup != group) {
                QAction* separator = new QAction(menu);
                separator->setSeparator(true);
                separator->setProperty("Tag", -1);
                menu->insertAction(items[i], separator);
            }
            group = itemGroup;
        }
    }
    QMenu* view = TopMenu(QStringLiteral("MenuView"));
    addMenuItem(view, menuText("Docking"), [this] { ModeSwitchTo(true); });
    addMenuItem(view, menuText("Floating"), [this] { ModeSwitchTo(false); });
    view->menuAction()->setVisible(false);

    QMenu* desktop = TopMenu(QStringLiteral("MenuDesktop"));
    addMenuItem(desktop, menuText("Load Desktop"), [this] { RealTimeLoadLayout(); });
    addMenuItem(desktop, menuText("Save Desktop"), [this] { RealTimeSaveLayout(); });
    addMenuItem(desktop, menuText("Load Client Default Layout"),
                [this] { LoadClientDefaultLayout(); });
    addMenuItem(desktop, menuText("Save As Client Default Layout"),
                [this] { SaveAsClientDefaultLayout(); });
    const QDir defaults(ProgramFolder() + QStringLiteral("DefaultLayout"));
    const QStringList files = defaults.entryList(QDir::Files);
    QStringList layouts;
    for (const QString& file : files)
        if (file.endsWith(QLatin1String(".dmlt")))
            layouts << file;
    // Without layout files a single entry loads the built-in default. With them each file gets an
    // entry in a submenu, named by MapLayoutCaption.
    if (layouts.isEmpty()) {
        addMenuItem(desktop, menuText("Load Default Layout"), [this] { LoadDefaultLayout(); });
    } else {
        QMenu* sub = desktop->addMenu(menuText("Load Default Layout"));
        sub->menuAction()->setProperty("Tag", -1);
        // The file name is captured by value, as the loop variable is gone when the entry is
        // clicked.
        for (const QString& file : layouts)
            addMenuItem(sub, MapLayoutCaption(QFileInfo(file).completeBaseName()),
                        [this, file] { LoadMultiDefaultLayout(file); });
    }
    QMenu* edit = TopMenu(QStringLiteral("MenuEdit"));
    // The user is told what the default map bound, or that the file is missing, since a
    // map that loads nothing otherwise looks like a menu item that did nothing.
    addMenuItem(edit, menuText("Load Default Keyboard"), [] {
        if (!QFileInfo::exists(DefaultKeyboardMapPath())) {
            KX2ShowMessage(
                rt::moduleText(QStringLiteral("%1 was not found.")).arg(DefaultKeyboardMapPath()));
            return;
        }
        LoadDefaultKeyboardMap();
        KX2ShowMessage(rt::moduleText(QStringLiteral("Default keyboard loaded: %1 shortcuts."))
                           .arg(KeyboardMapLines.size()));
    });
    addMenuItem(edit, menuText("Load Default Joystick"), [] {
        if (!QFileInfo::exists(DefaultJoystickMapPath())) {
            KX2ShowMessage(
                rt::moduleText(QStringLiteral("%1 was not found.")).arg(DefaultJoystickMapPath()));
            return;
        }
        LoadDefaultJoystickMap();
        KX2ShowMessage(rt::moduleText(QStringLiteral("Default joystick loaded: %1 buttons."))
                           .arg(JoystickMapLines.size()));
    });
    if (m_mode == 1 && QFileInfo::exists(ProgramFolder() + QStringLiteral("Taldrune.exe"))) {
        QMenu* help = TopMenu(QStringLiteral("MenuHelp"));
        help->addSeparator()->setProperty("Tag", -1);
        addMenuItem(help, menuText("Support Upload"), [this] { HandleSupportUpload(); });
    }
    // The old entry has been removed by clearMainMenu, so the pointer is cleared first.
    // ToggleHSIInfoBar tests it and does nothing while there is no entry.
    m_hsiItem = nullptr;
    if (m_settings.showIndexInfoMenu && HSIInfoBar) {
        QMenu* market = TopMenu(QStringLiteral("MenuMarket"));
        if (m_newCategoryStyle)
            market->addSeparator()->setProperty("Tag", -1);
        m_hsiItem = market->addAction(GetHSIInfoBarCaption());
        m_hsiItem->setProperty("Tag", -1);
        connect(m_hsiItem, &QAction::triggered, this, [this] { ToggleHSIInfoBar(!m_hsiShown); });
    }
    TReportCommands::AddReportMenuItems(TopMenu(QStringLiteral("MenuReport")), m_mode,
                                        m_newCategoryStyle, this);
    if (m_mode == 1)
        TopMenu(QStringLiteral("MenuDealer"))->menuAction()->setVisible(false);
    // Menus left without entries are hidden. The Window menu is the exception, because its entries
    // come later with the views.
    for (QMenu* menu : m_topMenus)
        if (menu->objectName() != QLatin1String("MenuWindow") && menu->actions().isEmpty())
            menu->menuAction()->setVisible(false);
    // Every menu of the bar opens with Alt and a letter of its caption.
    rt::AssignMenuHotkeys(menuBar()->actions());
    // ... and does so while a view on the desktop has a button of the same letter.
    if (!menuBar()->findChild<QObject*>(QStringLiteral("MenuBarMnemonics"),
                                        Qt::FindDirectChildrenOnly))
        (new rt::TMenuBarMnemonics(menuBar()))->setObjectName(QStringLiteral("MenuBarMnemonics"));
    // The entry is shown in i-mode only, and only when the session knows an earlier logon.
    if (QAction* lastLogon = findChild<QAction*>(QStringLiteral("LastLogonInfo1"))) {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        lastLogon->setVisible(m_mode == 1 && session && !session->GetLastLogonApp().isEmpty());
    }
}

// Adds a view to the Window menu and keeps the entry in step with the view's title and life.
// Dialogs and hosts without a frame get none.
void TFormMain::HandleFormChildCreated(TFormChild* form) {
    if (!form || !form->Frame() || form->Frame()->GetIsDialog())
        return;
    QMenu* windows = TopMenu(QStringLiteral("MenuWindow"));
    // This number identifies the window and is not reused. The number the user sees in front of
    // the title is its position, which changes as windows close.
    const int number = m_windowMenuCount++;
    form->Frame()->WindowMenuTag = number;
    auto* item = new QAction(windows);
    item->setProperty("Tag", number);
    item->setData(QVariant::fromValue(static_cast<QObject*>(form)));
    item->setToolTip(form->GetCustomCaption());
    windows->addAction(item);
    // The plain title is kept in the tool tip and the visible text is derived from it, so
    // renumbering does not add a number to a number.
    const auto renumber = [windows] {
        int position = 1;
        // A window's title is plain text: an "&" in it ("P&L") is shown, not taken for the
        // item's accelerator.
        for (QAction* entry : windows->actions())
            entry->setText(QStringLiteral("%1 %2").arg(position++).arg(CaptionEx(entry->toolTip())));
    };
    renumber();
    // The entry is the context of both connections, so they end with it. It is taken out of the
    // menu before the renumbering, as it would otherwise still count, and deleted later because
    // its own slot is running.
    connect(form, &QObject::destroyed, item, [item, renumber] {
        item->deleteLater();
        if (QMenu* menu = qobject_cast<QMenu*>(item->parent()))
            menu->removeAction(item);
        renumber();
    });
    connect(form, &QWidget::windowTitleChanged, item, [item, renumber](const QString& title) {
        item->setToolTip(title);
        renumber();
    });
}

// The stored object is checked by the cast, so an entry without a window is ignored.
void TFormMain::MenuWindowClick(QAction* item) {
    if (auto* form = qobject_cast<TFormChild*>(item->data().value<QObject*>()))
        form->ActivateForm();
}

void TFormMain::ModeSwitchTo(bool dock) {
    TFormChild::DockMode = dock;
    ModeSwitch();
}

// ---------------------------------------------------------------------------------------
// Status bar and message bar

void TFormMain::buildStatusBar() {
    auto* statusBar = new TStatusBar(this);
    statusBar->OnClick = [this](TStatusBar*, const QPoint& at) { statusAppMainClick(at); };
    statusAppMain = statusBar;
    statusAppMain->setObjectName(QStringLiteral("statusAppMain"));
    statusAppMain->setSizeGripEnabled(false);
    for (const auto& panel : kPanels) {
        auto* label = new QLabel(QString::fromLatin1(panel.text), statusAppMain);
        label->setFixedWidth(panel.width);
        label->setFrameShape(QFrame::StyledPanel);
        statusAppMain->addWidget(label);
        m_panels << label;
    }
    setStatusBar(statusAppMain);
    // The message bar sits just above the status bar: a fixed bar of its own at the bottom,
    // apart from the dock panels of the desktop.
    m_barPanel = new TMessageBarPanel(this);
    PanelBar = m_barPanel;
    PanelBar->setObjectName(QStringLiteral("PanelBar"));
    PanelBar->setFixedHeight(20);
    // Opaque, so the column the moving text leaves behind is filled by the bar alone and
    // nothing beneath it is painted.
    PanelBar->setAutoFillBackground(true);
    PanelBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lbBarMsg = new QLabel(PanelBar);
    lbBarMsg->setObjectName(QStringLiteral("lbBarMsg"));
    // Opaque too: its picture covers the bar's strip whole.
    lbBarMsg->setAutoFillBackground(true);
    lbBarMsg->move(0, 3);
    m_barPanel->setLabel(lbBarMsg);
    // Connects the bar's visibility with the timer. refreshBarTimer returns at once until
    // startMessageBar has made the timer.
    m_barPanel->OnShownChanged = [this] { refreshBarTimer(); };
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("MessageBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->addWidget(PanelBar);
    addToolBar(Qt::BottomToolBarArea, bar);
}

void TFormMain::statusAppMainClick(const QPoint& at) {
    // Panel 5, between its borders, opens the data risk disclosure.
    if (m_panels.size() <= 5)
        return;
    // The click is compared with the panel's present geometry, because widths change at run time.
    const QRect panel = m_panels[5]->geometry();
    if (at.x() > panel.left() && at.x() < panel.left() + panel.width())
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(
            this, QStringLiteral("Data Risk Disclosure"), QString());
}

int TFormMain::PanelCount() const {
    return int(m_panels.size());
}

// An index outside the panels gives an empty text, and PanelAlarm gives false. Callers may
// therefore ask about panels that exist in other modes only.
QString TFormMain::PanelText(int panel) const {
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

bool TFormMain::PanelAlarm(int panel) const {
    return panel >= 0 && panel < m_panels.size() && m_panels[panel]->property("alarm").toBool();
}

// The one way to write a panel. Text, alarm flag and look are set together, and the flag is stored
// on the label so that PanelAlarm can read it back when only the text is to change.
void TFormMain::setPanel(int panel, const QString& text, bool alarm) {
    if (panel < 0 || panel >= m_panels.size())
        return;
    QLabel* label = m_panels[panel];
    label->setText(text);
    label->setProperty("alarm", alarm);
    // Alarms are drawn bold on red; the account-data, order-data and order-server panels
    // show a partly connected group in sky blue.
    QString background;
    if (alarm) {
        // Connects a panel with the label under which ServerOnConnect stored the supervisor's
        // state. State 1 gives the blue of a partly connected group, and every other alarm is red.
        const QString label4 = panel == 4 ? QStringLiteral("AcctDDS")
                               : panel == 5 ? QStringLiteral("OrdDDS")
                               : panel == 6 ? QStringLiteral("ORD")
                                            : QString();
        background = !label4.isEmpty() && m_connectedStates.value(label4, -1) == 1
                         ? QStringLiteral("#A6CAF0")
                         : QStringLiteral("red");
    }
    label->setStyleSheet(alarm ? QStringLiteral("QLabel { background: %1; font-weight: bold; }")
                                     .arg(background)
                               : QString());
}

void TFormMain::setPanelWidth(int panel, int width) {
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setFixedWidth(width);
}

// Gives each configured summary a panel and starts listening for heartbeats. The upper-case IDs
// are the keys that ReceiveHeartBeatUpdate looks up.
void TFormMain::InitPopupSummaryIDs() {
    QString list = clientApp(QStringLiteral("StatusbarSummaryIDList")).trimmed();
    if (list.isEmpty())
        return;
    list = list.toUpper() + u',';
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool vendor = session->CheckEntitlement(QStringLiteral("VenderSourceMode")) ||
                        session->GetDataSourceCount() > 0;
    int index;
    if (m_mode != 0) {
        // The first panel lies behind the fixed ones, and one further when the data source line is
        // shown, because setPoweredBy writes that to panel 5 or, in database mode, panel 9.
        index = vendor ? 6 : 5;
    } else {
        if (!TKx2ConnectionManager::GetInstance()->RISKMAN)
            setPanelWidth(8, 1);
        if (!session->CheckEntitlement(QStringLiteral("MarginSim")))
            setPanelWidth(7, 1);
        index = vendor ? 10 : 9;
    }
    for (const QString& raw : list.split(u',')) {
        const QString id = raw.trimmed();
        // Repeated IDs keep their first panel, and the empty piece after the last comma is
        // skipped.
        if (id.isEmpty() || m_heartbeatPanels.contains(id))
            continue;
        // Panels are added when the index runs past the ten of the template. In database mode
        // without a vendor source, the list "a,b" puts A on panel 9 and adds a new panel 10 for B.
        while (index >= m_panels.size()) {
            auto* label = new QLabel(statusAppMain);
            label->setFrameShape(QFrame::StyledPanel);
            statusAppMain->addWidget(label);
            m_panels << label;
        }
        m_heartbeatPanels.insert(id, index);
        setPanel(index, QStringLiteral("%1 - N/A").arg(id), false);
        // Measured in bold, since an alarm is drawn that way. A width taken from the normal font
        // would cut the text off just when it matters.
        QFont bold = m_panels[index]->font();
        bold.setBold(true);
        setPanelWidth(index, QFontMetrics(bold).horizontalAdvance(
                                 QStringLiteral("%1 - Disconnect").arg(id)) + 20);
        ++index;
    }
    if (!m_heartbeatPanels.isEmpty())
        m_heartbeatHandle = TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::HEARTBEATMON, [this](TObjectRef item, TObjectRef) { ReceiveHeartBeatUpdate(item); },
            this);
}

// Rebuilds the caption from m_baseCaption, so that calling it again replaces the additions instead
// of piling them up. The filter preferences and the data quota are read at each call.
void TFormMain::HandleMainFormCaptionChanged() {
    const bool byAccount = preferenceOn(QStringLiteral("AutoFilterByAcct"));
    const bool bySymbol = preferenceOn(QStringLiteral("AutoFilterBySymbol"));
    QString filter;
    if (byAccount && bySymbol)
        filter = QStringLiteral("- Auto Filter By: Account,Symbol;");
    else if (byAccount)
        filter = QStringLiteral("- Auto Filter By: Account;");
    else if (bySymbol)
        filter = QStringLiteral("- Auto Filter By: Symbol;");
    QString caption = filter.isEmpty() ? m_baseCaption : m_baseCaption + QStringLiteral("   ") + filter;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (session && session->GetMktDataSourceMode() == 2) {
        const QString label = TResourceMan::GetInstance().GetResourceString(
            QStringLiteral("Res_MktDataQuota"),
            TUserConfigMgr::GetInstance().GetIntValue(kPreference, QStringLiteral("Language")));
        // Before the first quota figures arrive both values are 0, and dashes are shown in place
        // of "0/0".
        const TsubMgr* prices = TsubMgr::last();
        const QString quota =
            prices && (prices->quoteUsage > 0 || prices->quoteBalance > 0)
                ? QStringLiteral("%1: %2/%3").arg(label).arg(prices->quoteUsage).arg(prices->quoteBalance)
                : QStringLiteral("%1: --/--").arg(label);
        caption += QStringLiteral("   ") + quota;
    }
    setWindowTitle(caption);
}

// Starts the download for the user's language. An address missing for that language ends the
// method, and the former message stays. The thread deletes itself, so no pointer is kept.
void TFormMain::updateBarMessage() {
    if (!PanelBar || clientApp(QStringLiteral("MessageBarUrl_EN")).isEmpty())
        return;
    const int language = TUserConfigMgr::GetInstance().GetIntValue(kPreference, QStringLiteral("Language"));
    QString address;
    int codePage = 0;
    switch (language) {
    case 2:
        address = clientApp(QStringLiteral("MessageBarUrl_CHT"));
        codePage = 65001;
        break;
    case 3:
        address = clientApp(QStringLiteral("MessageBarUrl_CHS"));
        codePage = 65001;
        break;
    default:
        address = clientApp(QStringLiteral("MessageBarUrl_EN"));
        break;
    }
    if (address.isEmpty())
        return;
    (new TMessageHttpLoadThread(this, codePage, address))->start();
}

// Called in the main thread with the downloaded text. The size is adjusted before the label is
// moved, since the position depends on the new width. On a bar of 800 with a text of 300 it starts
// at x 500, flush with the right edge.
void TFormMain::updateMessage(const QString& text) {
    if (!lbBarMsg || !PanelBar)
        return;
    lbBarMsg->setText(text);
    lbBarMsg->adjustSize();
    lbBarMsg->move(PanelBar->width() - lbBarMsg->width(), 3);
    m_barPanel->showLabel();
    // An empty message leaves nothing to move and stops the timer, and a new text starts it again.
    refreshBarTimer();
}

// Makes the timer once. Whether it runs is left to refreshBarTimer, because the bar is usually not
// visible yet at this point.
void TFormMain::startMessageBar() {
    if (m_barTimer)
        return;
    m_barTimer = new QTimer(this);
    m_barTimer->setObjectName(QStringLiteral("TimerBar"));
    m_barTimer->setInterval(35);
    connect(m_barTimer, &QTimer::timeout, this, [this] { TimerBarTimer(); });
    refreshBarTimer();
}

// The timer wakes the program 28 times a second: it runs only while a step can be seen,
// that is while the bar and the window are shown and the bar has a text to move.
void TFormMain::refreshBarTimer() {
    if (!m_barTimer)
        return;
    const bool seen = PanelBar->isVisible() && !isMinimized() && !lbBarMsg->text().isEmpty();
    if (!seen)
        m_barTimer->stop();
    else if (!m_barTimer->isActive())
        m_barTimer->start();
}

void TFormMain::TimerBarTimer() {
    if (!lbBarMsg || !PanelBar)
        return;
    // Nothing is drawn while the bar cannot be seen; the text stays where it was.
    if (!PanelBar->isVisible() || isMinimized())
        return;
    // One pixel to the left per tick. As soon as the left edge reaches 0 the text is placed beyond
    // the right edge and comes in anew, so for a bar of 800 the position after 0 is 800.
    lbBarMsg->move(lbBarMsg->x() <= 0 ? PanelBar->width() : lbBarMsg->x() - 1, 3);
    m_barPanel->stepLabel();
}

void TFormMain::changeEvent(QEvent* event) {
    TKx2BaseMain::changeEvent(event);
    // A minimised window shows no bar: its timer sleeps until the window is back.
    if (event->type() == QEvent::WindowStateChange)
        refreshBarTimer();
}

// ---------------------------------------------------------------------------------------
// Desktop layouts

// A closed window lives on until the event loop frees it: it and its dock widget give up
// the name a layout about to be restored refers to, so the restore finds the new window,
// and the dock widget leaves its panel, so the restored windows get all the room saved.
static void forgetLayoutName(TFormChild* host) {
    // Qt's restoreState finds dock widgets by their object name. Clearing the name is what keeps a
    // window that is still waiting to be freed from being taken for the new one.
    host->setObjectName(QString());
    if (host->DockClient()) {
        host->DockClient()->DockWidget()->setObjectName(QString());
        host->DockClient()->DockWidget()->hide();
    }
}

// The views on the desktop that count for layouts. Dialogs and the placeholders of a restore are
// left out. ProcessMaskUI relies on this order being the same when windows are saved and when they
// come back.
QList<TFormChild*> TFormMain::HostWindows() const {
    QList<TFormChild*> hosts;
    for (TFormChild* host : TFormChild::Hosts())
        if (host->Frame() && !host->Frame()->GetIsDialog() && !m_placeholders.contains(host))
            hosts << host;
    return hosts;
}

namespace {
// A window of the desktop's own area, or a floating one: neither is in a panel the dock
// states place, so its place and size are kept with the window itself.
bool keepsOwnGeometry(TFormChild* host) {
    if (host->IsMdiChild())
        return true;
    return host->DockClient() && !host->IsDocked() && host->OuterWindow() && host->OuterWindow()->isWindow();
}
}  // namespace

// Writes the desktop to a file. The object name of a window ties its item, geometry and panel
// together with the dock states, so a window without a name cannot be put back in its place.
void TFormMain::SaveLayout(const QString& fileName) {
    TDesktopLayout layout;
    if (rt::TDockServer* dock = DockServer()) {
        layout.DockState = dock->Host()->saveState();
        layout.CentreState = dock->Centre()->saveState();
    }
    // The account status window is not a view host, so it is added under a fixed ID that
    // ConstructRunTimeItem recognises.
    if (TAcctStatusFrm* status = TAcctStatusFrm::Current()) {
        TConstructMeta item;
        item.FrameID = QStringLiteral("Account Status");
        item.Name = status->objectName();
        item.Caption = status->windowTitle();
        item.LayoutData = status->GetLayoutData();
        layout.Items << item;
    }
    for (TFormChild* host : HostWindows()) {
        TConstructMeta item;
        item.FrameID = host->Frame()->GetFrameName();
        item.Name = host->objectName();
        item.Caption = host->GetCustomCaption();
        item.LayoutData = host->GetLayoutData();
        layout.Items << item;
        if (keepsOwnGeometry(host))
            layout.Geometries.append({host->objectName(), host->OuterWindow()->saveGeometry()});
        // A docked window is stored with the number of its panel and a floating one with -1, which
        // LoadLayout does not dock. Windows of the desktop's own area have no entry.
        if (!host->IsMdiChild() && host->DockClient() && DockServer())
            layout.Panels.append({host->objectName(),
                                  host->IsDocked()
                                      ? DockServer()->PanelOf(host->DockClient()->DockWidget())
                                      : -1});
    }
    layout.Language =
        TUserConfigMgr::GetInstance().GetIntValue(kPreference, QStringLiteral("Language"));
    layout.Mode = DockServer() && !MdiArea() ? 0 : 1;
    QString error;
    if (!layout.Save(fileName, &error))
        zubLogMsg(error, zubLogInfo);
}

// Restores a desktop in fixed steps: make the windows, put them into their panels, restore the
// dock states, then geometries and captions. A file that cannot be loaded returns before anything
// is changed apart from the counts.
void TFormMain::LoadLayout(const QString& fileName, bool, bool isDefaultLayout) {
    TKx2MainControl::GetInstance().RefreshFrameListCount();
    TDesktopLayout layout;
    QList<int> skipped;
    if (!layout.Load(fileName, &skipped))
        return;
    m_layoutFile = fileName;
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // Tells other parts that windows are being made by a restore and not by the user. It is reset
    // by the guard below on every way out, exceptions included.
    profile.LayoutRestoring = true;
    // Whatever happens below, the restore flag goes back and the menu comes back.
    struct Restore {
        TFormMain* form;
        ~Restore() {
            TKx2ApplicationProfile::GetInstance().LayoutRestoring = false;
            // The placeholders have served their purpose once the states are restored. They give
            // up their names before they close, like every other window that leaves the desktop.
            for (const QPointer<TFormChild>& placeholder : form->m_placeholders)
                if (placeholder) {
                    forgetLayoutName(placeholder);
                    placeholder->close();
                }
            form->m_placeholders.clear();
        }
    } restore{this};
    // Items that cannot be read cost one window each and not the whole desktop.
    for (int index : skipped)
        zubLogMsg(QStringLiteral("Layout item %1 of %2 skipped: its layout data cannot be read")
                      .arg(index)
                      .arg(fileName),
                  zubLogError);
    const bool onDemand = profile.SupervisorMode && profile.LoadOnDemand;
    for (TConstructMeta item : layout.Items) {
        item.FrameID = TDesktopLayout::MapFrameID(item.FrameID, onDemand);
        ConstructRunTimeItem(item, isDefaultLayout);
    }
    if (rt::TDockServer* dock = DockServer()) {
        // Each window first goes to its panel, so the states of the desktop and of its
        // centre find it where they place it. The windows of a panel wait there as tabs:
        // side by side they could ask more room than the desktop has, and the main window
        // would grow or the saved sizes give way before the states are restored.
        for (const auto& panel : layout.Panels)
            for (TFormChild* host : HostWindows())
                if (host->objectName() == panel.first && host->DockClient() && panel.second >= 0)
                    host->DockClient()->DockIntoPanel(panel.second, true);
        // The dock widgets must exist and be named by now, since restoreState places only those it
        // can find.
        dock->Host()->restoreState(layout.DockState);
        dock->Centre()->restoreState(layout.CentreState);
    }
    for (const auto& geometry : layout.Geometries)
        for (TFormChild* host : HostWindows())
            if (host->objectName() == geometry.first && keepsOwnGeometry(host))
                host->OuterWindow()->restoreGeometry(geometry.second);
    for (TFormChild* host : HostWindows()) {
        // Captions set while restoring reached the window only; the title bar shows them now.
        host->UseCustomCaption = true;
        host->SetCustomCaption(host->GetCustomCaption());
        // Views with an open limit are counted after the restore. The counts were refreshed at the
        // start of the method, so they begin from the present windows.
        if (host->Frame()->GetIsLimitCount())
            TKx2MainControl::GetInstance().HandleFrameLimitCount(host->Frame(), true);
    }
}

// Makes one window of a saved layout. Unknown frame IDs are ignored, for example those of a
// function this user does not have.
void TFormMain::ConstructRunTimeItem(const TConstructMeta& item, bool isDefaultLayout) {
    if (item.FrameID.isEmpty())
        return;
    // The account status window is a plain window of its own, not a view host: it comes back
    // with its place and panels from its bytes.
    if (item.FrameID == QLatin1String("Account Status")) {
        TAcctStatusFrm::DisplayAccountStatusFromLayout(item.LayoutData);
        return;
    }
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(item.FrameID);
    TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
    if (!prototype)
        return;
    if (!prototype->GetIsVisible()) {
        // The user may not see this view, but the dock state mentions its name. An empty host
        // under that name keeps its place, so the sizes of its neighbours come out as saved.
        // LoadLayout's guard closes it afterwards.
        if (!DockServer())
            return;
        auto* host = new TFormChild(nullptr, new TFrameKx2Base(), true);
        host->setObjectName(item.Name);
        if (host->DockClient())
            host->DockClient()->DockWidget()->setObjectName(item.Name);
        m_placeholders << host;
        return;
    }
    TFrameKx2Base* view = prototype->Clone();
    if (!view)
        return;
    // A view that takes part in the Next/Prev switching is entered in its group here, because it
    // is not opened through the usual path.
    if (view->GetIsLoop())
        TKx2MainControl::GetInstance().HandleFrameQueue(view, true);
    // The callbacks are set before the host is made and the layout bytes are read, as both may
    // already trigger them.
    view->OnRegisterShortcut = [this](TFrameKx2Base* sender, int id, bool enable, int value,
                                      rt::TAction* action) {
        HandleRegisterShortcut(sender, id, enable, value, action);
    };
    view->OnActiveChange = [this](TFrameKx2Base* sender, bool active) {
        HandleGlobalShortCutEvent(sender, active);
    };
    auto* host = new TFormChild(nullptr, view, true);
    host->setWindowIcon(windowIcon());
    if (!item.Name.isEmpty()) {
        // Two windows of one name would compete for the same place in the dock state. The later
        // one stays without the saved name and is logged.
        bool taken = false;
        for (TFormChild* other : HostWindows())
            taken |= other != host && other->objectName() == item.Name;
        if (taken) {
            zubLogMsg(QStringLiteral("Duplicate form name exit: ") + item.Name, zubLogError);
        } else {
            host->setObjectName(item.Name);
            if (host->DockClient())
                host->DockClient()->DockWidget()->setObjectName(item.Name);
        }
    }
    try {
        host->SetLayoutData(item.LayoutData);
    } catch (...) {
        // Bad layout bytes leave the view with its defaults.
    }
    view->CustomAction(isDefaultLayout);
    // The saved caption is not put back: each view titles itself in the language of the
    // session (a caption the user typed comes back through the view's own layout bytes).
    host->ShowDefault();
    // The same hook that serves views opened by the user, so a restored view gets its entry in the
    // Window menu too.
    if (OnFormChildCreated)
        OnFormChildCreated(host);
    TKx2EventMgr::GetInstance()->DispatchOnFormShown(host);
}

void TFormMain::AutoSaveLayout(const QString& id) {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    QDir().mkpath(folder);
    SaveLayout(QDir(folder).filePath(QStringLiteral("DockLayout_%1.dmlt").arg(id)));
}

// Loads the user's own layout when there is one and the default otherwise. The last argument tells
// the views which of the two it was.
void TFormMain::AutoLoadLayout(const QString& id) {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    QDir().mkpath(folder);
    const QString own = QDir(folder).filePath(QStringLiteral("DockLayout_%1.dmlt").arg(id));
    if (QFileInfo::exists(own))
        LoadLayout(own, false, false);
    else
        LoadLayout(ProgramFolder() + QStringLiteral("DockLayout_Default.dmlt"), false, true);
}

// Runs a load with the menus disabled. An exception enables them before it is passed on, so a
// failed load cannot leave the desk without menus.
void TFormMain::loadWithMenuOff(const std::function<void()>& load) {
    ToggleMainMenu(false);
    try {
        load();
    } catch (...) {
        ToggleMainMenu(true);
        throw;
    }
    ToggleMainMenu(true);
}

// Completes the start-up after the delay set in FormShow. The outer try covers the layout and the
// notices, and the steps after it run in any case, so the desk becomes usable even when the layout
// fails.
void TFormMain::TimerLoadDefaultDesktop() {
    m_layoutTimer->stop();
    try {
        if (!m_pendingSpread.isEmpty()) {
            QStringList markets;
            for (const QString& name : m_pendingSpread) {
                const QStringList parts = name.split(u'_');
                // The market is the middle part of the table's name: "SPREAD_SEHK_1" gives "SEHK".
                // A name without an underscore is used whole, and one with a single underscore
                // gives nothing. Only markets the user may trade are mentioned.
                QString market = parts.size() == 1 ? name : parts.size() > 2 ? parts[1] : QString();
                if (!market.isEmpty() && !markets.contains(market) &&
                    TKx2BaseSessionModel::GetInstance()->CheckEntitlement(market + QStringLiteral("Trade")))
                    markets << market;
            }
            if (!markets.isEmpty())
                KX2MessageDlg(rt::moduleText(QStringLiteral("Loading spread (%1) error. Reset order "
                                                            "input spread size to 1."))
                                  .arg(markets.join(u',')),
                              rt::mtWarning, rt::mbOK, 0);
        }
        // A layout that fails falls back to the default one. The inner try keeps that failure from
        // skipping the announcements and the consent query below.
        try {
            AutoLoadLayout(userId());
        } catch (const std::exception&) {
            zubLogMsg(QStringLiteral("Auto Load layout failed:") + userId(), zubLogInfo);
            LoadDefaultLayout();
        }
        if (!clientApp(QStringLiteral("AnnouncementURL")).isEmpty())
            showAnnouncement(true, TKx2AnnouncementFrm::Announcement);
        if (!clientApp(QStringLiteral("ConsentForm")).isEmpty() && m_mode == 1 && m_its) {
            // The reply handler is set before the query is sent. The query applies to i-mode and
            // needs the order server.
            m_its->OnLoadConsentResult = [this](TAttrObject* reply, bool) {
                HandleLoadConsentResult(reply);
            };
            m_its->CustomQueryConsentResult(userId());
        }
        if (TUserConfigMgr::GetInstance().GetIntValue(kPreference,
                                                      QStringLiteral("PWDExpireWarningDay"), 0) > 0)
            ShowPwdExpireWarning();
        TKx2EventMgr::GetInstance()->DispatchOnFormShown(this);
        if (!preferenceOn(QStringLiteral("AutoCheckUpdate")) &&
            !preferenceOn(QStringLiteral("NeverShowUpdateAlert")))
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("CheckUpdate"),
                                                           QStringLiteral("IsManualUpdate=n"));
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Load desktop error:") + QString::fromLocal8Bit(e.what()), zubLogInfo);
    }
    ToggleMainMenu(true);
    m_desktopLoaded = true;
    // What did not reconcile while the login loaded the day is told now, on the desk, whatever
    // became of the layout.
    TOrderReconcile::GetInstance().SetOnNotice(
        [this](const QStringList& lines) { ShowReconcileNotice(lines); });
    m_lock->StartTimer();
    // Removes the loading page shortly afterwards. If InitialLoadingPage could not show one, its
    // timer is running or has already done its work.
    if (m_loadingTimer && !m_loadingTimer->isActive()) {
        zubLogMsg(QStringLiteral("Loading page timer has started!"), zubLogInfo);
        m_loadingTimer->start();
    }
}

TFrmLoading* TFormMain::LoadingPage() const {
    return m_loadingPage.data();
}

// Shows the loading page and makes the timer that will take it away. The timer is started here
// only when the page could not be made, and otherwise by TimerLoadDefaultDesktop.
void TFormMain::InitialLoadingPage() {
    if (m_loadingTimer)
        return;
    m_loadingTimer = new QTimer(this);
    m_loadingTimer->setInterval(35);
    connect(m_loadingTimer, &QTimer::timeout, this, [this] { OnTimerLoadingComplete(); });
    try {
        auto* page = new TFrmLoading(this);  // closed and freed by the timer
        page->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_loadingPage = page;
        page->move(frameGeometry().center() - page->rect().center());
        page->show();
        // Painted at once, since the start-up keeps the event loop busy and the page would
        // otherwise stay blank.
        page->repaint();
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Loading page failed:") + QString::fromLocal8Bit(e.what()),
                  zubLogInfo);
        m_loadingTimer->start();
    }
}

// Works as a single shot, as the timer stops itself. For sessions with a quota the figures are
// fetched now, and the caption follows through the quota callback.
void TFormMain::OnTimerLoadingComplete() {
    const auto refreshQuota = [] {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        if (session && session->GetMktDataSourceMode() == 2 && TsubMgr::last())
            TsubMgr::last()->RefreshQuotaInfo();
    };
    m_loadingTimer->stop();
    if (m_loadingPage) {
        m_loadingPage->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        m_loadingPage->hide();
        m_loadingPage->close();
        m_loadingPage->deleteLater();
        m_loadingPage = nullptr;
    }
    refreshQuota();
}

void TFormMain::SaveAsClientDefaultLayout() {
    try {
        AutoSaveLayout(userId());
    } catch (...) {
        zubLogMsg(QStringLiteral("Save Client Default Layout Failed!"), zubLogInfo);
        KX2MessageDlg(rt::moduleText(QStringLiteral("Save Client Default Layout Failed!")), rt::mtError, rt::mbOK, 0);
        return;
    }
    // The desktop looks the same after a save: say that it was kept.
    KX2MessageDlg(rt::moduleText(QStringLiteral("The client default layout has been saved.")), rt::mtInformation,
                  rt::mbOK, 0);
}

// Closes all views before another layout is loaded. The list is taken once, and each window loses
// its layout name before it closes, because it may live on until the event loop frees it.
void TFormMain::closeForms(const QString& what) {
    const QList<TFormChild*> hosts = HostWindows();
    for (TFormChild* host : hosts) {
        QPointer<TFormChild> guard(host);
        if (!guard)
            continue;
        forgetLayoutName(host);
        host->close();
        // Lets the window finish closing before the next one is asked, including work it has
        // posted to the queue.
        QApplication::processEvents();
    }
    // The account status window goes with the views: the layout to load brings its own.
    TAcctStatusFrm::HideAccountStatus();
    QApplication::processEvents();
    zubLogMsg(QStringLiteral("Before/After close all child forms when %1, child form count:%2/%3")
                  .arg(what)
                  .arg(hosts.size())
                  .arg(HostWindows().size()),
              zubLogInfo);
}

void TFormMain::CloseAllScreenForm() {
    closeForms(QStringLiteral("load client default layout"));
}

void TFormMain::LoadClientDefaultLayout() {
    // Loading closes every open view: nothing is closed for a layout that is not there, or
    // without the user's yes.
    const QString own = QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath())
                            .filePath(QStringLiteral("DockLayout_%1.dmlt").arg(userId()));
    if (!QFileInfo::exists(own)) {
        KX2MessageDlg(rt::moduleText(QStringLiteral("No client default layout has been saved.")),
                      rt::mtInformation, rt::mbOK, 0);
        return;
    }
    if (!HostWindows().isEmpty() &&
        KX2MessageDlg(rt::moduleText(QStringLiteral("Close all views and load the client default layout?")),
                      rt::mtConfirmation, rt::mbYesNo, 0) != rt::mrYes)
        return;
    loadClientDefault();
}

// Closes the views and loads the user's layout. Failures are logged and not shown, and they do not
// reach the caller, which may be the unlock.
void TFormMain::loadClientDefault() {
    try {
        CloseAllScreenForm();
        loadWithMenuOff([this] { AutoLoadLayout(userId()); });
    } catch (...) {
        zubLogMsg(QStringLiteral("Load Client Default Layout Failed!"), zubLogInfo);
    }
}

// Loads the built-in default. Other loads use it as their way out after a failure, and it closes
// the views again first, because such a load may have made some of them already.
void TFormMain::LoadDefaultLayout() {
    CloseAllScreenForm();
    try {
        loadWithMenuOff([this] {
            LoadLayout(ProgramFolder() + QStringLiteral("DockLayout_Default.dmlt"), false, true);
        });
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Load Default Layout error:") + QString::fromLocal8Bit(e.what()),
                  zubLogInfo);
        KX2ShowMessage(QStringLiteral("Load Default layout error!"));
    }
}

void TFormMain::LoadMultiDefaultLayout(const QString& fileName) {
    const QString file = ProgramFolder() + QStringLiteral("DefaultLayout/") + fileName;
    CloseAllScreenForm();
    try {
        loadWithMenuOff([this, file] { LoadLayout(file, false, true); });
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Load Multi Default Layout error:") + file + u' ' +
                      QString::fromLocal8Bit(e.what()),
                  zubLogInfo);
        KX2ShowMessage(QStringLiteral("Load Default layout error!"));
    }
}

void TFormMain::RealTimeLoadLayout() {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    QDir().mkpath(folder);
    // Cancelling the dialog gives an empty name. The check comes before any view is closed, so the
    // desktop stays as it is.
    const QString file = QFileDialog::getOpenFileName(
        this, rt::moduleText(QStringLiteral("Load Screen Layout")),
        QDir(folder).filePath(QStringLiteral("DockLayout.mlt")),
        rt::moduleText(QStringLiteral("Layout File")) + QStringLiteral(" (*.mlt)"));
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        KX2ShowMessage(QStringLiteral("File does not exist!"));
        return;
    }
    closeForms(QStringLiteral("real time load desktop"));
    try {
        loadWithMenuOff([this, file] { LoadLayout(file, true, false); });
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Load desktop failed[") + file + QStringLiteral("]:") +
                      QString::fromLocal8Bit(e.what()),
                  zubLogInfo);
        LoadDefaultLayout();
    }
}

void TFormMain::RealTimeSaveLayout() {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    QDir().mkpath(folder);
    QString file = QFileDialog::getSaveFileName(
        this, rt::moduleText(QStringLiteral("Save Screen Layout")),
        QDir(folder).filePath(QStringLiteral("DockLayout.mlt")),
        rt::moduleText(QStringLiteral("Layout File")) + QStringLiteral(" (*.mlt)"));
    if (file.isEmpty())
        return;
    // The extension is added only when the user gave none, so a name such as "desk.old" is kept as
    // typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".mlt");
    SaveLayout(file);
}

// Locks or unlocks the desktop. Locking saves the layout to a file of its own and closes the
// views, so that nothing of them remains behind the lock. Unlocking loads that file and brings the
// front tabs and the active window back.
void TFormMain::ProcessMaskUI(bool unmask) {
    ToggleMainMenu(unmask);
    const QString file = QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath())
                             .filePath(QStringLiteral("UILockLayout.mlt"));
    if (!unmask) {
        QDir().mkpath(TUserConfigMgr::GetInstance().GetUserDocumentPath());
        SaveLayout(file);
        // Positions are remembered and not pointers, as the windows are destroyed below and other
        // objects take their place on unlock.
        m_lockedActiveIndex = HostWindows().indexOf(TFormChild::LastActiveChild.data());
        m_lockedFrontTabs.clear();
        const QList<TFormChild*> shown = HostWindows();
        for (int i = 0; i < shown.size(); ++i) {
            QDockWidget* dock =
                shown[i]->DockClient() ? shown[i]->DockClient()->DockWidget() : nullptr;
            auto* window = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
            // A tab behind another shows nothing of itself; the one in front does.
            if (window && !window->tabifiedDockWidgets(dock).isEmpty() &&
                !dock->visibleRegion().isEmpty())
                m_lockedFrontTabs << i;
        }
        for (TFormChild* host : HostWindows()) {
            forgetLayoutName(host);
            host->close();
            QApplication::processEvents();
        }
        // The closed windows go now: a view whose closing posts more work would otherwise
        // leave them in the window list that the unlock counts its windows by.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
    if (QFileInfo::exists(file)) {
        try {
            loadWithMenuOff([this, file] { LoadLayout(file, true, false); });
            // The layout brings its windows back in the order they were saved.
            const QList<TFormChild*> hosts = HostWindows();
            // The sizes are compared again because a view may have failed to come back. An index
            // outside the list is passed over.
            for (int front : std::as_const(m_lockedFrontTabs))
                if (front < hosts.size() && hosts[front]->DockClient() &&
                    hosts[front]->DockClient()->DockWidget())
                    hosts[front]->DockClient()->DockWidget()->raise();
            // Raised after the front tabs, so the window the user last worked in ends up on top of
            // its group. An index of -1 means that no view was active.
            if (m_lockedActiveIndex >= 0 && m_lockedActiveIndex < hosts.size()) {
                TFormChild* active = hosts[m_lockedActiveIndex];
                active->ActivateForm();
                // A tab of a dock group comes to the front of its group.
                if (active->DockClient() && active->DockClient()->DockWidget())
                    active->DockClient()->DockWidget()->raise();
            }
        } catch (const std::exception& e) {
            zubLogMsg(QStringLiteral("Load desktop failed[") + file + QStringLiteral("]:") +
                          QString::fromLocal8Bit(e.what()),
                      zubLogInfo);
            LoadDefaultLayout();
        }
    } else {
        KX2MessageDlg(rt::moduleText(QStringLiteral("Loading layout error. Client default layout will be loaded.")),
                      rt::mtError, rt::mbOK, 0);
        loadClientDefault();
    }
}

// Changes the language by closing and rebuilding the views. The desktop is saved to a temporary
// file first, then the language is switched, then menus and panels are rewritten, and last the
// file is loaded. Views made before the switch would keep their old texts.
void TFormMain::updateLanguage() {
    try {
        const QString file = ProgramFolder() + QStringLiteral("tmp.dmlt");
        SaveLayout(file);
        for (TFormChild* host : HostWindows()) {
            // Set before closing, so that a view kept as a single instance is really closed and
            // made anew for the new language.
            host->SetSkipSingletonFlag(true);
            forgetLayoutName(host);
            host->close();
            QApplication::processEvents();
        }
        TLanguageControl::GetInstance().ChangeLanguage(
            TUserConfigMgr::GetInstance().GetIntValue(kPreference, QStringLiteral("Language")), 0);
        const QString title = modeTitle(m_mode);
        QApplication::setApplicationDisplayName(userId() + u'-' + title);
        setWindowTitle(QStringLiteral("%1-%2").arg(userId(), title));
        RefreshMainMenu();
        retranslateDesk();
        updateBarMessage();
        try {
            // A layout that fails here is given up without a message, and the steps after it still
            // run.
            loadWithMenuOff([this, file] { LoadLayout(file, false, false); });
        } catch (...) {
        }
        // A view the layout brings back whole keeps the lists and tables it filled before.
        for (TFormChild* host : HostWindows())
            if (host->isVisible()) {
                // Only visible views are translated again. frame may be null in a host without a
                // view, hence the test.
                TLanguageControl::RetranslateItems(host);
                if (TFrameKx2Base* frame = host->Frame())
                    frame->LanguageChanged();
            }
        QFile::remove(file);
        if (m_formShownTimer)
            m_formShownTimer->start();
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("ChangeLanguage: ") + QString::fromLocal8Bit(e.what()), zubLogError);
    }
}

// ---------------------------------------------------------------------------------------
// Lock, close and exit

void TFormMain::ProcessAutoLockNotifyEvent() {
    m_lock->ProcessAutoLockNotifyEvent();
}

void TFormMain::HandleManualLockUI() {
    m_lock->HandleManualLockUI();
}

void TFormMain::MenuLockScreenClick() {
    HandleManualLockUI();
}

// Called by the lock. close() runs FormClose, and the user can refuse there, so the flag and not
// the call tells whether the logout took place.
bool TFormMain::ProcessLogout() {
    close();
    return m_loggedOut;
}

void TFormMain::ActionExitExecute() {
    close();
}

// The window closes only after FormClose agrees. The application's exit is queued, so the close is
// completed before the event loop ends.
void TFormMain::closeEvent(QCloseEvent* event) {
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
}

// Ends the session: question, layout, warning about held commands, logout. It returns false only
// when the user declines, and up to that point nothing has been changed.
bool TFormMain::FormClose() {
    // A second close after the logout, for example during the exit, passes without asking or
    // saving again.
    if (m_loggedOut)
        return true;
    if (preferenceOn(QStringLiteral("QuitConfirm"))) {
        // Its "No Popup Next Time!" box switches the question off for the next close.
        TKX2WarningBox box(this);
        box.SetMessage(QStringLiteral("Confirm Logout?"));
        box.SetTitle(QStringLiteral("Confirm"));
        box.PreferenceKey = QStringLiteral("QuitConfirm");
        if (box.exec() != rt::mrYes)
            return false;
    }
    if (preferenceOn(QStringLiteral("AutoSave"))) {
        try {
            const QDir folder(TUserConfigMgr::GetInstance().GetUserDocumentPath());
            // At the lock all views are closed, and saving now would store an empty desktop. The
            // file written when the lock began is made the user's layout instead. The target is
            // removed first because QFile::rename does not overwrite.
            if (m_lock->LoggedOutFromLock()) {
                const QString target = folder.filePath(QStringLiteral("DockLayout_%1.dmlt").arg(userId()));
                QFile::remove(target);
                QFile::rename(folder.filePath(QStringLiteral("UILockLayout.mlt")), target);
            } else {
                AutoSaveLayout(userId());
            }
        } catch (const std::exception& e) {
            zubLogMsg(QStringLiteral("Application Close auto save error:") +
                          QString::fromLocal8Bit(e.what()),
                      zubLogInfo);
        }
    }
    // A consent reply that arrives while the session ends asks nothing any more (each
    // query keeps the receiver it was asked with, so the flag decides).
    m_closing = true;
    if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
        actions->WarnHeldCommands();
    // A failing logout is logged, and the close goes on. Otherwise a dead server could keep the
    // user from leaving the program.
    try {
        TAppContext::LogoutSession();
        if (m_its)
            m_its->Verified = false;
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found while logout KX2: ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
    m_loggedOut = true;
    return true;
}

// Takes the window apart in dependency order: order listeners, views, request services, item
// callbacks, global hooks, sockets, models and last the managers. An object is released while the
// things it listens on still exist, so moving a step can leave a dangling pointer.
void TFormMain::FormDestroy() {
    // Silences the methods that open boxes or update panels, as closing the links below still
    // reports their loss.
    m_destroying = true;
    // The request list listens on the order feed's items; it goes while they are there.
    m_requestOrderHandle.reset();
    m_approvalOrderHandle.reset();
    if (m_bodTimer)
        m_bodTimer->stop();
    // The views go first: a request book holds the list's requests and, as it goes, lets go
    // of the list's new-request test; the list freed before them left both pointing at freed
    // memory (a free of a bad pointer at exit, now and then).
    for (TFormChild* host : HostWindows()) {
        // Some hosts delete themselves on closing and others do not. The guarded pointer is null
        // in the first case, and in the second the host is deleted here.
        QPointer<TFormChild> guard(host);
        host->close();
        QApplication::processEvents();
        delete guard.data();
    }
    // The global pointer is cleared only if it is this window's list, and before the list is
    // freed.
    if (TZUBReqOrderBaseList::GetInstance() == m_requests.get())
        TZUBReqOrderBaseList::SetInstance(nullptr);
    m_requests.reset();
    m_instanceApproval.reset();
    if (m_barTimer) {
        m_barTimer->stop();
        // Gone for the rest of the window's life: a restore after this must not start it.
        m_barTimer = nullptr;
    }
    if (m_barPanel)
        m_barPanel->OnShownChanged = nullptr;
    // The names must match those used in the AddOnData calls. Each item was registered under one
    // of them, and the loop does not need to know which.
    for (TsubItem* item : m_controlItems)
        for (const QByteArray& procedure :
             {QByteArrayLiteral("HandleIntraDayRefresh"), QByteArrayLiteral("HandleRefreshBOD"),
              QByteArrayLiteral("HandleSummaryUpdate")})
            item->DeleteOnData(procedure, this);
    if (m_tickerItem)
        m_tickerItem->DeleteOnData(QByteArrayLiteral("handelDDSMessage"), this);
    // The index bar listens on an item of the price manager, which goes below.
    delete HSIInfoBar;
    HSIInfoBar = nullptr;
    m_indexBar = nullptr;
    if (TSpreadCollection::HasInstance())
        TSpreadCollection::GetInstance().OnTableLoaded = nullptr;
    GOnGetDerivativeSymbol = nullptr;
    TMultiPriceOptionsFrame::orderSenderFactory() = nullptr;
    TMultiPriceOptionsFrame::resetSharedSender();
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // Takes back the lists lent in FormCreate. Lists that somebody else has installed are left
    // alone.
    if (config.ExchangeList == &m_exchangeList)
        config.ExchangeList = nullptr;
    if (config.ExchangeRuleList == &m_exchangeRuleList)
        config.ExchangeRuleList = nullptr;
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    manager->OnSocketStateChange = nullptr;
    TransactionHistoryControl::Install(nullptr);
    manager->RISKMAN = manager->BOAPI = manager->MARGINCALL = manager->HISD = nullptr;
    manager->STOCKPRCDDS = manager->FUTUREPRCDDS = nullptr;
    // The sockets of the instances keep their clients; the main ones the window made go.
    if (manager->PRCDDS && manager->PRCDDS->client() == m_priceClient.get())
        manager->PRCDDS->AssignedSocket(static_cast<zubServiceClient*>(nullptr));
    if (manager->ORDDEPDDS && manager->ORDDEPDDS->client() == m_depthClient.get())
        manager->ORDDEPDDS->AssignedSocket(static_cast<zubServiceClient*>(nullptr));
    manager->PRCDDS = manager->ORDDEPDDS = nullptr;
    if (m_its && orderITS::GetInstance() == m_its)
        orderITS::SetInstance(nullptr);
    manager->ITS = nullptr;
    manager->FreeAllSocket();
    // The account group window shows the account model's accounts; it goes before the models.
    TKx2AcctGroupList::ResetInstance();
    // The portfolios and price items of the model set listen on the managers' items.
    m_modelSet.reset();
    // The depth source refers to a manager that the next line frees, so the frames are switched
    // away from it first.
    bindOrderDepthSource(nullptr);
    m_managers.clear();
    // The sender control keeps the instance managers by name; they are gone now.
    TMsgSenderControl::ResetInstance();
    if (TSoundAlert::GetInstance() == m_sound.get())
        TSoundAlert::SetInstance(nullptr);
}
