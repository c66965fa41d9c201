#pragma once

#include "ChartConst.h"
#include "ChartLoader.h"
#include "DrawingObject.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCursor;
// A drawing tool's cursor from the package's resources: "Eraser", "Fibonacci", "GannAngles",
// "FibTimeZone"; the cross when the image is missing.
QCursor ChartCursor(const QString& name);

// The chart page's control: plots the loader's chart once into an off-screen image and
// copies it to the screen in one step; crosshair, rubber bands and highlights are drawn on a
// copy of that image, never by plotting again. It keeps the user drawings of every symbol.
class TChartControl : public QWidget {
    Q_OBJECT
public:
    explicit TChartControl(QWidget* owner = nullptr);
    ~TChartControl() override;

    void SetInteractionMode(TInteractionMode mode);
    // Plots keeping an active zoom.
    void Plot();
    void Plot(bool reload);
    // A wheel turn routed from the frame; true when the chart took it.
    bool MouseWheel(int delta);

    QString GetUserLineData(const QString& symbol) const;
    void SetUserLineData(const QString& symbol, const QString& text);
    int DrawingCount() const { return int(m_drawings.size()); }
    const TDrawingObject* Drawing(int i) const { return m_drawings[size_t(i)].get(); }

    TChartLoader* Loader() { return &m_loader; }
    const QImage& Buffer() const { return m_buffer; }
    // What the screen shows now: the buffer or the copy with the pointer's feedback on it.
    const QImage& Screen() const { return m_screen; }
    bool Zoomed() const { return m_zoomed; }

    bool extendedLength = true;
    bool straightLine = false;
    int liveRedrawInterval = 0;
    std::function<void()> OnStartDataLoading, OnDataLoadCompleted, OnChartMouseLeave;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    void SaveChartToBuffer();
    void RestoreChartFromBuffer();
    void DrawMessageBox(const QString& text);
    void DrawUserLines(QPainter& p);
    void CrossHair(int x, int y);
    void LiveUpdate();
    TDrawingObject* GetUserObjectAt(int x, int y, bool linesOnly) const;
    const TMultiChartPanel* PanelOfType(int panelType) const;
    int PanelTypeAt(int x, int y) const;
    QRect PanelBound(const TMultiChartPanel& panel) const { return panel.plot.adjusted(1, 1, -1, -1); }
    TDrawingCallbacks Callbacks();
    void zoomWindowTo(rt::TDateTime from, rt::TDateTime to);

    TChartLoader m_loader;
    QImage m_buffer, m_screen;
    TInteractionMode m_mode = imNone;
    bool m_loading = false, m_notFound = false, m_zoomed = false, m_replot = true;
    QPoint m_press, m_lastMouse;
    bool m_leftDown = false;
    rt::TDateTime m_baseFrom = 0, m_baseTo = 0, m_zoomFrom = 0, m_zoomTo = 0;
    std::vector<std::unique_ptr<TDrawingObject>> m_drawings;
    std::vector<TDrawingObject*> m_visible;
    TUserLine* m_copySource = nullptr;
    std::unique_ptr<TDrawingObject> m_pending;
    QElapsedTimer m_sinceLive;
    QTimer m_trailing;
};
