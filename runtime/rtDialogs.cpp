/*
 * Turns a dialog request into an answer, from a test hook, an unattended rule, a registered form
 * or a real message box, tried in that order. The message box path builds its buttons from the
 * request's bit set and tags each with its modal result, which is read back from the clicked
 * button after exec(). The hooks and the form runner live in process-wide slots, so they must be
 * set before the dialog they are to answer is asked for. Colour prompts take a similar but shorter
 * route, with their own hook.
 */
#include "rtDialogs.h"

#include "rtLanguageModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace rt {

namespace {

// Constructed on first use, so a hook can be installed even while other static objects are being
// initialised. An empty function means no hook.
DialogHook& hookSlot() {
    static DialogHook hook;
    return hook;
}

// Buttons in the order the dialog lays them out.
constexpr TMsgDlgBtn kButtonOrder[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                       mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

// These English captions are also the keys CreateMessageDialog hands to moduleText, so changing
// one can lose its translation. The ampersand marks the shortcut letter.
QString buttonCaption(TMsgDlgBtn button) {
    switch (button) {
        case mbYes:
            return QStringLiteral("&Yes");
        case mbNo:
            return QStringLiteral("&No");
        case mbOK:
            return QStringLiteral("OK");
        case mbCancel:
            return QStringLiteral("Cancel");
        case mbAbort:
            return QStringLiteral("&Abort");
        case mbRetry:
            return QStringLiteral("&Retry");
        case mbIgnore:
            return QStringLiteral("&Ignore");
        case mbAll:
            return QStringLiteral("&All");
        case mbNoToAll:
            return QStringLiteral("N&o to All");
        case mbYesToAll:
            return QStringLiteral("Yes to &All");
        case mbHelp:
            return QStringLiteral("&Help");
        case mbClose:
            return QStringLiteral("&Close");
        case mbNone:
            break;
    }
    return QString();
}

// Qt groups a message box's buttons by role according to the platform's layout. Retry and Ignore
// fall through to ActionRole.
QMessageBox::ButtonRole buttonRole(TMsgDlgBtn button) {
    switch (button) {
        case mbYes:
        case mbYesToAll:
        case mbAll:
            return QMessageBox::YesRole;
        case mbNo:
        case mbNoToAll:
            return QMessageBox::NoRole;
        case mbOK:
            return QMessageBox::AcceptRole;
        case mbCancel:
        case mbAbort:
        case mbClose:
            return QMessageBox::RejectRole;
        case mbHelp:
            return QMessageBox::HelpRole;
        default:
            return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon iconOf(TMsgDlgType type) {
    switch (type) {
        case mtWarning:
            return QMessageBox::Warning;
        case mtError:
            return QMessageBox::Critical;
        case mtInformation:
            return QMessageBox::Information;
        case mtConfirmation:
            return QMessageBox::Question;
        case mtCustom:
            break;
    }
    return QMessageBox::NoIcon;
}

// The button that Esc and the window's close box press: Cancel, else No, else OK.
TMsgDlgBtn cancelButton(TMsgDlgButtons buttons) {
    if (buttons & mbCancel)
        return mbCancel;
    if (buttons & mbNo)
        return mbNo;
    if (buttons & mbOK)
        return mbOK;
    // With no Esc button set, QMessageBox applies its own rule: a single RejectRole button takes
    // Esc, which is Abort in an Abort/Retry/Ignore box.
    return mbNone;
}

// Widgets need a full QApplication; the cast also fails when no application object exists at all.
bool canShowWindows() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Name of the dynamic property that carries a button's modal result from CreateMessageDialog to
// messageDialogResult.
constexpr char kResultProperty[] = "modalResult";

}  // namespace

// The caller owns the box. The message text is used as given, because ShowDialog has already put
// it through moduleLines; a direct caller must do that itself.
std::unique_ptr<QMessageBox> CreateMessageDialog(const DialogRequest& request) {
    auto box = std::make_unique<QMessageBox>(request.parent);
    // The box's own title and buttons are the program's texts, read in the user's language.
    box->setWindowTitle(moduleText(dialogCaption(request)));
    // Message texts carry server replies and file names: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    box->setIcon(iconOf(request.type));
    // Either of these may be mbNone, which matches no button in the loop, so Qt's own choice then
    // stands.
    const TMsgDlgBtn def = effectiveDefaultButton(request);
    const TMsgDlgBtn esc = cancelButton(request.buttons);
    for (TMsgDlgBtn b : kButtonOrder) {
        if (!(request.buttons & b))
            continue;
        QPushButton* button = box->addButton(moduleText(buttonCaption(b)), buttonRole(b));
        button->setProperty(kResultProperty, modalResultOf(b));
        if (b == def)
            box->setDefaultButton(button);
        if (b == esc)
            box->setEscapeButton(button);
    }
    // With x = 100, y = -1, no parent, an available area of 1920 x 1080 at the origin and a 400 x
    // 200 box, the box goes to 100, 439 (539 - 100). With both negative it is not moved at all.
    if (request.x >= 0 || request.y >= 0) {
        // Only the coordinates given are fixed; the other one centres as the platform would.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = request.parent ? request.parent->window()->frameGeometry()
                                          : (screen ? screen->availableGeometry() : QRect());
        // The box has not been shown yet, so its size hint stands in for its final size.
        const QSize size = box->sizeHint();
        box->move(request.x >= 0 ? request.x : area.center().x() - size.width() / 2,
                  request.y >= 0 ? request.y : area.center().y() - size.height() / 2);
    }
    return box;
}

int messageDialogResult(const QMessageBox& box) {
    if (const QAbstractButton* clicked = box.clickedButton()) {
        const QVariant result = clicked->property(kResultProperty);
        if (result.isValid())
            return result.toInt();
    }
    // Closed without a button of ours (the window's close box without an Esc button).
    return mrCancel;
}

QString dialogCaption(const DialogRequest& request) {
    if (!request.caption.isEmpty())
        return request.caption;
    switch (request.type) {
        case mtWarning:
            return QStringLiteral("Warning");
        case mtError:
            return QStringLiteral("Error");
        case mtInformation:
            return QStringLiteral("Information");
        case mtConfirmation:
            return QStringLiteral("Confirm");
        case mtCustom:
            break;
    }
    return QGuiApplication::applicationDisplayName();
}

// Button bits and modal results are separate numberings: mbYes is 1 but mrYes is 6. Pass a single
// button, since a combined set matches no case and gives mrNone.
int modalResultOf(TMsgDlgBtn button) {
    switch (button) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        case mbCancel:
            return mrCancel;
        case mbAbort:
            return mrAbort;
        case mbRetry:
            return mrRetry;
        case mbIgnore:
            return mrIgnore;
        case mbAll:
            return mrAll;
        case mbNoToAll:
            return mrNoToAll;
        case mbYesToAll:
            return mrYesToAll;
        case mbHelp:
            return mrHelp;
        case mbClose:
            return mrClose;
        case mbNone:
            break;
    }
    return mrNone;
}

// A requested default that is not among the buttons is ignored. Abort/Retry/Ignore without a
// default gives mbRetry; a lone mbClose gives mbNone.
TMsgDlgBtn effectiveDefaultButton(const DialogRequest& request) {
    if (request.defaultButton != mbNone && (request.buttons & request.defaultButton))
        return request.defaultButton;
    if (request.buttons & mbOK)
        return mbOK;
    if (request.buttons & mbYes)
        return mbYes;
    if (request.buttons & mbRetry)
        return mbRetry;
    return mbNone;
}

// Differs from effectiveDefaultButton on purpose of the answer: Yes/No without a default focuses
// Yes on screen, but gives mrNo here.
int unattendedResult(const DialogRequest& request) {
    if (request.defaultButton != mbNone && (request.buttons & request.defaultButton))
        return modalResultOf(request.defaultButton);
    // Nobody chose: take the answer that commits to nothing.
    if (request.buttons & mbCancel)
        return mrCancel;
    if (request.buttons & mbNo)
        return mrNo;
    if (request.buttons & mbOK)
        return mrOk;
    // Reached by sets such as Abort/Retry/Ignore, where the first match in kButtonOrder gives
    // mrAbort.
    for (TMsgDlgBtn b : kButtonOrder)
        if (request.buttons & b)
            return modalResultOf(b);
    return mrCancel;
}

static FormRunner& formRunnerSlot() {
    static FormRunner runner;
    return runner;
}

int ShowDialog(const DialogRequest& asked) {
    // The program writes its messages in English; each line that is one of its texts is shown
    // in the user's language. A server's reply or a file name has no entry and stays as given,
    // and so does a text the caller has translated already.
    DialogRequest request = asked;
    // Only the copy's text changes. The copy shares the form pointer, so answers written there
    // still reach the asker.
    request.text = moduleLines(asked.text);
    // Copied, so a hook that replaces itself while answering does not destroy the running one.
    if (const DialogHook hook = hookSlot())
        return hook(request);
    // Tested before the form runner, so a form is not opened either when nobody can answer it.
    if (!canShowWindows()) {
        const int result = unattendedResult(request);
        std::fprintf(stderr, "[dialog] %s: %s -> %d (no one to answer)\n",
                     qUtf8Printable(dialogCaption(request)), qUtf8Printable(request.text), result);
        return result;
    }
    if (request.form && formRunnerSlot())
        return formRunnerSlot()(request);
    const std::unique_ptr<QMessageBox> box = CreateMessageDialog(request);
    box->exec();
    return messageDialogResult(*box);
}

void setFormRunner(FormRunner runner) {
    formRunnerSlot() = std::move(runner);
}

// The request has no parent, position or form. The help context reaches only a hook, as the plain
// message box does not read it.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
               TMsgDlgBtn defaultButton) {
    DialogRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.helpCtx = helpCtx;
    request.defaultButton = defaultButton;
    return ShowDialog(request);
}

// mtCustom gives the box no icon and makes dialogCaption fall back to the application's display
// name.
void ShowMessage(const QString& text) {
    MessageDlg(text, mtCustom, mbOK);
}

DialogHook setDialogHook(DialogHook hook) {
    DialogHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

// Refers to the live slot, so a later setDialogHook changes what the reference sees; copy it to
// keep the current hook.
const DialogHook& dialogHook() {
    return hookSlot();
}

namespace {

ColorDialogHook& colorHookSlot() {
    static ColorDialogHook hook;
    return hook;
}

}  // namespace

ColorDialogHook setColorDialogHook(ColorDialogHook hook) {
    ColorDialogHook previous = std::move(colorHookSlot());
    colorHookSlot() = std::move(hook);
    return previous;
}

// The hook receives the caller's own request and can write the chosen colour into it.
bool PromptColor(ColorDialogRequest& request) {
    if (const ColorDialogHook hook = colorHookSlot())
        return hook(request);
    if (!canShowWindows()) {
        std::fprintf(stderr, "[dialog] colour \"%s\" taken as cancelled\n",
                     qUtf8Printable(request.title));
        return false;
    }
    // Red is the lowest byte: 0x00FF8000 splits into red 0, green 128 and blue 255. The top byte
    // is ignored.
    const QColor start(request.color & 0xFF, (request.color >> 8) & 0xFF,
                       (request.color >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, request.parent, request.title);
    // An invalid colour means the user cancelled; the request keeps its starting colour.
    if (!chosen.isValid())
        return false;
    request.color = qint32(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    return true;
}

}  // namespace rt
