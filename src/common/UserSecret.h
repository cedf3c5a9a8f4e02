#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>

// The user's own secret: 32 random bytes made at first use and kept in the data
// folder, readable by its owner only, never in a project file, the log or the post
// record. What must be the same on every run of this user, yet unguessable to
// anyone else, is derived from it (an article's Message-ID, its Cancel-Lock).
inline const QString UserSecretFileName = QStringLiteral("secret.key");

// Reads the secret from the data folder, making it when there is none yet. Two
// programs that make it at once end up with the same one.
Result<QByteArray> loadUserSecret(const QString& dataDirectory);

// A key for one purpose only (HMAC-SHA-256 of the purpose under the secret), so
// that what one use of the secret reveals tells nothing about another.
QByteArray purposeKey(const QByteArray& secret, const QByteArray& purpose);
