#pragma once

#include "KeyedList.h"

#include "rtColor.h"

#include <QString>

#include <functional>
#include <memory>

// The margin monitor's alert settings: per watched column a side (0 below, 1 above) and up
// to three thresholds; a row takes the highest level any watched column reaches.
class TMMAlertDetailRecord {
public:
    int AlertFieldID = -1;
    QString AlertField;
    int AlertSide = -1;
    double FirstLvlValue = 0, SecondLvlValue = 0, ThirdLvlValue = 0;
    bool AlertFieldEnable = false;
    bool FirstLvlEnable = false, SecondLvlEnable = false, ThirdLvlEnable = false;

    void Assign(const TMMAlertDetailRecord& other) { *this = other; }
    // The comma text of the name=value pairs; empty for a record without a field. Values are
    // written with "." whatever the locale, so a saved layout reads the same everywhere.
    QString ToString() const;
    // Reads the pairs; a value that does not read leaves its field as it was. A threshold
    // reads with either "." or "," as its decimal mark.
    void ParseText(const QString& text);
    // The level (0 to 3) of one value on this record's side.
    int LevelOf(double value) const;
};

class TMMAlertInfo {
public:
    bool IsGroupAlert = false;
    bool IsIndividualAlert = false;
    bool IsSoundAlert = false;
    TKeyedList<TMMAlertDetailRecord> AlertFieldInfoList;

    void Reset();
    void ClearFields() { AlertFieldInfoList.Clear(); }
    // Adds a copy under the id's text unless that id is there already (or negative).
    bool AddRecord(const TMMAlertDetailRecord& record);
    // The four layout keys' values (comma text of the records for the list).
    QString RecordsText() const;
    void ReadRecordsText(const QString& text, const std::function<QString(int)>& captionOf);
    void Assign(const TMMAlertInfo& other, const std::function<QString(int)>& captionOf);
};

// A cell's text as a number for the alert test: thousands separators go, a percent column
// is cut at its "%"; empty when it does not read ("N/A", blank).
bool AlertCellValue(int columnId, QString text, double& value);
// The row's level: the highest of every record whose column has a text (cellOf gives the
// row's text of a column id, or a null string when the grid has no such column).
int EvaluateAlertLevel(const TMMAlertInfo* info, const std::function<QString(int)>& cellOf);
// The background of a row at a level (level 0 and others: the grid's own colour).
rt::TColor GetAlertColor(int level, rt::TColor gridColor);
