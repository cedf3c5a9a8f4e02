#pragma once

#include <QString>

class QWidget;

inline const QString BulkPostTitle = QStringLiteral("Warning! Bulk Post to Work Newsgroups");

// The first warning before a bulk post, naming how many work groups it reaches.
QString BulkPostWarningText(qsizetype workGroupCount);

// Asks twice (the warning, then "Final check: Are you sure?"), No being the default
// both times; true only when both answers are Yes.
bool ConfirmBulkPost(QWidget* parent, qsizetype workGroupCount);
