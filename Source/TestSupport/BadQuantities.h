#pragma once

// Quantities a user may type or paste into a ticket's quantity field that must never turn
// into an order of another quantity: each is entered with keys (or pasted), the ticket's
// button is clicked, and what left for the order server is checked against the field.

#include "DialogAnswerer.h"
#include "EntryRefusal.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace kx2test {

struct BadQuantity {
    const char* entered;
    bool pasted;
    // The message the ticket or the order service shows where the field takes what was
    // entered; empty where what the field then shows is a quantity the ticket takes.
    const char* message;
    // The field refuses a key or the paste beside itself and is held: a typed key it cannot
    // take stays out (the digits typed after it stay in, and in view), a paste is refused
    // whole. A held field sends nothing, and the ticket says why (the field's own words,
    // "Quantity: '.' cannot be typed; type the quantity again").
    bool refusedInField = false;
};

inline const BadQuantity kBadQuantities[] = {
    {"0", false, "Please specify Quantity"},
    {"-5", false, "", true},
    {"-5", true, "", true},
    {"1.5", false, "", true},
    {"1.5", true, "", true},
    {"1e9", false, "", true},
    {"1e9", true, "", true},
    // A blank inside is no grouping: two numbers may have run together.
    {"12 000", true, "", true},
    // Nor is one in front, typed: the field holds "0100" or "100", not what was meant.
    {" 100", false, "", true},
    {"999999999999", false, "Invalid Quantity"},
    // Its commas are refused in view but leave the figure meant: no hold; what the field then
    // shows (or clamps to, in view) is what goes, or the ticket refuses it with its reason.
    {"2,100,000,001", false, ""},
    {"", false, "Please specify Quantity"},
    {"12abc", true, "", true},
    {"999999999999", true, "Invalid Quantity"},
    {"abc", true, "", true},
    {"1,0,0", true, ""},
    // Past the largest order of a symbol: clamped in view or refused, never sent unseen.
    {"60000000", false, ""},
};

// What a held field says when its ticket will not send: the field's kind and the key or
// paste it refused.
inline bool saysWhyHeld(const QString& held) {
    return held.startsWith(QLatin1String("Quantity: '")) &&
           held.endsWith(QLatin1String("; type the quantity again"));
}

// The figure a command line carries under a tag, -1 without one.
inline double commandFigure(const QString& line, const QString& tag) {
    const QStringList f = line.split(u'|');
    for (int i = 1; i + 1 < f.size(); ++i)
        if (f.at(i) == tag)
            return f.at(i + 1).toDouble();
    return -1;
}
// Its quantity (tag 4) and price (tag 3).
inline double commandQuantity(const QString& line) {
    return commandFigure(line, QStringLiteral("4"));
}
inline double commandPrice(const QString& line) {
    return commandFigure(line, QStringLiteral("3"));
}

inline void enterQuantity(QLineEdit* edit, const BadQuantity& c) {
    EntryRefusal::Clear(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (c.pasted) {
        QApplication::clipboard()->setText(QString::fromLatin1(c.entered));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, QString::fromLatin1(c.entered));
    }
}

// For every case: fill (the rest of the entry), enter the quantity into the edit, submit;
// no add or change line may carry a quantity of 0 or below, or one other than the field
// shows once left, and a refusal names its reason.
inline void expectOnlyShownQuantitiesSent(QLineEdit* edit, QStringList& sent,
                                          const std::function<void()>& fill,
                                          const std::function<void()>& submit,
                                          const DialogAnswerer& dialogs) {
    for (const BadQuantity& c : kBadQuantities) {
        SCOPED_TRACE(std::string(c.entered) + (c.pasted ? " pasted" : " typed"));
        sent.clear();
        const int asked = dialogs.count();
        fill();
        enterQuantity(edit, c);
        const QString held = EntryRefusal::HeldBecause(edit);
        EXPECT_EQ(!held.isEmpty(), c.refusedInField)
            << "field shows \"" << edit->text().toStdString() << "\"";
        // What the field shows once left (a quantity past its range is clamped, in view).
        edit->clearFocus();
        const QString shown = edit->text().remove(u',');
        submit();
        for (const QString& line : sent) {
            if (!line.contains(QLatin1String("add|")) && !line.contains(QLatin1String("change|")))
                continue;
            EXPECT_GT(commandQuantity(line), 0) << line.toStdString();
            EXPECT_EQ(commandQuantity(line), shown.toDouble())
                << line.toStdString() << " field " << shown.toStdString();
        }
        const QString said = dialogs.texts().mid(asked).join(QLatin1String(" / "));
        if (*c.message || c.refusedInField)
            EXPECT_TRUE(sent.filter(QStringLiteral("add|")).isEmpty() &&
                        sent.filter(QStringLiteral("change|")).isEmpty());
        if (*c.message)
            EXPECT_TRUE(said.contains(QLatin1String(c.message))) << said.toStdString();
        if (c.refusedInField) {
            EXPECT_TRUE(saysWhyHeld(held)) << held.toStdString();
            EXPECT_TRUE(said.contains(held)) << said.toStdString();
        }
    }
}

}  // namespace kx2test
