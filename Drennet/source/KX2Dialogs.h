#pragma once

#include "rtDialogs.h"

#include <QString>

#include <functional>

class QDialog;
class QFont;
class QLineEdit;
class QWidget;

// The message dialogs and the one-line prompt of the whole program. A dialog to be centred
// opens on the monitor of the main window when that window is maximised, so on a desk of
// several monitors it appears where the user works.

// The top-level window of class "TFormMain", or nullptr.
QWidget* KX2FindMainForm();
// The main window when it exists and is maximised: the window to centre dialogs on.
QWidget* KX2CentreParent();

int KX2MessageDlg(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                  int helpCtx);
int KX2MessageDlg(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons, int helpCtx,
                  rt::TMsgDlgBtn defaultButton);
int KX2MessageDlgPos(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                     int helpCtx, int x, int y);
int KX2MessageDlgPos(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                     int helpCtx, int x, int y, rt::TMsgDlgBtn defaultButton);
int KX2MessageDlgPosHelp(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                         int helpCtx, int x, int y, const QString& helpFileName);
int KX2MessageDlgPosHelp(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                         int helpCtx, int x, int y, const QString& helpFileName,
                         rt::TMsgDlgBtn defaultButton);
// Places the built dialog (x, y >= 0 set that edge; both negative centre it by the rule
// above) and shows it through the runtime's dialog entry point.
int KX2DoMessageDlgPosHelp(rt::DialogRequest dialog, int helpCtx, int x, int y,
                           const QString& helpFileName);
int KX2ShowMessage(const QString& msg);
int KX2ShowMessagePos(const QString& msg, int x, int y);

// A caption, a prompt and an edit box with OK and Cancel. True with the edited text in value
// when confirmed; false with value unchanged otherwise.
bool KX2InputQuery(const QString& caption, const QString& prompt, QString& value);

// Answers the prompt instead of showing it (tests): gets the built dialog and its edit box,
// returns the modal result. Without a hook, where no one can answer (offscreen), the prompt
// is cancelled. Returns the previous hook.
using KX2InputQueryHook = std::function<int(QDialog& dialog, QLineEdit& edit)>;
KX2InputQueryHook KX2SetInputQueryHook(KX2InputQueryHook hook);

// Runs a built modal dialog of the package (the column dialog, ...) and answers its
// QDialog result. Where no one can answer (offscreen, without a hook) it is rejected.
int KX2ShowModal(QDialog& dialog);
// Answers modal dialogs instead of showing them (tests); returns the previous hook.
using KX2ModalHook = std::function<int(QDialog& dialog)>;
KX2ModalHook KX2SetModalHook(KX2ModalHook hook);
// The platform's font dialog, opened with font. True with the chosen font in font; false,
// font unchanged, when cancelled or where no one can answer (offscreen, without a hook).
bool KX2FontDialog(QFont& font, QWidget* parent);
// Answers the font dialog instead of showing it (tests); returns the previous hook.
using KX2FontDialogHook = std::function<bool(QFont& font)>;
KX2FontDialogHook KX2SetFontDialogHook(KX2FontDialogHook hook);
