#pragma once

#include "common/Result.h"

#include <QString>

// Post File's parts: 700 KiB of data each unless the user chooses otherwise; servers
// refuse articles much above 1 MB.
inline constexpr int DefaultPartKiB = 700;
inline constexpr int MinPartKiB = 1;
inline constexpr int MaxPartKiB = 4096;

// A batch, a bulk post and a file's parts go out over this many connections at once.
inline constexpr int MinConnections = 1;
inline constexpr int MaxConnections = 8;

// A project's choices for periodic posting, kept in the per-user settings (application
// "TWL", keyed by project name) so that the project file's layout stays as it is.
struct PostingSettings {
    bool supersede = false;       // each article names the last accepted copy in Supersedes
    int expiresDays = 0;          // 0: no Expires header
    bool checkArrival = false;    // after a run, STAT every accepted article
    int partKiB = DefaultPartKiB; // Post File: the file's bytes in each part
    // The GnuPG secret key that signs every article (X-PGP-Sig), as ArticleSigner::open
    // takes it; empty: articles go unsigned.
    QString signingKey;
    // Connections to the server that share a batch (MinConnections to MaxConnections).
    int connections = MinConnections;

    bool operator==(const PostingSettings&) const = default;
};

inline constexpr int MaxExpiresDays = 3650;

PostingSettings loadPostingSettings(const QString& projectName);
Result<> savePostingSettings(const QString& projectName, const PostingSettings& settings);

// How many days the post record keeps its rows: 0 keeps them all; anything else is
// raised to at least a year.
int recordKeepDays();
Result<> setRecordKeepDays(int days);
