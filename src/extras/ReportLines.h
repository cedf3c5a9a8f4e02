#pragma once

#include "project/Project.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

// The two kinds of report that the print window offers.
enum class ReportKind { Batch, Messages };

// The report's title: its heading's first words, and the printed document's name.
inline const QString ReportTitle = QStringLiteral("Tarnwell Data Print");

inline constexpr qsizetype ReportBodyLimit = 2000; // characters of a body that are printed

// The lines of the printed report, in order: an empty line, the heading
// "Tarnwell Data Print hh:mm:ss mm-dd-yyyy" taken from now, an empty line, then
// the section of the day given (0 Monday to 6 Sunday) or of every day, Monday
// first. A body's own line breaks become separate lines. Changes nothing.
QStringList buildReportLines(const Project& project, const QStringList& dayNames,
                             std::optional<int> day, ReportKind kind, const QDateTime& now);
