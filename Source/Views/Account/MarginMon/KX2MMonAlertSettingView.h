/*
 * Declares the dialog that edits the alert settings of one margin monitor, together with the row
 * editor it stacks, one editor to an alert field. The caller first gives it the offered fields
 * with SetFieldList, then the present settings with LoadAlertInfo, and receives the edited
 * TMMAlertInfo through OnApply. The row editors are kept in m_rows in the order RowCount and Row
 * expose, while m_ids and m_captions hold the field list they choose from.
 */
#pragma once

#include "FrameKx2Base.h"
#include "MarginMonAlert.h"

#include <QStringList>

#include <functional>
#include <vector>

// Forward declarations are enough here, since the header holds these controls by pointer; a source
// file that calls them needs their Qt headers.
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// One alert field of the setting dialog: the field, its side and three thresholds.
class TKX2MMAlertDetailEditorFrm : public QFrame {
    Q_OBJECT
public:
    explicit TKX2MMAlertDetailEditorFrm(QWidget* parent = nullptr);

    void SetFieldItems(const QStringList& captions);
    void LoadRecord(const TMMAlertDetailRecord& record);
    int GetSide() const;
    bool IsLevelSet(int n) const;
    double LevelValue(int n) const;
    bool ValidateLevels(int side) const;

    QCheckBox* chkAlertField = nullptr;
    QComboBox* cbbAlertField = nullptr;
    QComboBox* cbbAlertSide = nullptr;
    QLineEdit* cbbAlertFirstLvl = nullptr;
    QLineEdit* cbbAlertSndLvl = nullptr;
    QLineEdit* cbbAlertThirdLvl = nullptr;
    // Set by the owner of the row; it receives the row itself, so one handler can serve several
    // rows.
    std::function<void(TKX2MMAlertDetailEditorFrm*)> OnFieldChanged;

private:
    QLineEdit* level(int n) const;
    void levelExit(QLineEdit* edit);
};

// "Margin Alert Setting": the alert fields of one margin monitor, handed back on Apply.
class TKX2MMonAlertSettingView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKX2MMonAlertSettingView(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Margin Mon Alert Setting"); }
    QString GetTitleCaption() const override;
    QString GetMenuCaption() const override { return GetTitleCaption(); }
    // Kept out of the menu because the dialog has nothing to edit until a monitor has handed it a
    // field list and settings.
    bool GetIsMenuOffered() const override { return false; }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsDialog() const override { return true; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 655, 160); }

    void SetFieldList(const QString& commaText);
    void LoadAlertInfo(const TMMAlertInfo& info);
    TKX2MMAlertDetailEditorFrm* AddRow();
    void btnAddAlertFieldClick();
    void btnDeleteAlertFieldClick();
    void btnClearClick();
    void btnApplyClick();
    int RowCount() const { return int(m_rows.size()); }
    // The index must lie in 0 to RowCount() - 1: the vector's operator[] checks nothing, and a
    // negative i would turn into a huge size_t.
    TKX2MMAlertDetailEditorFrm* Row(int i) const { return m_rows[size_t(i)]; }

    std::function<void(const TMMAlertInfo&)> OnApply;
    QCheckBox *chkGroup = nullptr, *chkIndividual = nullptr, *chkSoundAlert = nullptr;
    QPushButton *btnApply = nullptr, *btnClear = nullptr, *btnAddAlertField = nullptr,
                *btnDeleteAlertField = nullptr;

private:
    void fieldChanged(TKX2MMAlertDetailEditorFrm* row);
    QStringList m_ids, m_captions;
    std::vector<TKX2MMAlertDetailEditorFrm*> m_rows;
    QVBoxLayout* m_rowsLayout = nullptr;
    TMMAlertInfo m_info;
};
