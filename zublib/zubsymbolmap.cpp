#include "zubsymbolmap.h"

#include "zubLog.h"

#include "rtCodePage.h"
#include "rtLibrary.h"

#include <cstring>
#include <exception>

TConvertSymbolMgr* aConvertmgr = nullptr;
TConvertSymbolMgr::TConvertSymbol SymbolMap = nullptr;

namespace {

constexpr int kBufferSize = 256;

}  // namespace

TConvertSymbolMgr::TConvertSymbolMgr(const QString& libraryPath) {
    aConvertmgr = this;
    SymbolMap = nullptr;
    try {
        m_library = rt::TLibrary::Load(libraryPath);
        if (!m_library) {
            zubLogMsg(QStringLiteral("Can not open DLL:") + libraryPath, zubLogInfo);
            return;
        }
        m_symbolMap = m_library->proc<TConvertSymbol>("ConvertSymbol");
        if (!m_symbolMap) {
            zubLogMsg(QStringLiteral("Can not load function ConvertSymbol of DLL:") + libraryPath,
                      zubLogInfo);
        }
    } catch (const std::exception& e) {
        m_symbolMap = nullptr;
        zubLogMsg(QStringLiteral("Load DLL:%1 Failed:\r\n%2")
                      .arg(libraryPath, QString::fromLocal8Bit(e.what())),
                  zubLogInfo);
    }
    SymbolMap = m_symbolMap;
}

TConvertSymbolMgr::~TConvertSymbolMgr() {
    // A manager that goes away must not be handed out any more, nor its entry called.
    if (aConvertmgr == this) {
        aConvertmgr = nullptr;
        SymbolMap = nullptr;
    }
}

TConvertSymbolMgr* TConvertSymbolMgr::SymbolMapCtrl() {
    return aConvertmgr;
}

QString TConvertSymbolMgr::GetSymbol(const QString& symbol) const {
    const QByteArray input = rt::stringToAnsi(symbol);
    if (input.isEmpty() || !m_symbolMap)
        return symbol;
    // One byte more than the library is promised, always zero, so a routine that fills
    // the whole buffer still leaves a terminated text.
    char buffer[kBufferSize + 1] = {};
    char* output = buffer;
    m_symbolMap(input.constData(), &output);
    if (!output)
        return symbol;
    const QByteArray converted(output, qsizetype(strnlen(output, kBufferSize)));
    if (converted.isEmpty())
        return symbol;
    return rt::ansiToString(converted);
}
