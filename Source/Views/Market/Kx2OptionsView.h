#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <vector>

class TAttrObject;
class TMultiPriceOptionsFrame;
class TOptionData;
class TZubButton;
namespace rt {
class TStringList;
}

// The options view ("Options", Market menu): the option matrix of one underlyer and month on
// the futures exchange. Its layout bytes keep the matrix's form data. The position columns,
// title-bar buttons and the menu commands that open other views: the selected account's
// positions beside the options, a pop-up ticket for a price double-clicked in the matrix,
// and links to the depth, chart, alert and calculator views.
class TKx2OptionsFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OptionsFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Options"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1024, 450); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    QList<TZubButton*> GetZubButton() override;
    void SetupParam(const QStringList& params) override;
    void ParentFormCreated() override { ResetCaption(); }

    TMultiPriceOptionsFrame* Frame() const { return m_frame; }
    QString Caption() const { return m_caption; }
    const QString& SelectedAccount() const { return m_account; }

    void ResetCaption();
    void UpdateAccount(const QString& account);
    void HandleResetCaptionBySymbol();
    void ShowOrderEntry(TObjectRef event);
    void ProcessNewSymbolArrive(const TOptionData& data);
    double GetOptionPosition(const QString& account, const QString& symbol) const;
    void handleZubBtnClick(TZubButton* button);
    void handleShowHideBtn();
    void HandlePopupPriceDepth();
    void HandlePopupChart(const QString& chartType);
    void MenuShowCabrosyulatorClick(QObject* sender, const QString& symbol);
    void updateColor();
    void updateFont();
    // An opening symbol of a future or an option shows its underlying and month; false for
    // any other product (the item is then watched on).
    bool processSubscribeSymbol(TAttrObject* item);
    void UpdateExchList(const QStringList& list);
    void UpdateExchRule(const QStringList& rules);

    bool PositionColumnsEnabled = false;
    bool NoGreeks = true;
    int ShowState = 1;        // the selector panel: 1 shown
    int PopUpOrderState = 0;  // "Pop Up Order Enter": 1 down

private:
    void listen(bool exchangesFromServer);
    void readShownInput(const rt::TStringList& pairs);
    QString underlyer() const;

    TMultiPriceOptionsFrame* m_frame = nullptr;
    TZubButton* m_showButton = nullptr;
    TZubButton* m_popUpButton = nullptr;
    QString m_account, m_accountName, m_caption;
    std::vector<TNotifyHandle> m_handles;
};
