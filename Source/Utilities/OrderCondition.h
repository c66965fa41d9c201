#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The condition text of an order (tag 440): sections joined by ";", each a prefix ending in
// ":" ("STOP:", "TTS:", "MO:", "BBO:", "OCO:", "OAO:") followed by a comma list of
// name=value pairs, e.g. "BBO:BBOGroup=G,TRIGGER=0,STOPGAIN=50;OCO:OCOGroup=O,SEQ=1".
namespace OrderCondition {

struct TSection {
    QString prefix;  // with its colon
    QStringList pairs;

    QString value(const QString& name) const;
    bool has(const QString& name) const;
    void set(const QString& name, const QString& value);
    QString text() const;
};

QList<TSection> Parse(const QString& text);
QString Compose(const QList<TSection>& sections);
// The first section of that prefix ("STOP:"), or nullptr.
const TSection* Find(const QList<TSection>& sections, const QString& prefix);
// A value of the named section, empty when either is missing.
QString ValueOf(const QString& text, const QString& prefix, const QString& name);

// Numbers in the shortest text that reads back to the same double (0.0025, never
// "0.002500" or a float's tail of digits).
QString NumberText(double value);

// The texts the tickets send.
// A trailing stop: ACTUP/EXEUP when the trigger is at or above the last price, else
// ACTDOWN/EXEDOWN; TOLER when not 0; TRAIL=TRUE and STEP when step is above 0.
QString StopText(double trigger, double lastPrice, double tolerance, double step);
// Time to send at hhmmss, with ACTDATE (yyyymmdd) when the date is given.
QString TimeToSendText(const QString& yyyymmdd, const QString& hhmmss);
// An IOWS order's level.
QString MarketLevelText(int level);
QString BullBearParentText(const QString& group);
QString BullBearLegText(const QString& group, double gain, double loss, double tolerance,
                        const QString& ocoGroup, int sequence);

}  // namespace OrderCondition
