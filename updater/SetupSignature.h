#pragma once

#include <QByteArray>
#include <QString>

// A downloaded set-up program runs only when its detached signature (SHA-256, made with the
// publisher's private key; "<set-up>.sig" on the update server) verifies under the
// publisher's public key that the installation holds.
bool VerifySetupSignature(const QByteArray& content, const QByteArray& signature,
                          const QByteArray& publicKeyPem, QString* error = nullptr);
