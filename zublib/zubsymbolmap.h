#pragma once

#include <QString>

#include <memory>

namespace rt {
class TLibrary;
}

// Translates the symbols users type into feed symbols through an outside library's
// "ConvertSymbol" entry. One manager serves the whole process.
class TConvertSymbolMgr {
public:
    // The entry: the symbol as NUL-terminated ANSI text and the caller's pointer to a
    // 256-byte buffer, which receives the converted symbol (or nothing).
    using TConvertSymbol = void (*)(const char* symbol, char** output);

    // Becomes the program-wide manager, then loads the library.
    explicit TConvertSymbolMgr(const QString& libraryPath);
    ~TConvertSymbolMgr();
    TConvertSymbolMgr(const TConvertSymbolMgr&) = delete;
    TConvertSymbolMgr& operator=(const TConvertSymbolMgr&) = delete;

    // The converted symbol, or the symbol itself when there is no conversion.
    QString GetSymbol(const QString& symbol) const;
    bool HasConversion() const { return m_symbolMap != nullptr; }

    // The program-wide manager, or nullptr.
    static TConvertSymbolMgr* SymbolMapCtrl();

private:
    std::unique_ptr<rt::TLibrary> m_library;
    TConvertSymbol m_symbolMap = nullptr;
};

// The program-wide manager (nullptr when none) and its conversion entry.
extern TConvertSymbolMgr* aConvertmgr;
extern TConvertSymbolMgr::TConvertSymbol SymbolMap;
