#pragma once

#include "common/Result.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

// Every data file is written through here: the content goes to a temporary file
// beside the target, which replaces the target only once it is complete, so a
// failed write leaves the previous file whole.
// error: the system's reason when ok is false; empty when the writer failed without one.
using SafeWriteResult = Result<>;

enum class FileAccess {
    Normal,         // a new file as the system makes it; an existing one keeps its mode
    OwnerOnly,      // readable and writable by its owner alone, new or not
    OwnerOnlyIfNew, // a new file owner-only; an existing one keeps its mode
};

// The writer returns false when it failed; the target is then left untouched. Each
// write the writer makes goes to the system whole or fails, with the system's
// reason ("No space left on device") as the error.
SafeWriteResult writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                                FileAccess access = FileAccess::Normal);
SafeWriteResult writeFileSafely(const QString& path, const QByteArray& content,
                                FileAccess access = FileAccess::Normal);

// Writes all of data. The system takes part of a write, and says nothing, when the
// disk fills; the rest is written again, and its refusal leaves the reason in the
// device's errorString(). False when not all of it was written.
bool writeWhole(QIODevice& device, QByteArrayView data);
