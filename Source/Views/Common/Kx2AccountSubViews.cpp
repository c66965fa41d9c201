/*
 * Keeps a program-wide table of view makers by name: Register fills it, a later entry for the same
 * name replacing the earlier one, and Create looks the name up and runs its maker.
 */
#include "Kx2AccountSubViews.h"

#include <QHash>

namespace {

QHash<QString, TKx2AccountSubViews::Maker>& accountSubViewMakers() {
    static QHash<QString, TKx2AccountSubViews::Maker> makers;
    return makers;
}

}  // namespace

void TKx2AccountSubViews::Register(const QString& name, Maker maker) {
    accountSubViewMakers().insert(name, std::move(maker));
}

TKx2AccountSubView TKx2AccountSubViews::Create(const QString& name, QWidget* parent,
                                               bool autoAdjustCol) {
    const auto it = accountSubViewMakers().constFind(name);
    if (it == accountSubViewMakers().cend() || !*it)
        return {};
    return (*it)(parent, autoAdjustCol);
}
