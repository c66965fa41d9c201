// The files of the user folder the desktop reads at logon: the saved layout and the keyboard
// and joystick maps, each read by its own loader from a file holding the input.
#include "DesktopLayout.h"
#include "FuzzSupport.h"
#include "Kx2ShortcutShares.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString file = fuzz::toFile(data, size, QStringLiteral("input.dmlt"));
    if (file.isEmpty())
        return 0;
    TDesktopLayout layout;
    QList<int> skipped;
    layout.Load(file, &skipped);
    // What was read goes back as the writer writes it and reads the same again.
    if (layout.Items.size() > TDesktopLayout::MaxLayoutItems)
        std::abort();
    const QString again = file + QStringLiteral(".again");
    if (layout.Save(again)) {
        TDesktopLayout read;
        read.Load(again);
        if (read.Items.size() != layout.Items.size())
            std::abort();
        for (int i = 0; i < read.Items.size(); ++i)
            if (read.Items[i].Caption != layout.Items[i].Caption ||
                read.Items[i].LayoutData != layout.Items[i].LayoutData)
                std::abort();
    }
    LoadKeyboardMapFile(file);
    LoadJoystickMapFile(file);
    return 0;
}
