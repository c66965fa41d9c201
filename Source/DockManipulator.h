#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QDockWidget;
class QTimer;
namespace rt {
class TDockClient;
class TDockServer;
}

// The guide images by guide index, loaded once (placeholder artwork: arrows on a panel,
// magenta as the see-through colour).
class TImageListDIB {
public:
    // The normal (active false) or highlighted images of the ten guides.
    static const TImageListDIB& Guides(bool active);
    QPixmap Image(int index) const { return m_images.value(index); }
    int Count() const { return int(m_images.size()); }
    QString LastResource;  // the name of the last image made

private:
    explicit TImageListDIB(bool active);
    QList<QPixmap> m_images;
};

// One guide window: frameless, translucent, always on top, painting its image and fading
// its opacity in 25 ms steps.
class TDockIndicator : public QWidget {
    Q_OBJECT
public:
    TDockIndicator(const TImageListDIB* images, int imageIndex, const TImageListDIB* activeImages);

    void Fade(int targetAlpha, int durationMs);
    void MakeVisible(int alpha);
    void InternalShow(bool show);
    int Alpha() const { return m_alpha; }
    int RemainingTicks() const { return m_ticks; }
    QTimer* FadeTimer() const { return m_fadeTimer; }
    // One tick of the fade (the timer calls it every 25 ms).
    void FadeTick();

    bool Highlighted = false;
    int ImageIndex;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAlpha(int alpha);

    const TImageListDIB* m_images;
    const TImageListDIB* m_activeImages;
    QTimer* m_fadeTimer;
    double m_step = 0;
    int m_target = 0;
    int m_ticks = 0;
    int m_alpha = 255;
};

// The ten guides of one drag: four outer guides at the main window's edges, the centre
// guide, and five inner guides around the docked window or panel under the cursor. The
// guide under the cursor is highlighted and decides the drop.
class TDockManipulator {
public:
    enum { GuideNone = 10 };

    // dragClient: the dock client of the window being dragged (nullptr: any side goes).
    TDockManipulator(rt::TDockClient* dragClient, rt::TDockServer* server);
    ~TDockManipulator();

    // Shows every guide at that opacity (0 hides), unless Ctrl is held.
    void Show(int alpha, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Hide();
    // The window or panel under the cursor: a docked window, or a panel (0-4) when no
    // window is under the cursor.
    void SetTargetControl(QDockWidget* window, int panel, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    int FindDockStyle(const QPoint& screenPos) const;
    void SetActiveStyle(int index);
    bool StyleEnabled(int index) const;
    QRect GetDockRect(int index) const;
    void RefreshDockIndicators(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Re-reads the main window's bounds (it was resized).
    void OnHostResize();

    int ActiveStyle() const { return m_activeStyle; }
    bool OuterOnly() const { return m_outerOnly; }
    QDockWidget* TargetWindow() const;
    int TargetPanel() const { return m_targetPanel; }
    TDockIndicator* Indicator(int index) const { return m_indicators.value(index); }

private:
    rt::TDockClient* m_dragClient;
    QPointer<rt::TDockServer> m_server;
    QList<TDockIndicator*> m_indicators;
    int m_activeStyle = GuideNone;
    QRect m_hostRect;
    QPoint m_hostOrigin;
    QRect m_targetRect;      // main-window client coordinates
    QPoint m_targetOrigin;   // main-window client coordinates
    QPointer<QDockWidget> m_targetWindow;
    int m_targetPanel = -1;
    bool m_outerOnly = true;
};
