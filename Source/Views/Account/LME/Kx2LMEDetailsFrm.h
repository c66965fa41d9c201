#pragma once

#include "FrameKx2Base.h"
#include "LMEGridSupport.h"
#include "LMEPositionModel.h"
#include "PositionSummaryGrid.h"

#include <QHash>

#include <memory>
#include <vector>

class QLabel;
class TzubTrade;
namespace Fennick {
class TColorEdit;
}

// "LME Detail Position": one LME prompt broken down by account, with a Total row at the
// bottom, under the filters of the row it was opened from. Only "Detail Info" of the LME
// position view opens it.
class TKx2LMEDetailsFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2LMEDetailsFrm(QWidget* owner = nullptr);
    ~TKx2LMEDetailsFrm() override;

    QString GetFrameName() const override { return QStringLiteral("LMEDetails"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 0; }
    QString GetMenuCaption() const override { return QStringLiteral("LME Detail Position"); }
    QString GetTitleCaption() const override { return QStringLiteral("LME Detail Position"); }
    bool GetIsMenuOffered() const override { return false; }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 1080, 300}; }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override { return {}; }
    void InitializeColor() override;
    void InitializeFont() override;
    void OnColorUpdate() { InitializeColor(); }
    void OnFontUpdate() {
        TFrameKx2Base::InitializeFont();
        InitializeFont();
    }

    void CreateView();
    void Reload();
    void OnTrade(const TzubTrade* trade);

    QString CellText(const QString& account, int id) const;
    QStringList Accounts() const;  // the rows top to bottom, "TotalNode" last
    TSummaryNode* TotalNode() const { return m_nodes.value(QStringLiteral("TotalNode")); }
    int ReloadCount() const { return m_reloads; }
    QString Symbol() const { return m_symbol; }

    rt::TTreeGrid* DataGrid = nullptr;
    Fennick::TColorEdit *ePromptDate = nullptr, *eProduct = nullptr;
    QLabel *lblPromptDate = nullptr, *lblProduct = nullptr;

private:
    // The figures of an account's row as read at the last reload: the portfolio model may
    // free its rows, so none of them is kept.
    struct TAccountRow {
        double longQty = 0, shortQty = 0, net = 0, prevClose = 0, contractSize = 1;
        TDisplayData averages;
    };
    void redraw(const QString& account);
    void redrawTotal();

    QString m_symbol, m_userFilter, m_accountFilter;
    QHash<QString, TSummaryNode*> m_nodes;
    QHash<QString, TAccountRow> m_rows;
    std::unique_ptr<TSummaryNode> m_root;
    TDisplayData m_total;
    TLMEColumnSet m_columns;
    int m_precision = 3, m_amountPrecision = 2, m_reloads = 0;
    bool m_customFont = false, m_built = false;
    rt::TColor m_totalColor = 0x00CBCB98;
    bool m_holding = false;
    std::vector<TNotifyHandle> m_handles;
};
