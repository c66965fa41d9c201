#pragma once

#include "dataPlugIn.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace Ostwel {

// What the rate and dividend plug-ins share: the configured addresses of one section of
// zub.ini and the table of the one that answered last.
class TPlugIn {
public:
    // Lines "n=address" as the section holds them; an empty list stands for one blank
    // address, whose request fails.
    explicit TPlugIn(const QStringList& lines, int timeoutMs);
    virtual ~TPlugIn() = default;
    TPlugIn(const TPlugIn&) = delete;
    TPlugIn& operator=(const TPlugIn&) = delete;

    // The name=value lines of a section of the configuration INI file.
    static QStringList configured(const QString& section);

    int geterrorno() const { return FData ? FData->FError : 1; }
    QString geterrmessage() const { return FData ? FData->FErrMsg : QString(); }
    const dataPlugIn* data() const { return FData.get(); }
    dataPlugIn* data() { return FData.get(); }

    QStringList FUrls;
    int FUrlIndex = 0;
    double FTerm = 0;

protected:
    // Requests url(i) from the address at FUrlIndex on, then the ones before it, and keeps
    // the first that answers as FUrlIndex; the last table stays whatever its state.
    void request(const std::function<QString(const QString&)>& url);

    std::unique_ptr<dataPlugIn> FData;
    int m_timeoutMs;
};

}  // namespace Ostwel
