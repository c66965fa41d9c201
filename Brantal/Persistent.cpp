#include "Persistent.h"

void TPersistent::Assign(TPersistent* source) {
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) {
    const QString from = dest == this ? QStringLiteral("nil") : metaObject()->className();
    throw EAssignError(QStringLiteral("Cannot assign a %1 to a %2")
                           .arg(from, QString::fromLatin1(dest->metaObject()->className())));
}
