#pragma once

#include "ChangeNotifier.h"
#include "Kx2EventMgr.h"

#include <QPointer>

#include <vector>

// The hub's colour and font channels for a view while it lives: each change runs the view's
// OnColorUpdate or OnFontUpdate, never on a view that is gone.
template <class View>
void ListenColorAndFont(View* view, std::vector<TNotifyHandle>& handles) {
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (!hub)
        return;
    QPointer<View> self(view);
    handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
        if (self)
            self->OnColorUpdate();
    }, view));
    handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
        if (self)
            self->OnFontUpdate();
    }, view));
}
