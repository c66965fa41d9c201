#pragma once

#include "ZubButton.h"

#include <QHash>
#include <QString>

// Makes the title-bar buttons the views ask for by kind, and keeps every button image list,
// loaded once per process and shared by all buttons.
class TZubBtnFactory {
public:
    static TZubBtnFactory& GetInstanse();

    // A new button of a kind (0-10, 15-24), nullptr for any other kind; the caller owns it,
    // and the view it is shown on once a host shows it.
    TZubButton* GetButton(int kind);
    // The image callback of every factory button: the images and hint of its Status.
    static void BtnCallBack(TZubButton* button, TZubImageList& images);

    // The image list of a name ("Lock", "Close", ...), empty when the name is unknown.
    TZubImageList Images(const QString& name) const { return m_images.value(name); }
    // Number of image lists made so far (they are made once).
    int LoadedCount() const { return int(m_images.size()); }

private:
    TZubBtnFactory();
    void load(const QString& name, int width = 13);

    QHash<QString, TZubImageList> m_images;
};
