#pragma once

#include "ChangeNotifier.h"
#include "FennickSet.h"

#include <QStringList>

#include <functional>

// The symbols entered last, most recent first, shared by every symbol field, and the
// notifier that tells the fields about a change. Made once when the program starts.
void InitSymbolHistory();
QStringList& SymbolHistoryList();
TChangeNotifier& SymbolHistoryNotifier();

// The symbol field: an upper-case combo box whose list offers the shared history; numeric
// stock codes get leading zeros, and the optional converter maps the typed symbol.
class TSymbolHistoryEdit : public Fennick::TColorCombobox {
    Q_OBJECT
public:
    explicit TSymbolHistoryEdit(QWidget* owner = nullptr);
    ~TSymbolHistoryEdit() override;

    void setSymbol(const QString& text);
    QString getsym() const;
    QString getSymbolText() const;
    QString IsValidSymbol(const QString& text) const;
    void setExchagne(const QString& exchange) { m_exchange = exchange; }
    void setExchagneSuffix(const QString& suffix);
    void SetHistoryEnable(bool on);
    void ClearView();
    // Runs what leaving the field runs (also the focus-out handler).
    void DoExit();
    // The symbol goes to the front of the shared history (a plain field keeps none).
    void AddHistory(const QString& symbol);
    // Puts other symbols than the history into the drop-down (a group's members); the text
    // stays as typed. The next change of the shared history takes the list back.
    void SetDropDownItems(const QStringList& items);
    void showPopup() override;
    void hidePopup() override;

    bool GlobalMarketMode = false;
    // Enter commits the typed symbol and moves on, as Tab does (a ticket that does not
    // take the key itself); off, the box swallows Enter.
    bool EnterCommits = false;
    int MaxHistory = 10;
    std::function<void(QObject* sender, const QString& symbol)> OnSymbolExit;
    std::function<void(QObject* sender)> OnExit;
    // Runs as the drop-down opens, before it shows its items: the owner may replace them.
    std::function<void(QObject* sender)> OnDropDown;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SymbolListUpdate(TObjectRef event);
    QString m_exchange;
    QString m_suffix;
    bool m_historyShown = true;
    bool m_simple = false;
    bool m_popupShown = false;
    TNotifyHandle m_historyHandle;
};
