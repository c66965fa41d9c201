#pragma once

#include "External/Kx2ExternalPortfolioView.h"
#include "External/Kx2ExternalPositionView.h"
#include "Position/Kx2PositionFrm.h"
#include "Position/Kx2PositionViewEx.h"
#include "TradingDay.h"

// The securities position view that the Account menu's "Position View" opens: the host's
// stock page, or, for an internet client who keeps holdings outside the broker, the view of
// the external portfolio frame (whose Account mode is the plain view).
struct TOpenedPositionView {
    TFrameKx2Base* frame = nullptr;
    TKx2PositionViewExFrm* view = nullptr;
};

inline TOpenedPositionView openPositionView(TFormMain* form) {
    TOpenedPositionView opened;
    QAction* item = kx2day::TradingDayTest::menuItem(form, "MenuAccount", QStringLiteral("Position View"));
    if (!item)
        return opened;
    item->trigger();
    kx2test::waitUntil(
        [&] {
            for (TFormChild* host : form->HostWindows()) {
                if (auto* plain = qobject_cast<TKX2PositionFrm*>(host->Frame()))
                    opened = {plain, plain->StockView};
                else if (auto* external = qobject_cast<TKx2ExternalPortfolioFrm*>(host->Frame()))
                    if (external->ExternalView)
                        opened = {external, external->ExternalView};
            }
            return opened.view != nullptr;
        },
        5000);
    return opened;
}
