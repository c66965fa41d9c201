#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "MsgListenerModel.h"

#include <QHash>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
namespace rt {
class TStringGrid;
}

// "Message Listener" (Order menu, i-Mode): the client's settlement instructions with their
// status as the back office moves them, filtered by kind, arrival and status; a selected
// row shows the instruction's whole text below.
class TKx2MessageListenerViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MessageListenerViewFrm(QWidget* owner = nullptr);
    ~TKx2MessageListenerViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Message Listener"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 2; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QString GetRequireEntitlement() const override { return QStringLiteral("OEMsgListener"); }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override { return {0, 0, 930, 564}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;

    void InitView();
    void FillGrid();
    void OnRecordChanged(const TMsgListenerRecord& record);
    QString TypeName(const QString& code) const;
    QString CaptionOfType(const QString& code) const;
    QString FormatMessageDetail(const QString& messageId) const;
    MsgListener::TFilter CurrentFilter() const;
    int RowOf(const QString& messageId) const { return m_rows.value(messageId, -1); }
    const QStringList& TypeCodes() const { return m_codes; }

    QComboBox* CbFilterbyMsgType = nullptr;
    QComboBox* cbFilterbyArrivalDate = nullptr;
    QCheckBox* ckbPend = nullptr;
    QCheckBox* ckbInProgress = nullptr;
    QCheckBox* ckbConfirm = nullptr;
    QCheckBox* ckbReject = nullptr;
    QPlainTextEdit* MemoGridMsgDetail = nullptr;
    rt::TStringGrid* grid = nullptr;

private:
    void build();
    void InitTypeFilter();
    void InitDateFilter();
    void setCells(int row, const TMsgListenerRecord& record);
    void removeRow(const QString& messageId);
    void statusBoxChanged();
    void ApplyViewColors();

    MsgListener::TKindTexts m_kinds;
    QStringList m_codes;     // "All" first when any, then the held codes
    QList<int> m_days;       // days of each arrival entry
    QStringList m_rowIds;    // message id of each data row, in row order
    QHash<QString, int> m_rows;
    bool m_fillAllowed = true;
    bool m_attached = false;
    bool m_boxes[4] = {true, true, true, true};
    TNotifyHandle m_listHandle, m_dataHandle, m_colorHandle, m_fontHandle;
};
