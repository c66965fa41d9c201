#pragma once

#include "AccountInfoRows.h"
#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class TAccount;
class TAccountEdit;
class TAccountModel;
class TBrowserFrame;
namespace Fennick {
class TeButton;
}
namespace rt {
class TStringGrid;
}

// One account as caption and value rows: balances, limits, margins and risk settings, with
// the margin-call and insufficient-margin colours. A host view embeds it and gives it the
// account model; it follows the globally selected account (or one typed into its box).
class TKx2AccountInfoBaseFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    // An account model given as owner is bound at once.
    explicit TKx2AccountInfoBaseFrame(TAccountModel* owner = nullptr, QWidget* parent = nullptr);
    ~TKx2AccountInfoBaseFrame() override;

    void BindAccountModel(TAccountModel* model);
    void SetAccount(const QString& accountId);
    QString AccountId() const { return FAccountId; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void ProcessShowEvent(QObject* sender) override;
    void AdjustGrid();

    // The rows and values (see AccountInfoRows).
    void BuildDisplayedRows();
    // The grid row of a summary token ("ZUB_CASH_BALANCE"); -1 when it is not shown.
    int SummaryRowOf(const QString& token) const { return SummaryRowOfToken(FDisplayed, token); }
    void FillAccountValues(TAccount* account);
    // Redraws the figures that hold the holdings at their price (NAV, the margin level), as the
    // summary does every second while it shows them.
    void FollowMarket();
    void RefreshPeriodRows();
    void BuildRowHints();
    // Fetches the formula file without holding up the frame; the hints follow when it comes.
    void LoadFormulaText(const QString& url);
    void ApplyDataFont(const QFont& font);
    void OnColorUpdate();
    void OnFontUpdate();
    void ApplyCustomColumns(const QString& chosenCaptions);

    // Handlers, named as the controls' events.
    void FMyAccountEditChange();
    void btnMoreInfoClick();
    void btnRefreshClick();
    void btnBankAccountClick();
    void Font1Click();
    void AcctInfoCustomizeColumnClick();
    void DecodeAsSimpyliedChinese1Click();
    void DecodeAsTraditionalChinese1Click();
    void FMyGridViewMouseDown(Qt::MouseButton button, QPoint pos);

    // Controls.
    QFrame* panelLogo = nullptr;
    QLabel* ImageLogo = nullptr;
    QFrame* panelAccount = nullptr;
    QLabel* Label1 = nullptr;
    TAccountEdit* FMyAccountEdit = nullptr;
    Fennick::TeButton* btnMoreInfo = nullptr;
    Fennick::TeButton* btnRefresh = nullptr;
    Fennick::TeButton* btnBankAccount = nullptr;
    QFrame* panelAccountInfo = nullptr;
    rt::TStringGrid* FMyGridView = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *Font1 = nullptr, *AcctInfoCustomizeColumn = nullptr, *DecodeAsSimpyliedChinese1 = nullptr,
            *DecodeAsTraditionalChinese1 = nullptr;

    // State the host and the tests read.
    QList<TSummaryColumn> FConfigured[3], FCurrent[3];
    QList<TSummaryColumn> FDisplayed;
    int FKind = 0;
    TAccountInfoWarnings FWarnings;
    QHash<QString, QString> FFormulas;
    QHash<int, QString> FHints;
    QStringList FTradeMarkets;
    TAccountInfoCaptions FCaptions;
    bool FOnlineRow = false;
    QString FMonitoredUser;
    QString FMoreInfoUrl;
    rt::TColor coAcctInfoGrid = 0, coAcctInfoPanel = 0, coFixedColor = 0, coAcctInfoMCBgColor = 0;
    QList<int> FSpecialRows;
    rt::TColor FSpecialValueColor = 0, FSpecialCaptionColor = 0;
    static constexpr rt::TColor kInsufficientMarginColor = 0x80FF80;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void createFrame();
    void readSettings();
    void readWarningSettings();
    void registerListeners();
    void applyWarningColour(TAcctInfoColour colour);
    void applySpecialColours();
    void monitorUserOf(TAccount* account);
    void stopMonitoring();
    TAccountModel* model() const;
    TAccount* shownAccount() const;

    QString FAccountId;
    TAccountModel* m_model = nullptr;
    bool m_multiLang = false;
    bool m_created = false;
    TAcctInUseGuard m_inUse;
    QPointer<QWidget> m_detailWindow;
    TBrowserFrame* m_browser = nullptr;
    QString m_detailUrl;
    std::vector<TNotifyHandle> m_handles;
    TNotifyHandle m_modelHandle;
};
