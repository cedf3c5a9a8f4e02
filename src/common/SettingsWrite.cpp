/*
 * Forces the settings out with sync() and turns the status that QSettings then reports into a
 * success or a sentence naming the file.
 */
#include "SettingsWrite.h"

#include <QDir>
#include <QSettings>

Result<> writeSettingsNow(QSettings& settings) {
    settings.sync();
    const QString file = QDir::toNativeSeparators(settings.fileName());
    switch (settings.status()) {
    case QSettings::NoError:
        return Result<>::success();
    case QSettings::AccessError:
        return Result<>::failure(
            QStringLiteral("The settings file %1 cannot be written.").arg(file));
    case QSettings::FormatError:
        return Result<>::failure(
            QStringLiteral("The settings file %1 is damaged, so nothing was written to it.")
                .arg(file));
    }
    // Reached only if status() gives a value outside the three cases, which counts as a failure.
    return Result<>::failure(QStringLiteral("The settings file %1 cannot be written.").arg(file));
}
