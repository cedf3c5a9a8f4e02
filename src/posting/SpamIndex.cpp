/*
 * Sums over the copies the square root of how many groups each names.
 */
#include "SpamIndex.h"

#include <cmath>

int groupCountOf(const QString& newsgroups) {
    int count = 0;
    for (const QString& group : newsgroups.split(u','))
        if (!group.trimmed().isEmpty())
            ++count;
    return count;
}

// Copies to 4 and to 9 groups give 2 + 3 = 5.
double breidbartIndex(const QStringList& copies) {
    double index = 0;
    for (const QString& copy : copies)
        index += std::sqrt(double(groupCountOf(copy)));
    return index;
}
