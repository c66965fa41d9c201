/*
 * Turns a library name into an ordered list of file names, opens the first one that dlopen accepts
 * and wraps the handle in an object that owns it. Load collects the loader's messages along the
 * way and reports them only if every attempt fails. Looked-up addresses are valid only while the
 * TLibrary lives.
 */
#include "rtLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace rt {

namespace {

QString programFolderOrEmpty() {
    // applicationDirPath() needs an application object; without one the program folder is left out
    // of the search.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

}  // namespace

QStringList TLibrary::candidates(const QString& name) {
    QStringList bases;  // file names without folder
    const QFileInfo info(name);
    QString stem = name;
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        stem.chop(4);
    if (!stem.endsWith(QLatin1String(".so"))) {
        const QFileInfo stemInfo(stem);
        // QFileInfo gives the path "." for a bare name as well as for "./Name". Only the bare name
        // drops it, since the slash makes dlopen take the name as a path.
        const QString dir = stemInfo.path() == QLatin1String(".") && !stem.startsWith('.')
                                ? QString()
                                : stemInfo.path() + '/';
        bases << dir + QStringLiteral("lib") + stemInfo.fileName() + QStringLiteral(".so")
              << stem + QStringLiteral(".so");
    }
    if (!bases.contains(name))
        bases << name;

    QStringList result;
    // A relative name is first looked for beside the program, as the installed program would.
    const QString folder = programFolderOrEmpty();
    if (info.isRelative() && !folder.isEmpty()) {
        for (const QString& base : bases)
            result << QDir(folder).filePath(base);
    }
    // Then the dynamic loader's own search (a name with a slash is taken as a path by dlopen).
    result << bases;
    result.removeDuplicates();
    return result;
}

std::unique_ptr<TLibrary> TLibrary::Load(const QString& name, QString* error) {
    QStringList failures;
    for (const QString& candidate : candidates(name)) {
        const bool isPath = candidate.contains('/');
        // A missing path is skipped without a message, so if nothing else was tried the error
        // reads "library not found". A bare name cannot be checked this way and goes to the
        // loader.
        if (isPath && !QFileInfo::exists(candidate))
            continue;
        // Clears any older error, so that the text read below belongs to this attempt.
        dlerror();
        // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL
        // keeps the library's symbols from those loaded later.
        void* handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            if (error)
                error->clear();
            return std::unique_ptr<TLibrary>(new TLibrary(handle, candidate));
        }
        const char* why = dlerror();
        failures << (why ? QString::fromLocal8Bit(why)
                         : candidate + QStringLiteral(": not loaded"));
    }
    if (error) {
        *error = failures.isEmpty() ? QStringLiteral("%1: library not found").arg(name)
                                    : failures.join(QStringLiteral("; "));
    }
    return nullptr;
}

TLibrary::~TLibrary() {
    if (m_handle)
        dlclose(m_handle);
}

void* TLibrary::GetProcAddress(const char* name) {
    dlerror();
    void* address = dlsym(m_handle, name);
    // A symbol may exist with a null address; dlerror() then has no text, and the result still
    // counts as a failure.
    if (!address) {
        const char* why = dlerror();
        m_lastError = why ? QString::fromLocal8Bit(why)
                          : QStringLiteral("%1: export is null").arg(QLatin1String(name));
    } else {
        m_lastError.clear();
    }
    return address;
}

}  // namespace rt
