#pragma once

#include "FrameKx2Base.h"

#include <QStringList>

#include <functional>

class TPTAAllocEditorFrame;
class TPTAMasterRecord;
class TPTASourceFrame;
class TZUBPTAModel;

namespace PTAViews {

// One item of a lock pass: a trade (target its number, allocId the new allocation) or an
// allocation (both its id).
struct LockItem {
    QString target, allocationId;
};

// Takes the database lock of every item before any write. When one is refused, nothing is
// written and the error names every busy item (four to a line); the pass gives back only the
// locks it took, so another workstation's locks stay. The writes answer whether every store
// succeeded; the locks are given back after them, or when they raise. Answers true when the
// locks were taken, and sets `stored` to the writes' answer.
bool RunLockPass(TZUBPTAModel& model, const QList<LockItem>& items, const QString& action,
                 const std::function<bool()>& writes, bool& stored);

// Whether the post-trade allocation views are offered: DB-Mode, the entitlement, the model.
bool Offered();

}  // namespace PTAViews

// What both post-trade allocation views share: the PTA menu (DB-Mode, with the entitlement),
// one instance each, and their source frame, whose grid layout is the view's layout data.
class TPTAViewFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    using TFrameKx2Base::TFrameKx2Base;
    int GetFrameCategory() const override { return 14; }
    int GetFrameGroupIndex() const override { return 0; }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QString GetRequireEntitlement() const override { return QStringLiteral("PostTradeAllocation"); }
    bool GetIsVisible() const override { return PTAViews::Offered(); }
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TPTASourceFrame* Source = nullptr;

protected:
    // The source frame of a new view, filling it.
    void MakeSource(int mode);
};

// "PTA Allocation": ticked block trades are split over client accounts in the allocation
// editor and stored as one allocation.
class TPTAAllocationFrame : public TPTAViewFrame {
    Q_OBJECT
public:
    explicit TPTAAllocationFrame(QWidget* owner = nullptr);
    ~TPTAAllocationFrame() override;

    QString GetFrameName() const override { return QStringLiteral("PTAAllocationView"); }
    int GetFrameMenuItemIndex() const override { return 0; }
    QString GetMenuCaption() const override;
    QRect GetDefaultSize() const override { return {0, 0, 980, 400}; }
    TFrameKx2Base* Clone() override { return CreateView(); }

    static TPTAAllocationFrame* CreateView();
    void OpenEditor();
    void CloseEditor();
    void Allocate();

    TPTAAllocEditorFrame* Editor = nullptr;

private:
    void RebindEditor();
    QStringList m_editorTrades;  // the trade numbers the editor holds
    TNotifyHandle m_refreshHandle;
};

// "PTA Book": ticked allocations are booked to the back office, unbooked or cancelled.
class TPTABookFrame : public TPTAViewFrame {
    Q_OBJECT
public:
    explicit TPTABookFrame(QWidget* owner = nullptr);
    ~TPTABookFrame() override;

    QString GetFrameName() const override { return QStringLiteral("PTABookView"); }
    int GetFrameMenuItemIndex() const override { return 1; }
    QString GetMenuCaption() const override;
    QRect GetDefaultSize() const override { return {0, 0, 890, 400}; }
    TFrameKx2Base* Clone() override { return CreateView(); }

    static TPTABookFrame* CreateView();
    void BookOrUnbook();
    void Unallocate();

private:
    // The lock pass over the ticked allocations, then one model call per allocation; the
    // message when every store succeeded, and a reload.
    void RunOnTicked(const QString& action,
                     const std::function<bool(TZUBPTAModel&, const TPTAMasterRecord&)>& operation,
                     const char* success);
};
