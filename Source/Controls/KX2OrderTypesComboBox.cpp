/*
 * Offers the day order plus the FAK and FOK candidates the session is entitled to, and turns the
 * chosen row into a code or instruction bits. InitUI fills the rows and FCodes in step, and
 * lookups go by FCodes, so the translated captions play no part in them.
 */
#include "KX2OrderTypesComboBox.h"

#include "Kx2BaseSessionModel.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"

namespace {

QString orderTypeCaption(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool orderTypeEntitled(const char* right) {
    // Without a session no right is granted, which leaves only the day row.
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(right));
}

}  // namespace

TKX2OrderTypesComboBox::TKX2OrderTypesComboBox(QWidget* owner) : TKX2ComboBox(owner) {
    setObjectName(QStringLiteral("cbxOrdType"));
}

void TKX2OrderTypesComboBox::InitUI(const QStringList* candidates) {
    if (!candidates)
        return;
    clear();
    FCodes.clear();
    addItem(orderTypeCaption("Day"));
    FCodes << QStringLiteral("DayOrder");
    // Rights are read while filling only: a filled list keeps its items for its life.
    for (const QString& code : *candidates) {
        if (code == QLatin1String("FAK") && orderTypeEntitled("OEFAK")) {
            addItem(orderTypeCaption("FAK"));
            FCodes << code;
        } else if (code == QLatin1String("FOK") && orderTypeEntitled("OEFOK")) {
            addItem(orderTypeCaption("FOK"));
            FCodes << code;
        }
    }
    setCurrentIndex(0);
}

void TKX2OrderTypesComboBox::GetOrderType(QString& code) const {
    const int index = currentIndex();
    code = index >= 0 && index < FCodes.size() ? FCodes.at(index) : QString();
}

// With both candidates given but only OEFOK granted, row 1 is FOK and yields 0x100. The day row,
// an empty list and no selection yield 0.
int TKX2OrderTypesComboBox::GetOrderInstruct() const {
    QString code;
    GetOrderType(code);
    if (code == QLatin1String("FAK"))
        return 0x80;
    if (code == QLatin1String("FOK"))
        return 0x100;
    return 0;
}

void TKX2OrderTypesComboBox::SetOrderType(const QString& code) {
    const int index = int(FCodes.indexOf(code));
    // A code that was not filled in keeps the current selection.
    if (index >= 0)
        setCurrentIndex(index);
}
