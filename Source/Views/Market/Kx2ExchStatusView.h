#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QStringList>

class TsubItem;
namespace rt {
class TStringGrid;
}

// The "Exchange Status" view: the trading phase of every exchange and exchange market as the
// status item reports it, one row each, sorted by name.
class TKx2ExchStatusFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ExchStatusFrm(QWidget* owner = nullptr);
    ~TKx2ExchStatusFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Exchange Status"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QRect GetDefaultSize() const override { return QRect(0, 0, 240, 260); }
    bool GetFrameLayout() const override { return true; }
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    void HandleUpdate(void* sender);
    void Font1Click();

    // The text of a status code; a code the table lacks reads as it came.
    static QString StatusText(const QString& code);
    // key=status entries, sorted by key.
    QStringList Rows() const { return m_rows; }

    rt::TStringGrid* statusGrid = nullptr;

private:
    void applyFont(const QFont& font);
    void fitColumns();
    void setRow(const QString& key, const QString& text);
    void showKnownStatuses();

    QStringList m_rows;
    TsubItem* m_item = nullptr;
    TNotifyHandle m_colours;
};
