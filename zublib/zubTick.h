#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The tick ladder of one instrument: up to each bound price one tick size applies, and the
// last band's tick also applies above its bound. Attribute 73 carries it as
// bound0,tick0,bound1,tick1,...
struct zubTickEntry {
    double bound = 0;
    double tick = 0;
};

class zubTickSize {
public:
    zubTickSize() = default;
    // Reads attribute 73 of a message line ("command|key|id|value|...").
    explicit zubTickSize(const QByteArray& line);

    // "73|b,t,b,t|" with three decimals per number.
    QString DDSImageMessage() const;

    // On an empty ladder every query returns the price unchanged (spreadOf returns 0).
    double spreadOf(double price) const;
    bool isValid(double price) const;
    double roundtick(double price) const;
    double uptick(double price, int n) const;
    double downtick(double price, int n) const;

    // Fills the ladder from the text of attribute 73; numbers that do not convert end the
    // ladder there.
    void setLadder(const QString& text);

    std::vector<zubTickEntry> ladder;
};
