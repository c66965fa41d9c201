#include "DataProcessor.h"

#include "rtStringList.h"

void TFieldStore::iniHeadList(const QString& names) {
    if (!FHeadList)
        FHeadList = std::make_unique<QStringList>();
    *FHeadList = rt::splitCommaText(names);
}

void TFieldStore::iniValList(const QString& values) {
    FValList = rt::splitCommaText(values);
}

QString TFieldStore::getFieldValue(const QString& name) const {
    if (!FHeadList)
        return QString();
    for (int at = 0; at < FHeadList->size(); ++at) {
        if (FHeadList->at(at).compare(name, Qt::CaseInsensitive) == 0)
            return FValList.value(at);
    }
    return QString();
}
