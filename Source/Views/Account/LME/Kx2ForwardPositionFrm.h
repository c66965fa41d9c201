#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "LMEGridSupport.h"
#include "PositionSummaryGrid.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class TForwardPosition;
namespace rt {
class ClockTimer;
}

// "LME after SWAP P&L": one account's LME forward positions per symbol, with the P/L of the
// matched long and short amounts in the contract and the base currency and a hover hint of
// the lines behind each row. It follows the selected account until a host drives it.
class TKx2ForwardPositionFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ForwardPositionFrm(QWidget* owner = nullptr);
    ~TKx2ForwardPositionFrm() override;

    QString GetFrameName() const override { return QStringLiteral("ForwardPosition"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("LME after SWAP P&&L"); }
    QString GetTitleCaption() const override { return Caption(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("LMEForwardPosition"); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 900, 600}; }
    TFrameKx2Base* Clone() override;
    // "Account=<id>": the account a host shows.
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;
    void InitializeFont() override;
    void OnColorUpdate() { InitializeColor(); }
    void OnFontUpdate() {
        TFrameKx2Base::InitializeFont();
        InitializeFont();
    }

    void CreateView();
    void SetAccount(const QString& account);
    // Stops following the selected account: the host passes every account itself.
    void ListenAccountSelection();
    void Reload();
    void SortBy(int column);
    QString Caption() const;
    // The hint of a forward position: the symbol, then one line per long or short lot.
    static QString HintText(const TForwardPosition& position);
    void OnHintTick();

    QString Account() const { return m_account; }
    QString CellText(const QString& symbol, int id) const;
    QStringList Symbols() const;  // rows top to bottom
    int ReloadCount() const { return m_reloads; }
    bool UpdatePending() const { return m_update.Pending(); }
    bool FollowsSelection() const { return m_following; }
    QLabel* HintWindow() const { return m_hint; }
    void SetMousePos(const QPoint& pos) { m_mouse = pos; m_mouseOver = true; }

    rt::TTreeGrid* DataGrid = nullptr;

private:
    void updateRow(TForwardPosition* position);
    void redraw(const QString& symbol);
    void redrawAll();
    void onStaticData(void* sender);
    void dropStaticListeners();
    void sortRows();
    void refreshCaption();
    void hideHint();

    QString m_account;
    QHash<QString, TSummaryNode*> m_nodes;
    QHash<QString, TForwardPosition*> m_positions;  // the model's rows, by symbol
    QStringList m_awaited;
    std::unique_ptr<TSummaryNode> m_root;
    TLMEColumnSet m_columns;
    TBatchedGridUpdate m_update;
    int m_sortColumn = 0, m_sortId = 0;
    bool m_ascending = true;
    int m_precision = 3, m_amountPrecision = 2, m_language = 1, m_reloads = 0;
    bool m_customFont = false, m_changeUIA = false, m_built = false;
    QPoint m_mouse;
    bool m_mouseOver = false;
    bool m_following = false;
    int m_hintRow = -1;
    QLabel* m_hint = nullptr;
    std::unique_ptr<rt::ClockTimer> m_updateTimer, m_hintTimer, m_hideTimer;
    TNotifyHandle m_selectionHandle;
    std::vector<TNotifyHandle> m_handles;
};
