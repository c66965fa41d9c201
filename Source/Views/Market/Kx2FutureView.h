#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <memory>
#include <vector>

class TcolList;
class TfutureFr;
class TZubButton;

// The underlyer price view ("Underlyer Price", Market menu): the series of one underlyer on
// the futures exchange, by type, month and side, in one series frame. Its layout bytes keep
// its selectors' form data, fonts and columns.
class TKx2futurefrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2futurefrm(QWidget* owner = nullptr);
    ~TKx2futurefrm() override;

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
    // The scheme's colours and the desk's fonts, at creation and on every change.
    void updateColor();
    void updateFont();
    void UpdateMktDataColorStyle();
    // A new exchange list from the price server; the exchange shown stays when still listed.
    void UpdateExchList(const QStringList& list);
    // The Colors entry of the layout: the scheme and the list's colours.
    QString GetColors() const;

    // CLIENT APP EnableImpliedPrice; negative: no implied-price button.
    int ImpliedPriceSetting = -1;
    int ShowState = 1;  // the selection panel starts shown
    int ImpliedPriceState = 0;

private:
    QString currentSymbol() const;
    void listen(bool exchangesFromServer);

    TfutureFr* m_frame = nullptr;
    TZubButton* m_showButton = nullptr;
    TZubButton* m_impliedButton = nullptr;
    QString m_caption;
    std::unique_ptr<TcolList> m_savedColumns;  // the columns a layout brought
    std::vector<TNotifyHandle> m_handles;
};
