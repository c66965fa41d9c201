/*
 * Holds the fixed table of grid columns and turns configured names into the columns to show.
 * Catalogue converts the table to Qt strings once, and Find, Caption and Build all read that
 * shared list. Build matches each name against it, drops repeats and rival columns, and sets the
 * caption as it adds a column to the result. The ids offered for alerts are a separate list, which
 * has to be kept in step with the table by hand.
 */
#include "MarginMonColumns.h"

#include <QHash>

namespace MarginMonColumns {

namespace {

// The entries of kRows are filled by position, so the order of these fields must not change
// without changing every row.
struct Row {
    int id;
    // Build compares this without case and stops at the first match, so a second row with the same
    // name could not be reached by name.
    const char* name;
    const char* caption;
    int width;
    bool left;
    // True for columns shown when no names are configured; the others appear only when a setting
    // names them.
    bool def;
};

// Row order is the display order of the default set. Captions may repeat, as "Loan_By_Market%"
// does for 200, 5028 and 5032, but names have to differ.
const Row kRows[] = {
    {10, "Account", "Account", 80, true, true},
    {23, "Currency", "Currency", 70, true, true},
    {104, "Ratio", "Ex.Rate", 50, false, true},
    {21, "Account_Name", "Account_Name", 100, true, true},
    {13, "AE", "AE", 40, true, true},
    {155, "Available_Trading_Limit", "Available_Trading_Limit", 200, false, true},
    {996, "Margin_Call", "Margin_Call", 120, false, true},
    {999, "Loan_Amount", "Loan_Amount", 120, false, true},
    {1, "NAV", "NAV", 120, false, true},
    {997, "Margin_Value", "Margin_Value", 120, false, true},
    {5001, "Margin_Usage_Ratio", "Margin_Usage_Ratio", 150, false, true},
    {998, "Market_Value", "Market_Value", 120, false, true},
    {200, "Loan_by_Market%", "Loan_By_Market%", 150, false, true},
    {5002, "Day", "Day Tel", 100, true, true},
    {5003, "HomeTel", "Home Tel", 100, true, true},
    {5004, "Mobile", "Mobile", 100, true, true},
    {5005, "Suspend_Stock", "Suspend_Stock", 150, true, true},
    {185, "Initial_Trading_Limit", "Initial_Trading_Limit", 200, false, true},
    {467, "Internet_ITL", "Internet_ITL", 200, false, true},
    {468, "Internet_UTL", "Internet_UTL", 200, false, true},
    {186, "Initial_Cash_Balance", "Initial_Cash_Balance", 200, false, true},
    {156, "Cash_Balance", "Cash_Balance", 200, false, true},
    {5006, "Utilized_Trading_Limit", "Utilized_Trading_Limit", 200, false, true},
    {607, "P/L", "P/L", 200, false, true},
    {5007, "Unrealized_PL", "Unrealized_PL", 200, false, true},
    {5008, "Trading_Limit_Usage%", "Trading_Limit_Usage%", 150, false, true},
    {604, "Initial_Margin", "Initial_Margin", 200, false, true},
    {606, "Maintenance_Margin", "Maintenance_Margin", 200, false, true},
    {613, "Original_Margin", "Original_Margin", 200, false, true},
    {5009, "Margin%", "Margin%", 150, false, true},
    {5025, "Loan_by_Marginable%", "Loan_By_Marginable%", 150, false, true},
    {5010, "Cut_Loss_Value", "Cut_Loss_Value", 200, false, true},
    {5011, "Cut_Loss_Status", "Cut_Loss_Status", 80, true, true},
    {5012, "Cut_Loss_Reference", "Cut_Loss_Reference", 150, true, true},
    {1503, "Net_Equity", "Net_Equity", 200, false, true},
    {5013, "Account_Status", "Account_Status", 100, true, true},
    {5017, "Margin_Freeze", "Margin_Freeze", 100, true, true},
    {5014, "On_Line_Status", "Online_Status", 100, true, true},
    {5015, "Last_Send_Message_Time", "Last_Send_Message_Time", 100, true, true},
    {5016, "Send_Message", "Send_Message", 20, true, true},
    {6001, "Today_In/Out", "Today_In/Out", 100, false, true},
    {5018, "Margin_Class", "Margin_Class", 100, true, true},
    {5019, "Day_Trade_Margin", "Day_Trade_Margin", 150, true, true},
    {5020, "Credit_Limit", "Credit_Limit", 200, false, true},
    {5022, "Max_Margin", "Max_Margin", 200, false, true},
    {1005, "DataSyncTime", "Data_Sync_Time", 100, true, true},
    {5021, "Net_Position", "Position(Detail/Summary)", 200, true, true},
    {1120, "Interest", "Interest", 120, false, true},
    {1502, "Total_Charges", "Total_Charges", 120, false, true},
    {5027, "N_Loan_Amount", "Loan_Amount", 120, false, false},
    {5028, "Loan_by_Market%_ex", "Loan_By_Market%", 120, false, false},
    {5032, "Loan_by_MKTR_REV", "Loan_By_Market%", 120, false, false},
    {1205, "DDS_Credit_Limit", "Credit_Limit", 200, false, false},
    {5023, "Pelmark_MarginLimit", "Margin_Limit*", 120, false, false},
    {5024, "Pelmark_CreditLimit", "Credit_Limit*", 120, false, false},
    {5026, "N_MarginCall", "Margin_Call*", 100, false, false},
    {449, "DDS_Margin_Limit", "Margin_Limit", 200, false, false},
    {5029, "ZUB_RefAmount", "Ref.Amount", 200, false, false},
    {5030, "ZUB_AcctValue", "Account Value", 200, false, false},
    {5031, "ZUB_FloatingRatio", "Floating Ratio", 200, false, false},
    {5033, "DDS_Loan_Amount", "Res_DDSLoanAmount", 200, false, false},
    {5034, "Realized_M_Margin%", "Res_RealizedMaintenceMarginRatio", 200, false, false},
    {5035, "Projected_M_Margin%", "Res_ProjectedMaintenceMarginRatio", 200, false, false},
    {5036, "Margin_Limit", "Res_MarginLimit", 200, false, false},
};

// Alternatives that share a caption: one of a family per set.
int familyOf(int id) {
    // 0 means no family, so such a column is never shut out by another one.
    switch (id) {
        case 999:
        case 5027:
            return 1;
        case 200:
        case 5028:
        case 5032:
            return 2;
        case 5020:
        case 1205:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

const QVector<TColumnDef>& Catalogue() {
    // Built on the first call and not changed afterwards, which is why the pointers that Find
    // hands out stay valid.
    static const QVector<TColumnDef> all = [] {
        QVector<TColumnDef> out;
        for (const Row& r : kRows)
            out.append({r.id, QString::fromLatin1(r.name), QString::fromLatin1(r.caption), r.width,
                        r.left, r.def});
        return out;
    }();
    return all;
}

const TColumnDef* Find(int id) {
    for (const TColumnDef& c : Catalogue())
        if (c.Id == id)
            return &c;
    return nullptr;
}

QString Caption(int id, bool changeUIA) {
    // The position column is answered before the table is consulted, so its caption has to be
    // changed here as well as in kRows.
    if (id == 5021)
        return changeUIA ? QStringLiteral("Position&Pending")
                         : QStringLiteral("Position(Detail/Summary)");
    const TColumnDef* c = Find(id);
    return c ? c->Caption : QString();
}

QVector<TColumnDef> Build(const QStringList& names, bool multiCurrency, bool changeUIA) {
    QVector<TColumnDef> out;
    // Takes the column by value, because the caption is replaced and the catalogue must stay as it
    // is.
    auto add = [&](TColumnDef c) {
        c.Caption = Caption(c.Id, changeUIA);
        out.append(c);
    };
    // The default set already holds Account and Currency and just one column of each family, so it
    // needs none of the checks below, and multiCurrency makes no difference to it.
    if (names.isEmpty()) {
        for (const TColumnDef& c : Catalogue())
            if (c.Default)
                add(c);
        return out;
    }
    QStringList wanted;
    for (const QString& n : names)
        wanted << n.trimmed().toUpper();
    // A missing column goes to the end, so the configured order of the others is kept.
    if (!wanted.contains(QStringLiteral("ACCOUNT")))
        wanted << QStringLiteral("ACCOUNT");
    if (multiCurrency && !wanted.contains(QStringLiteral("CURRENCY")))
        wanted << QStringLiteral("CURRENCY");
    QHash<int, bool> families;
    for (const QString& name : wanted) {
        if (name.isEmpty())
            continue;
        // The spelling MARIGN% is accepted as another name for the Margin% column, id 5009.
        const QString key = name == QLatin1String("MARIGN%") ? QStringLiteral("MARGIN%") : name;
        for (const TColumnDef& c : Catalogue()) {
            if (c.Name.toUpper() != key)
                continue;
            const int family = familyOf(c.Id);
            bool present = false;
            for (const TColumnDef& o : out)
                present = present || o.Id == c.Id;
            // Skips a column already added, for instance when a name is listed twice or both
            // spellings of Margin% are given, and one whose family is taken. "Loan_by_Market%_ex,
            // Loan_by_Market%" gives 5028 alone, because both belong to family 2. A name that
            // matches no row adds nothing and raises no error.
            if (present || (family && families.value(family)))
                break;
            if (family)
                families.insert(family, true);
            // Works on a copy so that the widths below apply to named sets only: 200 goes from 150
            // to 120 and 5021 from 200 to 100, while the default set keeps the table's widths.
            TColumnDef chosen = c;
            // The setting's own widths for the two columns that differ from the defaults.
            if (c.Id == 200)
                chosen.Width = 120;
            else if (c.Id == 5021)
                chosen.Width = 100;
            add(chosen);
            break;
        }
    }
    return out;
}

// These are all right-aligned columns, since a watched cell has to read as a number; a text column
// such as Currency would not raise a level. When adding a column whose cells end in "%", add its
// id to the switch in AlertCellValue too, or its text will not read.
const QVector<int>& AlertColumnIds() {
    static const QVector<int> ids{155,  996,  5026, 999,  5027, 1,    997,  5001, 998,  200,
                                  5028, 5032, 185,  467,  468,  186,  156,  5006, 607,  5007,
                                  5008, 604,  606,  613,  5009, 5025, 5010, 1503, 6001, 1120,
                                  1502, 1205, 449,  5029, 5030, 5031, 5033, 5034, 5035, 5036};
    return ids;
}

}  // namespace MarginMonColumns
