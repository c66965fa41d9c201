#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One saved window of a desktop layout, as the reader hands it to the window that recreates
// it: the view's frame ID, the host window's component name (the dock tree refers to the
// window by it), its caption and the view's layout bytes.
struct TConstructMeta {
    QString FrameID;
    QString Name;
    QString Caption;
    QByteArray LayoutData;
};

// The desktop layout file: an INI text file written in one piece through the runtime INI
// class. It holds the dock tree (section "DockTree": the saved dock states of the desktop
// and its centre panel as hexadecimal text, the dock panel of each window, and the MDI
// geometries of the windows), one section "ExtraInfo\Item<i>"
// per saved window and the section "ExtraInfo" with Count, Language and Mode. The same form
// serves the user's layout, the default layouts, the UI lock and the language reload.
class TDesktopLayout {
public:
    // What the main window saves.
    QByteArray DockState;                          // QMainWindow::saveState of the desktop
    QByteArray CentreState;                        // and of its centre panel
    QList<QPair<QString, QByteArray>> Geometries;  // window name -> saved geometry
    QList<QPair<QString, int>> Panels;             // window name -> dock panel, -1 floating
    QList<TConstructMeta> Items;
    int Language = 0;
    int Mode = 0;  // 0 dock mode, 1 MDI

    // Layout bytes above this are refused: a file edited by hand cannot make the reader
    // allocate without bound.
    static constexpr int MaxLayoutDataSize = 16 * 1024 * 1024;
    // Items of a layout beyond this are not read: no desktop holds so many windows.
    static constexpr int MaxLayoutItems = 1000;

    // Writes the layout to a temporary file beside FileName and then moves it in place; the
    // old file survives any failure before its delete. False with the log line's text in
    // error when nothing was written or the old file could not be replaced (the temporary
    // file then stays).
    bool Save(const QString& fileName, QString* error = nullptr) const;

    // Reads a layout; false when the file does not exist. Items whose layout bytes cannot
    // be read (a Size beyond what its hexadecimal text holds or above the bound, or text
    // that is not hexadecimal) are left out and their numbers listed in skipped. Items the
    // count names but the file does not hold, or that name no view, are left out with a
    // Warning in the log.
    bool Load(const QString& fileName, QList<int>* skipped = nullptr);

    // The frame ID a restored item opens: with the supervisor's load-on-demand the SA views
    // take the place of the order book and the quick pad, and the other way round.
    static QString MapFrameID(const QString& frameId, bool supervisorOnDemand);

    // The layout bytes of an item: Size bytes from the hexadecimal text (an odd-length text
    // gets a leading "0"). False when Size is negative, above MaxLayoutDataSize or more
    // than the text holds, or when the text is not hexadecimal.
    static bool HexToLayoutData(const QString& hex, int size, QByteArray& out);
    // A window caption as the file stores it: as it stands when it is ASCII, else as
    // "=?UTF-8?B?<base64 of its UTF-8>?=", so every caption comes back whatever the code
    // pages of the writer and the reader. Any other text (old files) reads as it stands.
    static QString EncodeCaption(const QString& caption);
    static QString DecodeCaption(const QString& text);
    // Two upper-case digits per byte, no separators.
    static QString LayoutDataToHex(const QByteArray& data);

    // Where the save goes first: FileName, the time as "yyyyMMddhhmmss", "-" and 0-99.
    static QString TemporaryName(const QString& fileName);
};
