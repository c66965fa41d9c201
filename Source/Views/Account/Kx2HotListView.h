#pragma once

#include "Kx2AccountListViewFrm.h"

// "Hot List": the accounts the dealer ticked in the account explorer, in hot-list order,
// with the explorer's columns. A click selects the account for the whole program; unticking
// asks first. The view never writes the hot list file: the explorer does.
class TKx2HotListViewFrm : public TKx2AccountListViewFrm {
    Q_OBJECT
public:
    explicit TKx2HotListViewFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Hot List"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Hot List"); }
    QString GetTitleCaption() const override { return QStringLiteral("Hot List"); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void UnloadFrame() override {}
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void Start();
    void PrepareHotList();
    void SortHotList();
    void FillHotListRows();

    void HotListOnChanged(TObjectRef sender) override;
    void HandleGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                             QPoint pos) override;
    void HandleGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           QPoint pos) override;
    void HandleGridDbClick() override {}

private:
    bool nationalIdLayout() const;
};
