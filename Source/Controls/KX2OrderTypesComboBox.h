#pragma once

#include "KX2ComboBox.h"

#include <QStringList>

// The order-condition pick list of the small tickets: "Day" always, "FAK" and "FOK" only for
// users who hold their rights. The codes stay fixed while the captions follow the language,
// and the choice becomes the condition bits of the order's flag word.
class TKX2OrderTypesComboBox : public TKX2ComboBox {
    Q_OBJECT
public:
    explicit TKX2OrderTypesComboBox(QWidget* owner = nullptr);

    // Fills the list from candidate codes, in their order; nullptr changes nothing but the
    // drawing style.
    void InitUI(const QStringList* candidates);
    void GetOrderType(QString& code) const;
    int GetOrderInstruct() const;
    // Selects the item of a code; an unlisted code leaves the selection as it is.
    void SetOrderType(const QString& code);

    const QStringList& Codes() const { return FCodes; }

private:
    QStringList FCodes;
};
