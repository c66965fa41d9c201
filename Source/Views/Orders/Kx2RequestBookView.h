#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "OrderGridBaseView.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TZUBReqOrderBaseList;
class TzubOrder;

// The grid of the request book: one row per order request (add, change, cancel) of the
// request list, and the workflow of sales and traders on them: accept, reject, assign.
class TRequestBookGridView : public TOrdGridBaseView {
    Q_OBJECT
public:
    explicit TRequestBookGridView(QWidget* owner = nullptr);
    ~TRequestBookGridView() override;

    void DefineColumns() override {}
    void BuildColumns() override;
    void RefreshRequests();
    void AcceptRequest(TzubOrder* request);
    void RejectRequest(TzubOrder* request);
    void AssignRequest(TzubOrder* request, const QString& group, const QString& dealer);
    bool IsRequestVisible(const TzubOrder* request, bool ignoreFilters) const;
    bool IsRequestActionable(const TzubOrder* request) const;
    void RequestChanged(TzubOrder* request);
    void UpdateRequestRow(TzubOrder* request);
    void SortRows();
    void HeaderClick(int col);
    QString GetLayoutText() const;
    void ApplyLayoutText(const QString& text);

    // The status text a request reads as in the book.
    static QString StatusText(const TzubOrder* request);
    static QString Stage(const TzubOrder* request);
    static void SetStage(TzubOrder* request, const QString& stage);
    // The order of the list that a request is about, or nullptr.
    static TzubOrder* OrderOf(const TzubOrder* request);
    bool IsTraderOnly() const;

    TZUBReqOrderBaseList* FRequests = nullptr;
    bool FShowAdd = true, FShowChange = true, FShowCancel = true;
    bool FLoaded = false;
    std::function<void(TzubOrder* request, int action)> FOnRequestAction;
    std::function<void(TzubOrder* request)> FOnSelectRequest;
    std::function<void()> FOnRequestChanged;
    // The order attribute change of an assignment ("DLR", "UG"); the order action service
    // in the program.
    std::function<bool(TzubOrder* order)> OnChangeOrderAttr;
    rt::TColor FDoneColor = 0;

    static int GSortColumn;
    static bool GSortAscending;

private:
    void warnNotAssigned(const TzubOrder* request);
    void rowTexts(TOrdGridNode* row, TzubOrder* request);
};

// "Request Book": the dealing desk's list of order requests, with Accept and Reject for sales
// and the dealing trader, Assign to a trader or group, kind filters and a CSV export.
class TKx2RequestBookView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2RequestBookView(QWidget* owner = nullptr);
    ~TKx2RequestBookView() override;

    QString GetFrameName() const override { return QStringLiteral("RequestBookView"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 2; }
    int GetFrameMenuItemIndex() const override { return 28; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 800, 400}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ORDApprReq"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void InitView();
    void RequestSelected(TzubOrder* request);
    void UpdateActionPanels(TzubOrder* request);
    bool CanAcceptReject(const TzubOrder* request) const;
    void cmbGroupChange();
    void btnAcceptClick();
    void btnRejectClick();
    void btnAssignClick();
    void btnExportClick();
    void ColorUpdate();

    TRequestBookGridView* FGrid = nullptr;
    TzubOrder* FSelected = nullptr;
    QFrame *pnlBtns = nullptr, *pnlAcceptNReject = nullptr, *pnlAssign = nullptr,
           *pnlExport = nullptr, *pnlFilter = nullptr;
    QPushButton *btnAccept = nullptr, *btnReject = nullptr, *btnAssign = nullptr,
                *btnExport = nullptr;
    QLabel* lblTraderNGroup = nullptr;
    QComboBox *cmbGroup = nullptr, *cmbTrader = nullptr;
    QCheckBox *cbxAdd = nullptr, *cbxChange = nullptr, *cbxCancel = nullptr;

private:
    void build();
    TNotifyHandle m_colours, m_requests;
    bool m_transfer = false;
};
