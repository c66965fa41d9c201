/*
 * Shows the program's message, input, font and other modal dialogs through one set of functions.
 * The message calls pass through ever fuller overloads until KX2DoMessageDlgPosHelp fills in
 * position and parent and hands the request to rt::ShowDialog. The input, font and general modal
 * calls first look for an installed hook, which answers in place of the user. Without a hook they
 * return a cancelled result on Qt's offscreen platform, where a modal loop would wait for input
 * nobody can give.
 */
#include "KX2Dialogs.h"

#include "rtLanguageModule.h"

#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
KX2InputQueryHook g_inputHook;
KX2FontDialogHook g_fontHook;

int mulDiv(int number, int numerator, int denominator) {
    return int((qint64(number) * numerator + denominator / 2) / denominator);
}
}  // namespace

// Compares the exact class name in the meta object, so this code needs no header of that class; a
// subclass with its own Q_OBJECT would not match.
QWidget* KX2FindMainForm() {
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (qstrcmp(w->metaObject()->className(), "TFormMain") == 0)
            return w;
    return nullptr;
}

// Gives null when the main window is absent or not maximised, so callers must accept a dialog
// without a parent.
QWidget* KX2CentreParent() {
    QWidget* main = KX2FindMainForm();
    return main && main->isMaximized() ? main : nullptr;
}

int KX2MessageDlg(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                  int helpCtx) {
    return KX2MessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, QString());
}

int KX2MessageDlg(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons, int helpCtx,
                  rt::TMsgDlgBtn defaultButton) {
    return KX2MessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, QString(), defaultButton);
}

int KX2MessageDlgPos(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                     int helpCtx, int x, int y) {
    return KX2MessageDlgPosHelp(msg, type, buttons, helpCtx, x, y, QString());
}

int KX2MessageDlgPos(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                     int helpCtx, int x, int y, rt::TMsgDlgBtn defaultButton) {
    return KX2MessageDlgPosHelp(msg, type, buttons, helpCtx, x, y, QString(), defaultButton);
}

int KX2MessageDlgPosHelp(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                         int helpCtx, int x, int y, const QString& helpFileName) {
    return KX2MessageDlgPosHelp(msg, type, buttons, helpCtx, x, y, helpFileName, rt::mbNone);
}

int KX2MessageDlgPosHelp(const QString& msg, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                         int helpCtx, int x, int y, const QString& helpFileName,
                         rt::TMsgDlgBtn defaultButton) {
    rt::DialogRequest dialog;
    dialog.text = msg;
    dialog.type = type;
    dialog.buttons = buttons;
    dialog.defaultButton = defaultButton;
    return KX2DoMessageDlgPosHelp(dialog, helpCtx, x, y, helpFileName);
}

int KX2DoMessageDlgPosHelp(rt::DialogRequest dialog, int helpCtx, int x, int y,
                           const QString& /*helpFileName: there is no help viewer here*/) {
    dialog.helpCtx = helpCtx;
    // Any negative coordinate becomes -1. The parent is set only if both are negative: x = 100
    // with y = -1 keeps the 100 and leaves the request's parent as it came.
    dialog.x = x >= 0 ? x : -1;
    dialog.y = y >= 0 ? y : -1;
    // Centred on its parent means centred on the maximised main window's monitor.
    if (x < 0 && y < 0)
        dialog.parent = KX2CentreParent();
    return rt::ShowDialog(dialog);
}

int KX2ShowMessage(const QString& msg) {
    return KX2ShowMessagePos(msg, -1, -1);
}

int KX2ShowMessagePos(const QString& msg, int x, int y) {
    return KX2MessageDlgPos(msg, rt::mtCustom, rt::mbOK, 0, x, y);
}

