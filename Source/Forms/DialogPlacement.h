#pragma once

class QWidget;

// Where the program's own dialogs open. A dialog left alone opens over its owner; on a
// maximised main window it opens in the middle of that window's monitor instead, so that a
// trader with several monitors finds it where he works.
namespace dialogplacement {

// The main window, or nil before it exists (tests, start-up).
QWidget* MainWindow();

// Moves the dialog to the centre of the main window's monitor when the main window is
// maximised; otherwise leaves it where it is.
void PlaceDialog(QWidget* dialog);

// Centres the dialog on the main window, wherever the main window is; without one, the
// placement above.
void CentreOnMainWindow(QWidget* dialog);

}  // namespace dialogplacement
