#pragma once

#include <QString>
#include <QStringList>

// The fields of one article, set before post().
struct ArticleFields {
    QString From;
    QString Domain;
    int Option = 0;
    QString Header0;          // one extra header line, "Name: value", sent as given
    QStringList ExtraHeaders; // further such lines (Supersedes, Expires, Followup-To)
    QString OptionText;
    QString Subject;
    QString Body;
    QString Newsgroups;
    QString MessageId; // angle brackets are added when missing
    QString Date;

    bool operator==(const ArticleFields&) const = default;
};
