#pragma once

// Paths of the simulators' fixture files that several test files load.

#include <QString>

inline QString orderServerFixture() {
    return QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/order_server.txt");
}