// Builds the dialog by hand and returns true only for OK; in every other case value keeps its old
// text.
bool KX2InputQuery(const QString& caption, const QString& prompt, QString& value) {
    // The unique_ptr deletes the dialog and its child widgets on every return, also when the
    // dialog has a parent.
    auto form = std::make_unique<QDialog>(KX2CentreParent());
    form->setWindowTitle(caption);
    QFontMetrics metrics(form->font());
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QChar(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QChar(c);
    // Layout is in dialog units, a quarter of the average letter width and an eighth of the font
    // height, so it grows with the font. With 7 and 16 pixels, hu(180) is 315 and vu(14) is 28.
    int avgWidth = metrics.horizontalAdvance(letters) / 52;
    int charHeight = metrics.height();
    auto hu = [&](int units) { return mulDiv(units, avgWidth, 4); };
    auto vu = [&](int units) { return mulDiv(units, charHeight, 8); };

    auto* label = new QLabel(form.get());
    label->setObjectName(QStringLiteral("Prompt"));
    // Prompts can carry names and texts from elsewhere: shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(prompt);
    label->setWordWrap(true);
    label->setMaximumWidth(hu(164));
    label->move(hu(8), vu(8));
    label->adjustSize();

    auto* edit = new QLineEdit(form.get());
    edit->setObjectName(QStringLiteral("Edit"));
    // Set before the text, so a longer initial value is cut to 255 characters.
    edit->setMaxLength(255);
    // Each part is placed below the one before, since a wrapped prompt can have any height.
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap.
    edit->setGeometry(label->x(), label->geometry().bottom() + 1 + 5, hu(164),
                      edit->sizeHint().height());
    edit->setText(value);
    edit->selectAll();

    int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto* ok = new QPushButton(rt::moduleText(QStringLiteral("OK")), form.get());
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(hu(38), buttonTop, hu(50), vu(14));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, form.get(), &QDialog::accept);
    auto* cancel = new QPushButton(rt::moduleText(QStringLiteral("Cancel")), form.get());
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(hu(92), buttonTop, hu(50), vu(14));
    QObject::connect(cancel, &QPushButton::clicked, form.get(), &QDialog::reject);
    form->setFixedSize(hu(180), cancel->geometry().bottom() + 1 + 13);

    // Starts as cancelled, the result that remains when there is neither a hook nor a visible
    // platform.
    int result = rt::mrCancel;
    if (g_inputHook) {
        // The hook receives the finished form and its edit, so text it enters is read back below
        // just like typed text.
        result = g_inputHook(*form, *edit);
    } else if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        result = form->exec() == QDialog::Accepted ? rt::mrOk : rt::mrCancel;
    }
    if (result != rt::mrOk)
        return false;
    value = edit->text();
    return true;
}

// Returns the replaced hook so that a caller can put it back later; an empty hook restores the
// normal dialog.
KX2InputQueryHook KX2SetInputQueryHook(KX2InputQueryHook hook) {
    KX2InputQueryHook previous = std::move(g_inputHook);
    g_inputHook = std::move(hook);
    return previous;
}

namespace {
KX2ModalHook g_modalHook;
}

// A hook's result is passed on unchanged, so it should use the codes that QDialog::exec() gives.
int KX2ShowModal(QDialog& dialog) {
    if (g_modalHook)
        return g_modalHook(dialog);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QDialog::Rejected;
    return dialog.exec();
}

KX2ModalHook KX2SetModalHook(KX2ModalHook hook) {
    KX2ModalHook previous = std::move(g_modalHook);
    g_modalHook = std::move(hook);
    return previous;
}

bool KX2FontDialog(QFont& font, QWidget* parent) {
    if (g_fontHook)
        return g_fontHook(font);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    bool ok = false;
    // The choice goes into a separate variable, and font is overwritten only after the user
    // accepts.
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

KX2FontDialogHook KX2SetFontDialogHook(KX2FontDialogHook hook) {
    KX2FontDialogHook previous = std::move(g_fontHook);
    g_fontHook = std::move(hook);
    return previous;
}
