// Opening the book trade entry (the registry's Clone, shown offscreen) against the floor of a
// plain widget holding as many children of the same kinds, laid out and shown, in one run.

#include "AccountTestSupport.h"
#include "Kx2BookTradeEntryFrm.h"
#include "Kx2FunctionRegistry.h"
#include "UserProfile.h"
#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Each timed pass of the first benchmark clones, shows and destroys one entry form, and the second
// does the same with a bare widget. Desk sets the user profile and grants the rights, then hands
// out clones of the registered prototype. The floor opens one clone before timing to count its
// children, so its load follows the form when the form changes.
struct Desk {
    accounttest::AccountEnvironment accounts;
    Desk() {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.env.session->grant({"BookTradeEntry", "OEOpenC", "OEPrin"});
    }
    // The profile is shared by the whole process, so it is cleared here, while accounts still
    // exists; the next benchmark's Desk sets its own.
    ~Desk() { TUserProfile::setInstance(nullptr); }
    std::unique_ptr<TFrameKx2Base> open() const {
        TFrameKx2Base* prototype = TKx2FunctionRegistry::GetInstance()
                                       .GetFunctionByFrameName("BookTradeEntry")
                                       ->GetFunctionFrame();
        return std::unique_ptr<TFrameKx2Base>(prototype->Clone());
    }
};

void BM_BookTradeEntryCloneShown(benchmark::State& state) {
    Desk desk;
    for (auto _ : state) {
        auto t = desk.open();
        t->show();
        benchmark::DoNotOptimize(t->sizeHint());
    }
}
BENCHMARK(BM_BookTradeEntryCloneShown)->Unit(benchmark::kMillisecond);

void BM_FloorPlainWidgetSameChildren(benchmark::State& state) {
    Desk desk;
    auto sample = desk.open();
    const int labels = int(sample->findChildren<QLabel*>().size());
    const int edits = int(sample->findChildren<QLineEdit*>().size());
    const int combos = int(sample->findChildren<QComboBox*>().size());
    // findChildren searches every depth and matches subclasses, so check boxes, radio buttons and
    // tool buttons count here as well; the floor makes a plain QPushButton for each.
    const int buttons = int(sample->findChildren<QAbstractButton*>().size());
    // Destroyed before the loop, so no form is alive while the floor is timed.
    sample.reset();
    for (auto _ : state) {
        QWidget w;
        auto* grid = new QGridLayout(&w);
        int row = 0;
        for (int i = 0; i < labels; ++i)
            grid->addWidget(new QLabel(QStringLiteral("L"), &w), row++, 0);
        // Each kind starts again at row 0 in its own column, so the kinds stand side by side.
        row = 0;
        for (int i = 0; i < edits; ++i)
            grid->addWidget(new QLineEdit(&w), row++, 1);
        row = 0;
        for (int i = 0; i < combos; ++i)
            grid->addWidget(new QComboBox(&w), row++, 2);
        row = 0;
        for (int i = 0; i < buttons; ++i)
            grid->addWidget(new QPushButton(&w), row++, 3);
        w.show();
        benchmark::DoNotOptimize(w.sizeHint());
    }
    state.SetLabel(std::to_string(labels + edits + combos + buttons) + " children");
}
BENCHMARK(BM_FloorPlainWidgetSameChildren)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
