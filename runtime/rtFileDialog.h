#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace rt {

// Every save dialog of the program goes through PromptSaveFile, so a test chooses the file
// through the hook and no unattended run ever waits on a window nobody will use.
struct SaveDialogRequest {
    QWidget* parent = nullptr;
    QString title;
    QString fileName;    // the proposed name (a bare name or a path)
    QString defaultExt;  // without the dot, added when the chosen name has no extension
    // Pairs of description and pattern joined by "|", as in "CSV(*.csv)|*.csv|PDF|*.PDF".
    QString filter;
    bool overwritePrompt = true;
};

// The chosen file, or empty when the user cancelled. A name typed without an extension gets
// the extension of the filter chosen, else the default extension. Without a hook, on the
// offscreen platform or without a QApplication, the request is written to stderr and taken as
// cancelled at once.
QString PromptSaveFile(const SaveDialogRequest& request);

using SaveDialogHook = std::function<QString(const SaveDialogRequest&)>;
// Installs the hook that answers every save dialog; returns the previous one. An empty
// function removes it.
SaveDialogHook setSaveDialogHook(SaveDialogHook hook);

// The filter of a request in Qt's form ("CSV(*.csv) (*.csv);;PDF (*.PDF)").
QString qtFilterOf(const QString& filter);
// The name with the extension of the chosen Qt filter (or the default extension) added when
// it has none.
QString withDefaultExtension(const QString& fileName, const QString& chosenQtFilter,
                             const QString& defaultExt);

}  // namespace rt

namespace rt {

// Every open dialog goes through PromptOpenFile, answered by its hook in tests as the save
// dialog is.
struct OpenDialogRequest {
    QWidget* parent = nullptr;
    QString title;
    QString fileName;
    QString defaultExt;
    QString filter;  // as SaveDialogRequest's
    QString folder;  // where the dialog starts; empty for the working folder
};

// The chosen existing file, or empty when the user cancelled (and, unattended, at once).
QString PromptOpenFile(const OpenDialogRequest& request);

using OpenDialogHook = std::function<QString(const OpenDialogRequest&)>;
OpenDialogHook setOpenDialogHook(OpenDialogHook hook);

}  // namespace rt

namespace rt {

// Every folder choice goes through PromptFolder, answered by its hook in tests as the save
// dialog is.
struct FolderDialogRequest {
    QWidget* parent = nullptr;
    QString title;
    QString folder;  // where the dialog starts; empty for the working folder
};

// The chosen folder (the dialog may make a new one), or empty when the user cancelled (and,
// unattended, at once).
QString PromptFolder(const FolderDialogRequest& request);

using FolderDialogHook = std::function<QString(const FolderDialogRequest&)>;
FolderDialogHook setFolderDialogHook(FolderDialogHook hook);

}  // namespace rt
