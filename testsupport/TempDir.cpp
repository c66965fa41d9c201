/*
 * Wraps a uniquely named temporary folder and throws std::runtime_error when the folder or a
 * file's opening fails, so a test stops there.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace kx2test {

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/kx2test-XXXXXX"))
{
    if (!m_dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::write(const QString& name, const QByteArray& content) const
{
    const QString path = filePath(name);
    // QFile does not create folders: for "a/b.ini" the folder "a" must exist before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(content);
    return path;
}

}  // namespace kx2test
