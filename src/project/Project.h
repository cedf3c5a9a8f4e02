#pragma once

#include "project/MessageText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The one document the user works on: a week of composed messages and batches,
// with the server settings and the user's lists. One value lives for the whole run.

inline constexpr int DayCount = 7;
inline constexpr int RecentSubjectSlots = 50;
inline constexpr int MaxLastIndex = 32767; // the 16-bit limit of a day's last index
inline constexpr int MaxListCount = 32767; // the 16-bit limit of the three user lists

struct Message {
    MessageText Newsgroups; // newsgroup names separated by ","
    MessageText Subject;
    MessageText Body; // plain text, CR LF line breaks as stored in the project file

    bool operator==(const Message&) const = default;
};

// A flag is on only when it holds 1; every other value read from a file means off.
inline bool isFlagOn(std::int16_t flag) {
    return flag == 1;
}

struct PostingConfig {
    QString Host;
    QString UserName;
    QString Password;
    QString SenderAddress;
    QString Organization;
    std::int16_t AddRandomCharacters = 0;
    std::int16_t UseRandomLists = 0;

    bool operator==(const PostingConfig&) const = default;
};

// The three user lists: texts at positions 1 to count; the count is their number.
using WorkGroups = QStringList;
using SenderList = QStringList;
using OrganizationList = QStringList;

struct DownloadFilter {
    std::int32_t Minimum = 0; // 0 in either bound means "not set"
    std::int32_t Maximum = 0;

    bool operator==(const DownloadFilter&) const = default;
};

// Slot 1 (index 0) is the newest; a free slot holds the empty text.
using RecentSubjects = std::array<QString, RecentSubjectSlots>;

// One day: messages at indices 0 to LastIndex(), never fewer than one, and the batch.
struct DaySlot {
    QList<Message> Messages{Message{}};
    QStringList Batch; // BatchEntry texts, in posting order

    int LastIndex() const { return int(Messages.size()) - 1; }
    bool operator==(const DaySlot&) const = default;
};

struct Project {
    QString Name = QStringLiteral("default");
    PostingConfig Config;
    ::WorkGroups WorkGroups;
    SenderList Senders;
    OrganizationList Organizations;
    ::DownloadFilter DownloadFilter;
    ::RecentSubjects RecentSubjects;
    std::array<DaySlot, DayCount> Days;

    bool operator==(const Project&) const = default;
};

// A project counts as unnamed while its name is empty or "<no name>".
inline const QString NoProjectName = QStringLiteral("<no name>");
bool isProjectNamed(const Project& project);

// The state start-up gives the project before it loads a file.
void EmptyProject(Project& project);
// Every day back to one empty message and an empty batch; nothing else changes.
void ResetDays(Project& project);
