#pragma once

#include "ZubButton.h"
#include "rtColor.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class TFormChild;
namespace rt {
class TDockClient;
}

// Our own drag of a window by its title bar; the dock guides implement it. Begin gets the
// cursor and the grab point inside the window, Move every cursor move, End the drop.
class TCaptionDragHandler {
public:
    virtual ~TCaptionDragHandler() = default;
    virtual void BeginDrag(TFormChild* host, const QPoint& globalPos, const QPoint& grab) = 0;
    virtual void MoveDrag(const QPoint& globalPos, Qt::KeyboardModifiers modifiers) = 0;
    virtual void EndDrag(const QPoint& globalPos, Qt::KeyboardModifiers modifiers) = 0;
};

// The title bar of a view's host window: it draws the caption text in the user's caption
// colours and the row of title-bar buttons at its right end (the standard Close, Learning
// and Change User Preference buttons, then the view's own), tracks their hot and down
// states, shows their hints and fires their clicks. It is the dock widget's title bar, so
// the same bar serves the floating window (frameless) and the docked one; a press on the
// caption starts our own drag. It owns the standard buttons; a view's buttons are the view's.
class TZubCustom : public QWidget {
    Q_OBJECT
public:
    enum { HitCaption = 2, HitNowhere = 0, HitFirstButton = 41 };

    TZubCustom(TFormChild* host, bool isDialog);
    ~TZubCustom() override;

    void SetCustomCaption(const QString& caption);
    QString CustomCaption() const { return m_caption; }
    void SetEnableCloseBtn(bool value);
    void SetEnableLearningBtn(bool flag);
    void SetEnableChangePreferenceBtn(bool flag);
    void SetDockClient(rt::TDockClient* client);
    // Appends a view button, which stays the view's (the bar's when nobody owns it): it leaves
    // the row when it is freed.
    void AddButton(TZubButton* button);
    void SetCaptionFont(const QFont& font);
    const QFont& CaptionFont() const { return m_font; }
    void Invalidate();

    // 41 + list index over a visible button, HitCaption elsewhere on the bar.
    int HitTest(const QPoint& pos) const;
    int GetButtonAtPos(const QPoint& pos) const;
    const QList<TZubButton*>& Buttons() const { return m_buttons; }
    TZubButton* CloseButton() const { return m_buttons.value(0); }
    TZubButton* LearningButton() const { return m_buttons.value(1); }
    int ReservedWidth() const { return m_reservedWidth; }
    // The hint shown now, empty when none.
    QString ShownHint() const;
    QRect TextRect() const;
    // The width the bar needs to show its whole caption beside its buttons.
    int WholeCaptionWidth() const;

    bool EnableCloseBtn = true, EnableLearningBtn = true, EnableChangePreferenceBtn = false;
    bool IsDialog = false;
    rt::TColor ActiveCaptionFontColor = 0xFFFFFF, InactiveCaptionFontColor = 0xFFFFFF;
    rt::TColor ActiveCaptionColor = 0x6A240A, InactiveCaptionColor = 0x808080;
    std::function<void()> OnLearning;
    std::function<void()> OnChangePreference;

    static void SetDragHandler(TCaptionDragHandler* handler);
    static TCaptionDragHandler* DragHandler();

    QSize sizeHint() const override { return QSize(120, 20); }
    QSize minimumSizeHint() const override { return QSize(40, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TZubButton* makeStandard(int id, const QString& hint, const QString& images,
                             std::function<void()> click);
    void layoutButtons();
    void UpdateStatus(const QPoint& pos);
    void showHint(TZubButton* button, bool refresh);
    void hideHint();
    void OnHintTimer();
    bool hostActive() const;

    QPointer<TFormChild> m_host;
    rt::TDockClient* m_dockClient = nullptr;
    QList<TZubButton*> m_buttons;
    int m_pressed = -1;
    int m_reservedWidth = 0;
    int m_reservedCount = 0;
    QString m_caption;
    QFont m_font;
    QLabel* m_hintWindow = nullptr;
    QTimer* m_hintTimer = nullptr;
    bool m_hintExpired = false;
    bool m_dragging = false;
    QPoint m_pressPos;
};
