/*
 * Keeps the posting choices of each project, and one number of days shared by all projects, in the
 * per-user QSettings store. Loading and saving use the same group and the same limits, so a number
 * outside its range is corrected on the way out as on the way in. Nothing is cached here: each
 * call opens the settings anew.
 */
#include "PostingSettings.h"

#include "common/SettingsWrite.h"

#include <QSettings>

#include <algorithm>

namespace {

// Project names are file names: no "/" that QSettings would read as a group.
QString groupOf(const QString& projectName) {
    // The project "a/b" gets the group "posting/a_b"; the prefix keeps project names apart from
    // shared keys such as "record/keepDays".
    return QStringLiteral("posting/") + QString(projectName).replace(u'/', u'_');
}

} // namespace

PostingSettings loadPostingSettings(const QString& projectName) {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    settings.beginGroup(groupOf(projectName));
    PostingSettings s;
    s.supersede = settings.value(QStringLiteral("supersede"), false).toBool();
    s.expiresDays =
        std::clamp(settings.value(QStringLiteral("expiresDays"), 0).toInt(), 0, MaxExpiresDays);
    s.checkArrival = settings.value(QStringLiteral("checkArrival"), false).toBool();
    // The default serves only a missing key. A stored number goes through the limits: 0 becomes 1,
    // 5000 becomes 4096.
    s.partKiB = std::clamp(settings.value(QStringLiteral("partKiB"), DefaultPartKiB).toInt(),
                           MinPartKiB, MaxPartKiB);
    s.signingKey = settings.value(QStringLiteral("signingKey")).toString();
    s.connections =
        std::clamp(settings.value(QStringLiteral("connections"), MinConnections).toInt(),
                   MinConnections, MaxConnections);
    return s;
}

Result<> savePostingSettings(const QString& projectName, const PostingSettings& s) {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    settings.beginGroup(groupOf(projectName));
    settings.setValue(QStringLiteral("supersede"), s.supersede);
    settings.setValue(QStringLiteral("expiresDays"), std::clamp(s.expiresDays, 0, MaxExpiresDays));
    settings.setValue(QStringLiteral("checkArrival"), s.checkArrival);
    settings.setValue(QStringLiteral("partKiB"), std::clamp(s.partKiB, MinPartKiB, MaxPartKiB));
    settings.setValue(QStringLiteral("signingKey"), s.signingKey);
    settings.setValue(QStringLiteral("connections"),
                      std::clamp(s.connections, MinConnections, MaxConnections));
    // setValue() reports no failure, so the caller learns of one from this result.
    return writeSettingsNow(settings);
}

int recordKeepDays() {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    // A negative number counts as 0, for which RunRecord::open() prunes nothing.
    return std::max(0, settings.value(QStringLiteral("record/keepDays"), 0).toInt());
}

Result<> setRecordKeepDays(int days) {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    settings.setValue(QStringLiteral("record/keepDays"), std::max(0, days));
    return writeSettingsNow(settings);
}
