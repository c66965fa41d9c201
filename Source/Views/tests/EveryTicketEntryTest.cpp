// Every view the program registers that takes an order's quantity, price or symbol, as the
// function registry lists them: each of those fields refuses, in view and whole, what it
// cannot take, so what it shows is what the ticket sends. A plain line edit standing for a
// quantity, price or symbol is a fault of its own: it takes anything.
#include "DigitEdit.h"
#include "EntryRefusal.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionRegistry.h"
#include "PriceEntryEdit.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"

#include "DialogAnswerer.h"
#include "TicketFields.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTest>

#include <memory>

using namespace kx2test;

TEST(EveryTicket, EachQuantityPriceAndSymbolFieldRefusesWhatItCannotTakeInView) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // Pasted whole, none of these is a whole quantity: the field keeps what it had.
    const char* const badQuantities[] = {"1.5", "-5", "1e9", "12 000"};
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    QStringList tickets, faults, skipped;
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
        if (!prototype)
            continue;
        const QString name = function->GetFunctionName();
        // The Order menu's views and the dealing desk's (the click-and-trade ladders, the
        // manual trade): every view that takes an order.
        const int category = function->GetFunctionCategory();
        if (!takesOrders(category))
            continue;
        // A prototype builds its controls as a window opens it: the clone is the view.
        std::unique_ptr<TFrameKx2Base> frame;
        try {
            frame.reset(prototype->Clone());
        } catch (const std::exception& e) {
            // A view that needs the servers' configuration to open is no ticket here.
            skipped << name + QStringLiteral(" (") + QString::fromLocal8Bit(e.what()) + u')';
        }
        if (!frame)
            continue;
        QStringList plain;
        const QList<EntryField> fields = entryFieldsOf(frame.get(), plain);
        if (fields.isEmpty() && plain.isEmpty())
            continue;
        frame->resize(600, 700);
        frame->show();
        tickets << name;
        for (const QString& p : plain)
            faults << name + QStringLiteral(": plain line edit ") + p;
        for (const EntryField& f : fields) {
            if (f.edit->isReadOnly() || !f.edit->isEnabled())
                continue;
            const QString where = name + u' ' + f.name;
            const QString before = f.edit->text();
            const auto expectRefused = [&](const QString& entered) {
                EntryRefusal::Clear(f.edit);
                pasteInto(f.edit, entered);
                if (f.edit->text() != before)
                    faults << QStringLiteral("%1: \"%2\" pasted shows \"%3\"")
                                  .arg(where, entered, f.edit->text());
                else if (EntryRefusal::LastRefusal(f.edit).isEmpty())
                    faults << QStringLiteral("%1: \"%2\" pasted refused without a word")
                                  .arg(where, entered);
                f.edit->setText(before);
            };
            switch (f.kind) {
                case FieldKind::Quantity:
                    for (const char* q : badQuantities)
                        if (!f.fraction || QByteArray(q) != "1.5")
                            expectRefused(QString::fromLatin1(q));
                    break;
                case FieldKind::Price:
                    expectRefused(QStringLiteral("6l.5"));
                    break;
                case FieldKind::Symbol:
                    expectRefused(QStringLiteral("00005|4|9"));
                    break;
            }
        }
    }
    EXPECT_GE(tickets.size(), 10) << tickets.join(", ").toStdString() << "\nskipped "
                                   << skipped.join(", ").toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}
