#pragma once

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace rt {

// Every modal question and notice of the program goes through ShowDialog, so a test can answer
// it through the hook and no unattended run ever waits on a window nobody will press.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// One bit per button, so a set of buttons is written mbYes | mbNo.
enum TMsgDlgBtn {
    mbNone = 0,  // "no default button chosen"; never a button of a dialog
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
    mbClose = 1 << 11,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// The usual button sets.
inline constexpr TMsgDlgButtons mbYesNo = TMsgDlgButtons(mbYes | mbNo);
inline constexpr TMsgDlgButtons mbYesNoCancel = TMsgDlgButtons(mbYes | mbNo | mbCancel);
inline constexpr TMsgDlgButtons mbOKCancel = TMsgDlgButtons(mbOK | mbCancel);
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = TMsgDlgButtons(mbAbort | mbRetry | mbIgnore);

// Modal results.
enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// The parts of a confirmation form beyond text and buttons: the remembered-choice key, the
// trading password, the tint, the large caption and the split-quantity rows. Whoever answers
// the form (a hook, or the form itself) fills the answer fields.
struct DialogForm {
    QString popupKey;  // Preference key behind "Don't popup again!"; empty hides it
    bool showPassword = false;
    int boxColour = 0;  // $00BBGGRR; 0 keeps the form's colours
    QString bigCaption;
    int focusKind = 0;  // 0 and 2 OK first, 3 Cancel first
    // The split-quantity rows offered (empty: a plain confirmation), the order's whole
    // quantity and its lot size.
    QList<qint64> splitRows;
    qint64 totalQty = 0;
    qint64 lotSize = 0;
    // --- answers ---
    QString password;
    QList<qint64> quantities;  // the rows as confirmed
    bool noPopup = false;      // "Don't popup again!" ticked
};

struct DialogRequest {
    QString caption;  // empty: the caption of the dialog type (see dialogCaption)
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = mbOK;
    TMsgDlgBtn defaultButton = mbNone;  // mbNone: the platform's choice (OK, else Yes, else Retry)
    QWidget* parent = nullptr;
    int helpCtx = 0;
    // Top-left corner on screen; -1 leaves that coordinate to the platform (centred).
    int x = -1;
    int y = -1;
    // A confirmation form's own parts; shared, so the asker sees the answers a hook gives.
    std::shared_ptr<DialogForm> form;
};

using DialogHook = std::function<int(const DialogRequest&)>;

// Shows the dialog (or hands it to the hook) and returns the modal result of the button pressed.
// The text is read in the user's language first, line by line (see moduleLines): the hook and
// the box see it as the user does.
// Without a hook, on the offscreen platform or without a QApplication, the request is written to
// stderr and unattendedResult() is returned at once.
int ShowDialog(const DialogRequest& request);

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0,
               TMsgDlgBtn defaultButton = mbNone);
// A notice with the application title as caption and a single OK button.
void ShowMessage(const QString& text);

// Shows the form of a request that carries one (the program's confirmation boxes register
// it); without a runner such a request is shown as a plain message box.
using FormRunner = std::function<int(const DialogRequest&)>;
void setFormRunner(FormRunner runner);

// Installs the hook that answers every dialog instead of showing it; returns the previous hook
// so a caller can put it back. An empty function removes the hook.
DialogHook setDialogHook(DialogHook hook);
const DialogHook& dialogHook();

// Builds the message box ShowDialog would show: caption, icon, the buttons in their usual order
// with the default and the Esc button set, placed at x/y when given. After exec(),
// messageDialogResult() gives the modal result of the button that closed it.
std::unique_ptr<QMessageBox> CreateMessageDialog(const DialogRequest& request);
int messageDialogResult(const QMessageBox& box);

// The colour dialog: true with the colour chosen, false when the user cancelled. A hook answers
// it in tests; unattended it is taken as cancelled at once.
struct ColorDialogRequest {
    QWidget* parent = nullptr;
    QString title;
    qint32 color = 0;  // $00BBGGRR to start from; the answer goes back here
};
bool PromptColor(ColorDialogRequest& request);
using ColorDialogHook = std::function<bool(ColorDialogRequest&)>;
ColorDialogHook setColorDialogHook(ColorDialogHook hook);

// Helpers shared by the real dialog and the unattended answer.
QString dialogCaption(const DialogRequest& request);  // "Warning", "Error", ... or the app title
int modalResultOf(TMsgDlgBtn button);                 // mbYes -> mrYes, ...; mbNone -> mrNone
TMsgDlgBtn effectiveDefaultButton(const DialogRequest& request);  // the one focused when shown
// The answer when nobody can press a button: the chosen default, else the non-committal one
// (Cancel, then No), else OK, else the first button of the set.
int unattendedResult(const DialogRequest& request);

}  // namespace rt
