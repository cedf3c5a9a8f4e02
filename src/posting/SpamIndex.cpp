#include "SpamIndex.h"

#include <cmath>

int GroupCountOf(const QString& newsgroups) {
    int count = 0;
    for (const QString& group : newsgroups.split(u','))
        if (!group.trimmed().isEmpty())
            ++count;
    return count;
}

double BreidbartIndex(const QStringList& copies) {
    double index = 0;
    for (const QString& copy : copies)
        index += std::sqrt(double(GroupCountOf(copy)));
    return index;
}
