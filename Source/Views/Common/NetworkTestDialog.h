#pragma once

#include <QDialog>

class TNetworkTest;

// The dialog that hosts a network test frame, filling it.
class TNetworkTestDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TNetworkTestDialogForm(QWidget* parent = nullptr);

    // Puts the frame in the dialog (the dialog becomes its parent).
    void SetNetworkTest(TNetworkTest* frame);
    TNetworkTest* NetworkTest() const { return m_frame; }

private:
    void placeOnMainWindowScreen();

    TNetworkTest* m_frame = nullptr;
};
