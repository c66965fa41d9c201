/*
 * Asks the user for a file to save, a file to open or a folder. The prompts share one order: an
 * installed hook answers alone, otherwise an unattended run is logged and taken as cancelled, and
 * only then does a Qt dialog open. The hooks sit in function-local statics, one for each kind of
 * prompt, shared by the whole program. File filters are converted to Qt's form on the way in.
 */
#include "rtFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace rt {

namespace {

SaveDialogHook& saveHookSlot() {
    static SaveDialogHook hook;
    return hook;
}


// Widgets need a QApplication, so a plain QCoreApplication, or none, counts as unattended. That is
// tested first, so the platform name is read only when a GUI application exists.
bool unattended() {
    return !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
           QGuiApplication::platformName() == QLatin1String("offscreen");
}

}  // namespace

SaveDialogHook setSaveDialogHook(SaveDialogHook hook) {
    // A moved-from function has unspecified content, so the slot is assigned straight after.
    SaveDialogHook previous = std::move(saveHookSlot());
    saveHookSlot() = std::move(hook);
    return previous;
}

QString qtFilterOf(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Parts are taken in pairs and a last one without a partner is dropped, so an empty filter
    // gives an empty string. "CSV(*.csv)|*.csv|PDF|*.PDF" becomes "CSV(*.csv);;PDF (*.PDF)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // A description that already ends with its patterns is shown as it is.
        const QString tail = u'(' + patterns + u')';
        // The comparison sees the patterns after ";" became a space: "Images(*.jpg;*.png)" does
        // not end with "(*.jpg *.png)", so that is added.
        entries << (parts[i].endsWith(tail) ? parts[i] : parts[i] + u' ' + tail);
    }
    return entries.join(QStringLiteral(";;"));
}

QString withDefaultExtension(const QString& fileName, const QString& chosenQtFilter,
                             const QString& defaultExt) {
    // Whatever follows the last dot counts as an extension, so "v1.2" is left alone.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // Only a filter ending in one plain pattern supplies the extension: with "PDF (*.PDF)",
    // "report" becomes "report.PDF". "(*.jpg *.png)" and "(*.*)" do not match, so defaultExt is
    // used.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)$"));
    const QRegularExpressionMatch match = pattern.match(chosenQtFilter);
    const QString ext = match.hasMatch() ? match.captured(1) : defaultExt;
    return ext.isEmpty() ? fileName : fileName + u'.' + ext;
}

QString PromptSaveFile(const SaveDialogRequest& request) {
    if (const SaveDialogHook& hook = saveHookSlot())
        return hook(request);
    if (unattended()) {
        std::fprintf(stderr, "Save dialog \"%s\" (%s) taken as cancelled\n",
                     qPrintable(request.title), qPrintable(request.fileName));
        return QString();
    }
    QFileDialog dialog(request.parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(qtFilterOf(request.filter));
    // Qt is to add no suffix of its own here, because withDefaultExtension chooses one by the
    // filter selected.
    dialog.setDefaultSuffix(QString());
    dialog.selectFile(request.fileName);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return withDefaultExtension(dialog.selectedFiles().first(), dialog.selectedNameFilter(),
                                request.defaultExt);
}

}  // namespace rt

namespace rt {

namespace {
OpenDialogHook& openHookSlot() {
    static OpenDialogHook hook;
    return hook;
}
}  // namespace

OpenDialogHook setOpenDialogHook(OpenDialogHook hook) {
    OpenDialogHook previous = std::move(openHookSlot());
    openHookSlot() = std::move(hook);
    return previous;
}

QString PromptOpenFile(const OpenDialogRequest& request) {
    if (const OpenDialogHook& hook = openHookSlot())
        return hook(request);
    if (unattended()) {
        std::fprintf(stderr, "Open dialog \"%s\" (%s) taken as cancelled\n",
                     qPrintable(request.title), qPrintable(request.fileName));
        return QString();
    }
    QFileDialog dialog(request.parent, request.title, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFilterOf(request.filter));
    // Here the dialog adds the extension itself, as the typed name has to match an existing file
    // before it is accepted.
    dialog.setDefaultSuffix(request.defaultExt);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace rt

namespace rt {

namespace {
FolderDialogHook& folderHookSlot() {
    static FolderDialogHook hook;
    return hook;
}
}  // namespace

FolderDialogHook setFolderDialogHook(FolderDialogHook hook) {
    FolderDialogHook previous = std::move(folderHookSlot());
    folderHookSlot() = std::move(hook);
    return previous;
}

QString PromptFolder(const FolderDialogRequest& request) {
    if (const FolderDialogHook& hook = folderHookSlot())
        return hook(request);
    if (unattended()) {
        std::fprintf(stderr, "Folder dialog \"%s\" taken as cancelled\n", qPrintable(request.title));
        return QString();
    }
    return QFileDialog::getExistingDirectory(request.parent, request.title, request.folder,
                                             QFileDialog::ShowDirsOnly);
}

}  // namespace rt
