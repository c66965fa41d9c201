#include "DialogPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace dialogplacement {

QWidget* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("TFormMain"))
            return widget;
    return nullptr;
}

void PlaceDialog(QWidget* dialog) {
    QWidget* main = MainWindow();
    if (!dialog || !main || !main->isMaximized() || !main->screen())
        return;
    dialog->move(main->screen()->geometry().center() - dialog->rect().center());
}

void CentreOnMainWindow(QWidget* dialog) {
    PlaceDialog(dialog);
    QWidget* main = MainWindow();
    if (!dialog || !main || !main->isVisible())
        return;
    dialog->move(main->frameGeometry().center() - dialog->rect().center());
}

}  // namespace dialogplacement
