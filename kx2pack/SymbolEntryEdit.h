#pragma once

#include "ComboEdit.h"

#include <functional>

using TSymbolEnterEvent = std::function<void(QObject* sender, const QString& symbol)>;

// A symbol entry field: keeps an exchange suffix in the drop-down list, pads numeric SEHK
// codes to five digits when the focus leaves it, maps the symbol through the symbol
// conversion, shows letters in upper case and takes the user's entry colours.
class TSymbolEntryEdit : public TComboEdit {
    Q_OBJECT
public:
    explicit TSymbolEntryEdit(QWidget* parent = nullptr);

    // Unchanged in suffix mode off SEHK and HK; otherwise a decimal number is left-padded
    // with "0" to five characters.
    QString IsValidSymbol(const QString& text) const;
    void setSymbol(const QString& text);
    // "code.suffix": shows the code and selects the suffix in the list.
    void settext(const QString& text);
    // The text with "." and the suffix, when there is a suffix and the text has no ".".
    QString getSymbolText() const;
    void setExchagne(const QString& exchange) { m_exchange = exchange; }
    // Stores the suffix (a single blank for an empty one), adds it to the list when absent
    // and selects it.
    void setExchagneSuffix(const QString& suffix);
    QString getExchangeSuffix() const { return m_suffix.trimmed(); }
    QString getsym() const { return IsValidSymbol(text()); }
    void ClearView() { clear(); }

    bool suffixMode() const { return m_suffixMode; }
    void setSuffixMode(bool on) { m_suffixMode = on; }

    TSymbolEnterEvent OnSymbolEnter;

protected:
    void CMEnter();
    void CMExit();
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectSuffix(const QString& suffix);
    void paintEntry(const char* colourName);

    QString m_exchange;
    QString m_suffix;
    bool m_suffixMode = false;
};
