#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QPoint>
#include <QStringList>

class QPushButton;
struct TKX2TrustedDevice;
namespace rt {
class TStringGrid;
}

// "Trusted Device" (Tools menu, i-Mode): the internet client's bound devices with their
// system, browser, location and binding date; a click on a row's "Delete" unbinds it.
class TKX2TrustedViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKX2TrustedViewFrm(QWidget* owner = nullptr);
    ~TKX2TrustedViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("KX2TrustedDevice"); }
    int GetFrameCategory() const override { return 9; }
    int GetFrameMenuItemIndex() const override { return 5; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsVisible() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 700, 400}; }
    TFrameKx2Base* Clone() override;

    void FillGrid();
    void ShowDevice(const TKX2TrustedDevice& device);
    void btnRefreshClick();

    rt::TStringGrid* grid = nullptr;
    QPushButton* btnRefresh = nullptr;
    // The device key of each data row, in row order.
    const QStringList& RowKeys() const { return m_keys; }

private:
    void gridMouseUp(QPoint pos);

    QStringList m_keys;
    QPoint m_pressedCell{-1, -1};
    TNotifyHandle m_deviceHandle;
};
