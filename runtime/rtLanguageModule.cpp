#include "rtLanguageModule.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace rt {

namespace {
std::unique_ptr<TLanguageModule>& current() {
    static std::unique_ptr<TLanguageModule> module;
    return module;
}
}  // namespace

std::unique_ptr<TLanguageModule> TLanguageModule::Load(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    std::unique_ptr<TLanguageModule> module(new TLanguageModule);
    module->m_fileName = fileName;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            module->m_classes.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || module->m_classes.isEmpty())
            continue;
        QString value = line.mid(eq + 1);
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        module->m_classes.last().second.append({line.left(eq).trimmed(), value});
    }
    return module;
}

bool TLanguageModule::HasClass(const QString& className) const {
    for (const auto& entry : m_classes) {
        if (entry.first == className)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> TLanguageModule::Entries(const QString& className) const {
    QList<QPair<QString, QString>> result;
    for (const auto& entry : m_classes) {
        if (entry.first == className)
            result += entry.second;
    }
    return result;
}

QString localeAbbreviation(int localeId) {
    switch (localeId) {
        case 2057:
            return QStringLiteral("ENG");
        case 3076:
            return QStringLiteral("ZHH");
        case 2052:
            return QStringLiteral("CHS");
        case 1033:
            return QStringLiteral("ENU");
        case 1028:
            return QStringLiteral("CHT");
        default:
            return QString();
    }
}

TLanguageModule* resourceModule() {
    return current().get();
}

void resetResourceModule() {
    current().reset();
}

QString moduleText(const QString& english) {
    if (const TLanguageModule* module = current().get()) {
        for (const auto& [key, value] : module->Entries(QStringLiteral("Texts")))
            if (key == english)
                return value;
    }
    return english;
}

bool LoadNewResourceModule(const QString& programFile, int localeId) {
    const QString abbreviation = localeAbbreviation(localeId);
    if (abbreviation.isEmpty())
        return false;
    const int dot = programFile.lastIndexOf(QLatin1Char('.'));
    const int slash = programFile.lastIndexOf(QLatin1Char('/'));
    const QString stem = dot > slash ? programFile.left(dot) : programFile;
    for (const QString& ext : {abbreviation, abbreviation.left(2)}) {
        if (auto module = TLanguageModule::Load(stem + QLatin1Char('.') + ext)) {
            current() = std::move(module);
            return true;
        }
    }
    return false;
}

bool ReloadInheritedComponent(QWidget* form, const TLanguageModule& module) {
    if (!form)
        return false;
    QList<const QMetaObject*> chain;
    for (const QMetaObject* meta = form->metaObject(); meta; meta = meta->superClass())
        chain.prepend(meta);
    bool reloaded = false;
    for (const QMetaObject* meta : chain) {
        const QString className = QString::fromLatin1(meta->className());
        if (!module.HasClass(className))
            continue;
        reloaded = true;
        for (const auto& [name, value] : module.Entries(className)) {
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            QObject* target = form;
            if (dot >= 0)
                target = form->findChild<QObject*>(name.left(dot));
            if (!target)
                continue;
            target->setProperty(name.mid(dot + 1).toLatin1().constData(), value);
        }
    }
    return reloaded;
}

}  // namespace rt
