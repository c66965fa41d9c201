#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kx2test {

// A folder that lives as long as the test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes to a file in the folder (creating sub-folders) and returns its path.
    QString write(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
};

}  // namespace kx2test
