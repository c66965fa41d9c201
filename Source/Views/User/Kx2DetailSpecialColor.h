#pragma once

#include "FrameKx2Base.h"
#include "rtColor.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class TColorBtn;

// "Details Color": the groups of brokers that the broker queues highlight, one row
// each (the broker ids, their colour, a check box that marks the row for Delete). The
// preference dialog embeds it; SaveRows writes Preference "DetailSpecialBroker" and
// "DetailSpecialBrokerColor", ClearSettings empties both.
class TKx2DetailSpecialColor : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2DetailSpecialColor(QWidget* owner = nullptr);
    ~TKx2DetailSpecialColor() override;

    QString GetFrameName() const override { return QStringLiteral("DetailSpecialColor"); }
    QString GetTitleCaption() const override { return QStringLiteral("Details Color"); }
    QString GetMenuCaption() const override { return GetTitleCaption(); }
    QRect GetDefaultSize() const override { return QRect(0, 0, 350, 139); }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    bool GetIsMenuOffered() const override { return false; }

    void AddBtnClick();
    void deletebtnClick();
    void LoadRows();
    void BuildRows(const QStringList& brokers, const QStringList& colors);
    void SaveRows();
    void ClearSettings();

    int RowCount() const { return int(m_edits.size()); }
    int MaxRows() const { return m_maxRows; }
    // The colour text of the stored form, "$" and eight lower-case hex digits.
    static QString ColorText(rt::TColor color);

    QWidget* pAdd = nullptr;
    QToolButton *AddBtn = nullptr, *deletebtn = nullptr;
    QScrollArea* sbInput = nullptr;
    QList<QLineEdit*> m_edits;
    QList<TColorBtn*> m_colors;
    QList<QCheckBox*> m_checks;

private:
    void addRow(const QString& brokers, rt::TColor color);
    void freeRows();
    rt::TColor defaultColor() const;

    QWidget* m_rows = nullptr;
    int m_maxRows = 3;
};
