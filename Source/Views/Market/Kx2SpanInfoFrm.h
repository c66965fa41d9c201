#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>

#include <vector>

struct TSpanData;
namespace rt {
class TStringGrid;
}

// "SPAN Info": the SPAN risk-parameter files the servers have loaded, one row per file with
// its exchange, SPAN date and update time, kept live. A title click sorts by that column,
// every click turning the direction.
class TKx2SpanInfoFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2SpanInfoFrm(QWidget* owner = nullptr);
    ~TKx2SpanInfoFrm() override;

    QString GetFrameName() const override { return QStringLiteral("SpanInfoWindow"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("SPAN Info"); }
    QString GetTitleCaption() const override { return QStringLiteral("SPAN Info"); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override;
    QString GetRequireEntitlement() const override { return QStringLiteral("SPANInfo"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    // Tests: the category style is read again.
    static void ForgetCategoryStyle();

    // The row of a file; -1 when not listed.
    int RowOf(const QString& fileName) const { return m_rowOf.value(fileName, -1); }
    void SortBy(int col);

    rt::TStringGrid* Grid = nullptr;

private:
    void build();
    void update(TSpanData* data);
    void fillRow(int row, const TSpanData* data);
    void sortRows();
    void applyColours();
    void applyFonts();

    QHash<QString, int> m_rowOf;
    int m_sortCol = 0;
    bool m_ascending = true;
    bool m_opened = false;
    std::vector<TNotifyHandle> m_handles;
};
