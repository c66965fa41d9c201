/*
 * Saves the alert settings as text, reads them back, and grades grid rows against them. Each
 * record becomes a comma text of name=value pairs, and a TMMAlertInfo joins those texts into an
 * outer comma text. For grading, EvaluateAlertLevel asks the caller's callback for a cell's text,
 * AlertCellValue turns it into a number, and LevelOf compares that with the thresholds. The
 * highest level found is the row's level, which GetAlertColor turns into a background.
 */
#include "MarginMonAlert.h"

#include "rtStringList.h"

namespace {

// Fifteen significant digits return a typed decimal unchanged: 0.1 is written as 0.1, not
// 0.10000000000000001.
QString number(double v) {
    return QString::number(v, 'g', 15);
}

// The comma is tried as a decimal mark only after the plain read has failed, and only when it is
// single and no point is present. "12,5" gives 12.5 and "1,234" gives 1.234, while "1,234.5"
// fails. On failure out is left alone, so callers keep their earlier value.
bool readDouble(QString text, double& out) {
    text = text.trimmed();
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok && text.count(u',') == 1 && !text.contains(u'.'))
        v = QString(text).replace(u',', u'.').toDouble(&ok);
    if (ok)
        out = v;
    return ok;
}

bool readInt(const QString& text, int& out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

}  // namespace

QString TMMAlertDetailRecord::ToString() const {
    if (AlertFieldID < 0)
        return {};
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("AlertFieldID=%1").arg(AlertFieldID));
    pairs.Add(QStringLiteral("AlertField=") + AlertField);
    pairs.Add(QStringLiteral("AlertSide=%1").arg(AlertSide));
    pairs.Add(QStringLiteral("FirstLvlValue=") + number(FirstLvlValue));
    pairs.Add(QStringLiteral("SecondLvlValue=") + number(SecondLvlValue));
    pairs.Add(QStringLiteral("ThirdLvlValue=") + number(ThirdLvlValue));
    pairs.Add(QStringLiteral("AlertFieldEnable=%1").arg(AlertFieldEnable ? 1 : 0));
    pairs.Add(QStringLiteral("FirstLvlEnable=%1").arg(FirstLvlEnable ? 1 : 0));
    pairs.Add(QStringLiteral("SecondLvlEnable=%1").arg(SecondLvlEnable ? 1 : 0));
    pairs.Add(QStringLiteral("ThirdLvlEnable=%1").arg(ThirdLvlEnable ? 1 : 0));
    return pairs.CommaText();
}

void TMMAlertDetailRecord::ParseText(const QString& text) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    readInt(pairs.Values(QStringLiteral("AlertFieldID")), AlertFieldID);
    const QString field = pairs.Values(QStringLiteral("AlertField"));
    if (!field.isEmpty())
        AlertField = field;
    readInt(pairs.Values(QStringLiteral("AlertSide")), AlertSide);
    readDouble(pairs.Values(QStringLiteral("FirstLvlValue")), FirstLvlValue);
    readDouble(pairs.Values(QStringLiteral("SecondLvlValue")), SecondLvlValue);
    readDouble(pairs.Values(QStringLiteral("ThirdLvlValue")), ThirdLvlValue);
    // A flag is only ever raised: "0" or a missing pair leaves it as it was. Parse into a fresh
    // record when the result must match the text exactly, as ReadRecordsText does.
    auto flag = [&](const char* key, bool& out) {
        if (pairs.Values(QString::fromLatin1(key)) == QLatin1String("1"))
            out = true;
    };
    flag("AlertFieldEnable", AlertFieldEnable);
    flag("FirstLvlEnable", FirstLvlEnable);
    flag("SecondLvlEnable", SecondLvlEnable);
    flag("ThirdLvlEnable", ThirdLvlEnable);
}

// Tests the highest level first, because a value past the third threshold is usually past the
// others too. With side 0 and enabled thresholds 30, 20 and 10, the value 15 gives 2, 10 also
// gives 2 because the comparison is strict, and 35 gives 0. A side other than 0 or 1, such as the
// initial -1, never alerts.
int TMMAlertDetailRecord::LevelOf(double v) const {
    if (AlertSide == 0) {
        if (ThirdLvlEnable && v < ThirdLvlValue)
            return 3;
        if (SecondLvlEnable && v < SecondLvlValue)
            return 2;
        if (FirstLvlEnable && v < FirstLvlValue)
            return 1;
    } else if (AlertSide == 1) {
        if (ThirdLvlEnable && v > ThirdLvlValue)
            return 3;
        if (SecondLvlEnable && v > SecondLvlValue)
            return 2;
        if (FirstLvlEnable && v > FirstLvlValue)
            return 1;
    }
    return 0;
}

