#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TSymbolHistoryEdit;

// The "QuoteRefresh" view: asks the exchange gateway to send one stock's price or one page
// afresh; the answer reaches the quote and page frames through their items.
class TKx2QuoteRefreshFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2QuoteRefreshFrame(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("QuoteRefresh"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 205, 175); }
    QString GetRequireEntitlement() const override { return QStringLiteral("MAKQRef"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    void cbPriceClick();
    void cbPageClick();
    void eSymbolExit();
    // The line it sent, empty when nothing was sent.
    QString btnOKClick();
    void btnCancelClick();

    QWidget* pnlQuoteRefresh = nullptr;
    QGroupBox* gbRefreshType = nullptr;
    QCheckBox* cbPrice = nullptr;
    QCheckBox* cbPage = nullptr;
    QLabel* lblPrice = nullptr;
    QLabel* lblPage = nullptr;
    QGroupBox* gbInputDate = nullptr;
    QLabel* lblEnter = nullptr;
    TSymbolHistoryEdit* eSymbol = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    TNotifyHandle m_colours;
};
