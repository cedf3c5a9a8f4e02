#pragma once

#include <QString>
#include <QStringList>

// The Breidbart index by which news administrators judge multi-posting: the sum, over
// the copies of a message, of the square root of the number of groups each copy goes
// to. One copy to each of N groups gives N; one cross-post to N groups gives sqrt(N).

// Above this, such posts are commonly cancelled as spam.
inline constexpr double SpamIndexThreshold = 20.0;

// How many groups a Newsgroups line names (comma separated, blanks ignored).
int groupCountOf(const QString& newsgroups);

// Each item is one copy's Newsgroups line.
double breidbartIndex(const QStringList& copies);
