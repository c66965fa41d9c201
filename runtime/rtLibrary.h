#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace rt {

// A shared library loaded by name at run time, unloaded when the object dies. Names keep their
// Windows form: "Name.dll" is looked for as libName.so and Name.so in the program folder, then
// handed to the dynamic loader as libName.so, Name.so and as given.
class TLibrary {
public:
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    // nullptr when no candidate loads; *error then holds the loader's text for each attempt.
    static std::unique_ptr<TLibrary> Load(const QString& name, QString* error = nullptr);

    // The file names tried for a library name, in order (absolute paths first).
    static QStringList candidates(const QString& name);

    // The export of that name, or nullptr (lastError() says why).
    void* GetProcAddress(const char* name);
    template <class F>
    F proc(const char* name) {
        return reinterpret_cast<F>(GetProcAddress(name));
    }

    QString fileName() const { return m_fileName; }
    QString lastError() const { return m_lastError; }

private:
    TLibrary(void* handle, const QString& fileName) : m_handle(handle), m_fileName(fileName) {}

    void* m_handle;
    QString m_fileName;
    QString m_lastError;
};

}  // namespace rt
