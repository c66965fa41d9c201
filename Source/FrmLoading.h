#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// The borderless loading page shown over the main window while the first desktop loads:
// the branding picture with "Loading, please wait..." and the loading animation.
class TFrmLoading : public QWidget {
    Q_OBJECT
public:
    explicit TFrmLoading(QWidget* parent = nullptr);

    void InitUI();

    QWidget* pnlWait;
    QLabel* LoadingJpgImg;
    QLabel* loadingLabel;
    QLabel* loadingGifImg;
    QMovie* Animation = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
