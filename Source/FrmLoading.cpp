/*
 * Builds a frameless page with a picture above a line of text and a small animation, and loads
 * both images from the branding settings each time the page is shown. The constructor only lays
 * out empty labels; showEvent calls InitUI, which fills them, so a missing image leaves its label
 * blank and the text still appears.
 */
#include "FrmLoading.h"

#include "KX2AppInfoSettings.h"
#include "zubLog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

TFrmLoading::TFrmLoading(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("FrmLoading");
    resize(409, 310);
    pnlWait = new QWidget(this);
    pnlWait->setObjectName("pnlWait");
    LoadingJpgImg = new QLabel(pnlWait);
    LoadingJpgImg->setObjectName("LoadingJpgImg");
    LoadingJpgImg->setScaledContents(true);
    loadingLabel = new QLabel("Loading, please wait...", pnlWait);
    loadingLabel->setObjectName("loadingLabel");
    QFont font("Tahoma");
    font.setPixelSize(16);
    loadingLabel->setFont(font);
    loadingLabel->setAlignment(Qt::AlignCenter);
    loadingGifImg = new QLabel(pnlWait);
    loadingGifImg->setObjectName("loadingGifImg");
    loadingGifImg->setFixedSize(22, 22);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlWait);
    auto* wait = new QVBoxLayout(pnlWait);
    wait->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the picture the spare height, and the text row keeps its own.
    wait->addWidget(LoadingJpgImg, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(loadingLabel, 1);
    bottom->addWidget(loadingGifImg);
    wait->addLayout(bottom);
}

void TFrmLoading::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    InitUI();
}

void TFrmLoading::InitUI() {
    try {
        const TKX2AppInfoSettings& branding = TKX2AppInfoSettings::GetInstance();
        const QString gif = branding.GetLoadingGifPath();
        // InitUI runs again on each show. The Animation test keeps a second show from creating
        // another movie beside the one already playing.
        if (!gif.isEmpty() && QFile::exists(gif) && !Animation) {
            Animation = new QMovie(gif, QByteArray(), this);
            // The speed is a percentage, so the animation plays at two and a half times its normal
            // rate.
            Animation->setSpeed(250);
            loadingGifImg->setMovie(Animation);
            Animation->start();
        }
        const QString jpg = branding.GetLoadingJpgPath();
        if (!jpg.isEmpty() && QFile::exists(jpg))
            LoadingJpgImg->setPixmap(QPixmap(jpg));
    } catch (const std::exception& e) {
        zubLogMsg(QString("Loading page initial failed:%1").arg(e.what()), zubLogInfo);
    }
}
