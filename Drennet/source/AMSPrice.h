#pragma once

#include <QWidget>

class QAction;
class TAMSPriceFr;

// A window of its own around one full quote frame, with two sizing choices added at the top
// of the frame's context menu: fit the window to the frame, or fit the frame's font to the
// window. Closing the window frees it.
class TAMSPrice : public QWidget {
    Q_OBJECT
public:
    explicit TAMSPrice(QWidget* owner = nullptr);
    ~TAMSPrice() override;

    // The frame switched codes: the caption follows a non-empty code.
    void processUpdate(void* sender);
    void AutoResizeExecute();
    void AutoResizeFontExecute();

    TAMSPriceFr* AMSPrice;
    QAction* AutoResizeAction;
    QAction* AutoResizeFontAction;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillWindow(bool fill);
    void fitToFrame();

    // False while the window sizes itself to the frame.
    bool m_frameFills = true;
};
