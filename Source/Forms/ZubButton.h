#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

// The three images of a title-bar button: 0 normal, 1 down, 2 hot. Loaded once and shared
// by every button that shows them.
using TZubImageList = std::shared_ptr<const QList<QPixmap>>;

// One small image button of a title bar. Views get them from TZubBtnFactory, flip Status in
// their OnClick and the factory's image callback shows the image and hint of that status.
// The caption painter (floating and dialog windows) and the docked title bar draw the same
// objects; the view that shows a button owns it.
class TZubButton : public QObject {
    Q_OBJECT
public:
    explicit TZubButton(QObject* parent = nullptr) : QObject(parent) {}

    int ButtonID = -1;
    int ImageLeft = 0, ImageTop = 0;
    int Width = 0, Height = 0;
    int Left = 0, Top = 0;  // where it was drawn last, in title-bar coordinates
    int State = 0;          // 0 normal, 1 hot, 2 down
    TZubImageList Images;
    QString Hint;
    bool UseGetImage = false;
    int Status = -1;
    std::function<void(TZubButton* button)> OnClick;
    std::function<void(TZubButton* button, TZubImageList& images)> OnGetImage;
    bool Visible = true;
    QString FixedHint;

    // The images to draw now: Images, or what OnGetImage gives when the button asks it.
    TZubImageList CurrentImages() {
        TZubImageList images = Images;
        if (UseGetImage && OnGetImage)
            OnGetImage(this, images);
        return images;
    }
};
