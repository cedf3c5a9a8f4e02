#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

// Every data file is written through here: the content goes to a temporary file
// beside the target, which replaces the target only once it is complete, so a
// failed write leaves the previous file whole.
struct SafeWriteResult {
    bool ok = false;
    QString error; // the system's reason when ok is false
};

enum class FileAccess { Normal, OwnerOnly };

// The writer returns false when it failed; the target is then left untouched.
SafeWriteResult writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                                FileAccess access = FileAccess::Normal);
SafeWriteResult writeFileSafely(const QString& path, const QByteArray& content,
                                FileAccess access = FileAccess::Normal);
