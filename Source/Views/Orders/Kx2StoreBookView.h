#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class QFrame;
class TStoreBookGridView;
class TStoredOrderList;
namespace Fennick {
class TeButton;
}

// "Store Book": the orders a dealer stored from the tickets instead of sending, with Submit
// and Delete for the selected row. Every open book follows the stored-order list's notices,
// so a store in a ticket or an action in another book shows at once.
class TKx2StoreBookFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2StoreBookFrm(QWidget* owner = nullptr);
    ~TKx2StoreBookFrm() override;

    QString GetFrameName() const override { return QStringLiteral("StoreBook"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 800, 400}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ORDStore"); }
    bool GetIsVisible() const override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;

    // Fills the grid from the list and follows its notices.
    void CreateView(TStoredOrderList* list);
    void OnColorUpdate();
    void bSubmitClick();
    void bDeleteClick();

    QFrame* BtnPanel = nullptr;
    Fennick::TeButton* bSubmit = nullptr;
    Fennick::TeButton* bDelete = nullptr;
    QFrame* GridPanel = nullptr;
    TStoreBookGridView* Grid = nullptr;

private:
    TStoredOrderList* m_list = nullptr;
    TNotifyHandle m_colours;
};
