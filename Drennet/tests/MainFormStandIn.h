#pragma once

#include <QWidget>

// A window of the main window's class: dialogs look for it by that class name.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
