#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TexchOrder;
class TzubOrder;
class TZUBOrderBaseList;

// The children of one combined order, by order number; the orders belong to the order list.
class TFmsChildOrders {
public:
    QString CombineRef;
    // Adds the child once; false when the number was already there.
    bool Add(TzubOrder* child);
    TzubOrder* Find(const QString& orderNumber) const { return m_byNumber.value(orderNumber); }
    // In the order they were first seen.
    QList<TzubOrder*> Orders() const;
    int Count() const { return int(m_numbers.size()); }
    void Clear() {
        m_numbers.clear();
        m_byNumber.clear();
    }

private:
    QStringList m_numbers;
    QHash<QString, TzubOrder*> m_byNumber;
};

// Combined (FMS) orders of the logged-in user: the parent of every combine id ("combineKey")
// and its children ("combineRef"), and the server-side flags of both kept in step by its
// own "schange|" lines. It listens to the order list and acts only on the user's own orders.
//
// It exists only for users entitled to combine or allocate orders; the program makes it
// after the order list, binds its events (the order action service's cancel, rights and
// add-trade, the message sender) and publishes it with SetInstance.
class TFmsOrderModel : public TChangeNotifier {
public:
    using TSendEvent =
        std::function<bool(const QByteArray& message, const QString& account, int kind, int flag)>;

    explicit TFmsOrderModel(TZUBOrderBaseList* orderList);
    ~TFmsOrderModel() override;
    TFmsOrderModel(const TFmsOrderModel&) = delete;
    TFmsOrderModel& operator=(const TFmsOrderModel&) = delete;

    static TFmsOrderModel* GetInstance();
    static void SetInstance(TFmsOrderModel* model);

    TFmsChildOrders* GetChildOrders(const TzubOrder* order) const;
    TzubOrder* GetParentOrder(const TzubOrder* order) const;
    // The child list of a combine id, made and registered when missing (the combine view
    // fills it before the server has tagged the children).
    TFmsChildOrders* ChildOrdersOf(const QString& combineId);

    void OrderListChanged(TObjectRef object);
    void OrderListReloaded();
    virtual bool SendCommand(const QString& command);
    bool CanCancel(TzubOrder* order) const;
    QStringList PendingParents() const { return m_pendingParents; }

    TSendEvent OnSend;
    std::function<void(TzubOrder* order)> OnFmsManualCxl;
    // Bound to the order action service.
    std::function<bool(TzubOrder* order)> OnCancelOrder;
    std::function<bool(TzubOrder* order)> OnCanCancel;
    std::function<void(TzubOrder* order, int action)> OnExecuteAction;
    std::function<bool(TexchOrder* exchOrder)> OnSendAddTrade;

private:
    void OnFmsOrder(TzubOrder* order);
    void OnParentOrder(TzubOrder* parent);
    void OnChildOrder(TzubOrder* child);
    void OnOtherFmsOrder(TzubOrder* order);
    void OnChildExchOrder(TexchOrder* exchOrder);
    bool HasFmsParent(const TzubOrder* order) const;
    bool isOwn(const QString& user) const;
    bool loadFinished() const;
    void sendFlags(const TzubOrder& order, const int* f489, const int* f491);
    void cancel(TzubOrder* order);

    TZUBOrderBaseList* m_list = nullptr;
    QStringList m_pendingParents;
    QHash<QString, TzubOrder*> m_parentsByKey;
    QHash<QString, std::shared_ptr<TFmsChildOrders>> m_childrenByRef;
    bool m_reloadListening = false;
};
