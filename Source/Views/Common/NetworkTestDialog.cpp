/*
 * Hosts a network test frame that is handed in after construction, and centres itself on the
 * screen of a maximized main window.
 */
#include "NetworkTestDialog.h"

#include "NetworkTest.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

TNetworkTestDialogForm::TNetworkTestDialogForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NetworkTestDialogForm"));
    setWindowTitle(QStringLiteral("Network Test"));
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(466, 221);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes after the resize, because the centring works with the dialog's present size.
    placeOnMainWindowScreen();
}

void TNetworkTestDialogForm::SetNetworkTest(TNetworkTest* frame) {
    m_frame = frame;
    // A null frame only resets what NetworkTest() answers; the layout is left alone.
    if (!frame)
        return;
    frame->setParent(this);
    layout()->addWidget(frame);
}

void TNetworkTestDialogForm::placeOnMainWindowScreen() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The main window is found by its class name, so its header is not needed here. If it is
        // not maximized, the dialog is not moved.
        if (qstrcmp(window->metaObject()->className(), "TFormMain") != 0 || !window->isMaximized())
            continue;
        QScreen* screen = window->screen();
        if (!screen)
            return;
        QRect area = geometry();
        area.moveCenter(screen->geometry().center());
        move(area.topLeft());
        return;
    }
}
