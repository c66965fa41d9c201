#pragma once

#include <QDialog>

class TAccountEdit;
class TFilterControl;
class TSymbolHistoryEdit;
class QLabel;
class QWidget;
namespace Fennick {
class TColorCombobox;
class TColorEdit;
class TeButton;
}  // namespace Fennick

// The "Multi Filter" dialog: one row of conditions (account, symbol, user, side, source,
// exchange, instruct) that must all hold, with one shared operator. Apply (or Enter in a
// field) switches the multi-filter on; Clear empties the fields and switches it off when
// no condition remains.
class TMultiFilterFrm : public QDialog {
    Q_OBJECT
public:
    explicit TMultiFilterFrm(QWidget* owner = nullptr);
    ~TMultiFilterFrm() override;

    // The filter control it edits, not owned.
    void SetFilterControl(TFilterControl* filter);
    TFilterControl* FilterControl() const { return m_filter; }
    void FormShow();
    void BuildMultiFilter();
    void bOKClick();
    void bClearClick();
    // Enter in the symbol or account field: the symbol converted, the account completed,
    // then as Apply.
    void SymbolAccountKeyDown(QWidget* sender);
    // The account the typed code maps to for the logged-in user (the entry for all users
    // included), or the text as typed when none does.
    static QString CompleteAccount(const QString& typed);
    // The same lookup, empty when the code is no alias.
    static QString AccountOfAlias(const QString& typed);

    QWidget* Panel2 = nullptr;
    QLabel* lResult = nullptr;
    Fennick::TColorCombobox* cmbResult = nullptr;
    TAccountEdit* edAccount = nullptr;
    TSymbolHistoryEdit* edSymbol = nullptr;
    Fennick::TColorEdit* edUser = nullptr;
    Fennick::TColorCombobox* cbBuySell = nullptr;
    Fennick::TColorEdit* edSource = nullptr;
    Fennick::TColorEdit* edExchange = nullptr;
    Fennick::TColorCombobox* cbInstruct = nullptr;
    Fennick::TeButton* bOK = nullptr;
    Fennick::TeButton* bClear = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void applyColours();
    void editEnter(QWidget* field);
    void editExit(QWidget* field);
    QString symbolText() const;
    void setSymbolText(const QString& text);

    TFilterControl* m_filter = nullptr;
    QList<QWidget*> m_fields;
};
