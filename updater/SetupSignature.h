#pragma once

#include <QByteArray>
#include <QString>

// A downloaded set-up program runs only when its detached signature (SHA-256, made with the
// publisher's private key; "<set-up>.sig" on the update server) verifies under the
// publisher's public key that the installation holds. The signature covers the version the
// set-up installs as well as its bytes, so an index can offer a signed set-up only as the
// version it was signed for: an older one offered as newer does not verify.

// What the publisher signs: the line "kx2-setup-version:<version>" and LF, then the set-up.
QByteArray SetupSignedMessage(const QByteArray& content, const QString& version);

bool VerifySetupSignature(const QByteArray& content, const QString& version,
                          const QByteArray& signature, const QByteArray& publicKeyPem,
                          QString* error = nullptr);

// What an update description ("update.ini", section "Update") offers: the set-up's file name
// on the server (also its name in the updater's folder) and the version it installs.
struct TSetupOffer {
    QString SetupFile;
    QString Version;
};
TSetupOffer ReadSetupOffer(const QString& indexPath);
// A name the set-up can be saved under in the updater's folder: no folder part, nothing that
// climbs out.
bool IsPlainSetupName(const QString& name);
// The offer may be fetched: a plain name, and a version above the installed one (an unknown
// installed version is above nothing, so nothing is offered over it).
bool SetupOfferIsNewer(const TSetupOffer& offer, const QString& installed);
