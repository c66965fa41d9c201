#pragma once

#include "FrameKx2Base.h"

class TfutureFr;
class TZubButton;

// The underlyer price view ("Underlyer Price", Market menu): the series of one underlyer on
// the futures exchange, by type, month and side, in one series frame. Its layout bytes keep
// the frame's form data. The title-bar buttons and implied prices of the complete view come
// later.
class TKx2futurefrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2futurefrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Underlyer Price"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 650, 350); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    QList<TZubButton*> GetZubButton() override;
    void ParentFormCreated() override { ResetCaption(); }

    TfutureFr* Frame() const { return m_frame; }
    QString Caption() const { return m_caption; }

    void ResetCaption();
    void handleZubBtnClick(TZubButton* button);
    void handleShowHideBtn();
    void DoImpliedPriceyBtnClick();
    // The grid commands, on the symbol of the grid's current row.
    void HandlePopupDepth(const QString& functionId);
    void HandlePopupChart(const QString& chartType);
    void MenuShowCabrosyulatorClick(QObject* sender, const QString& symbol);

    // CLIENT APP EnableImpliedPrice; negative: no implied-price button.
    int ImpliedPriceSetting = -1;
    int ShowState = 1;  // the selection panel starts shown
    int ImpliedPriceState = 0;

private:
    QString currentSymbol() const;

    TfutureFr* m_frame = nullptr;
    TZubButton* m_showButton = nullptr;
    TZubButton* m_impliedButton = nullptr;
    QString m_caption;
};