void TMMAlertInfo::Reset() {
    IsGroupAlert = IsIndividualAlert = IsSoundAlert = false;
    ClearFields();
}

bool TMMAlertInfo::AddRecord(const TMMAlertDetailRecord& record) {
    const QString key = QString::number(record.AlertFieldID);
    if (record.AlertFieldID < 0 || AlertFieldInfoList.Get(key))
        return false;
    // The list owns its own copy, so the caller may change or drop its record afterwards.
    auto copy = std::make_unique<TMMAlertDetailRecord>();
    copy->Assign(record);
    AlertFieldInfoList.Add(key, std::move(copy));
    return true;
}

QString TMMAlertInfo::RecordsText() const {
    QStringList texts;
    for (int i = 0; i < AlertFieldInfoList.Count(); ++i) {
        const QString t = AlertFieldInfoList.At(i)->ToString();
        if (!t.isEmpty())
            texts << t;
    }
    return texts.isEmpty() ? QString() : rt::joinCommaText(texts);
}

void TMMAlertInfo::ReadRecordsText(const QString& text,
                                   const std::function<QString(int)>& captionOf) {
    for (const QString& entry : rt::splitCommaText(text)) {
        // A new record per entry keeps flags and values from leaking into the next one. An entry
        // without a readable id stays at -1 and is refused by AddRecord, but captionOf is called
        // before that and must accept -1.
        TMMAlertDetailRecord r;
        r.ParseText(entry);
        if (captionOf)
            r.AlertField = captionOf(r.AlertFieldID);
        AddRecord(r);
    }
}

void TMMAlertInfo::Assign(const TMMAlertInfo& other, const std::function<QString(int)>& captionOf) {
    // The list is emptied before other is read, so other must be a different object.
    Reset();
    IsGroupAlert = other.IsGroupAlert;
    IsIndividualAlert = other.IsIndividualAlert;
    IsSoundAlert = other.IsSoundAlert;
    for (int i = 0; i < other.AlertFieldInfoList.Count(); ++i) {
        TMMAlertDetailRecord r = *other.AlertFieldInfoList.At(i);
        if (captionOf)
            r.AlertField = captionOf(r.AlertFieldID);
        AddRecord(r);
    }
}

bool AlertCellValue(int columnId, QString text, double& value) {
    text.remove(u',');
    text = text.trimmed();
    switch (columnId) {
        case 200:
        case 5001:
        case 5008:
        case 5009:
        case 5025:
        case 5028:
        case 5032:
        case 5034:
        case 5035: {
            // The number stays in percent units: "85.20%" gives 85.2, so a threshold for these
            // columns is entered as 85, not 0.85. A text that starts with "%" is not cut and fails
            // to read.
            const int at = text.indexOf(u'%');
            if (at > 0)
                text = text.left(at);
            break;
        }
        default:
            break;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

int EvaluateAlertLevel(const TMMAlertInfo* info, const std::function<QString(int)>& cellOf) {
    if (!info || info->AlertFieldInfoList.Count() == 0)
        return 0;
    int result = 0;
    for (int i = 0; i < info->AlertFieldInfoList.Count(); ++i) {
        const TMMAlertDetailRecord* r = info->AlertFieldInfoList.At(i);
        const QString text = cellOf(r->AlertFieldID);
        if (text.isNull())
            continue;
        double v = 0;
        if (!AlertCellValue(r->AlertFieldID, text, v))
            continue;
        const int level = r->LevelOf(v);
        // Only a higher level replaces the result, so record order does not matter, and the loop
        // can stop at 3 because LevelOf returns nothing above it.
        if (level > result) {
            result = level;
            if (result == 3)
                break;
        }
    }
    return result;
}

rt::TColor GetAlertColor(int level, rt::TColor gridColor) {
    switch (level) {
        case 1:
            return rt::TColor(0x00FF8000);
        case 2:
            return rt::TColor(0x00008000);
        case 3:
            return rt::TColor(0x000000FF);
        default:
            return gridColor;
    }
}
