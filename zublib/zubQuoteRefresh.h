#pragma once

#include <QHash>
#include <QString>

#include <memory>

// Per-click quotes: for exchanges whose real-time data is charged per request, a fresh
// snapshot of one instrument comes from the broker's quote web service and every fetch is
// counted against the user's quota. TsubMgr::AddRefreshURL, RefreshOf and RefreshQuotaInfo
// (declared with the manager) are written here.

// Exchange code (attribute 20) -> base address of its quote web service; absent until the
// first TsubMgr::AddRefreshURL.
extern std::unique_ptr<QHash<QString, QString>> FRefreshURLList;

// How long a refresh waits for the service before it goes on without an answer.
constexpr int kRefreshTimeoutMs = 5000;
