#pragma once

#include <QString>

#include <functional>

class QWidget;

// The caption of both questions.
QString BulkPostTitleText();

// The first warning before a bulk post, naming how many work groups it reaches, the
// Breidbart index it adds and the index of the same body over the last 45 days;
// above the spam threshold it also says what such posts come to and offers the
// cross-post.
QString BulkPostWarningText(qsizetype workGroupCount, double recentIndex = 0);

enum class BulkChoice { Cancel, PostEach, CrossPost };

// Asks twice (the warning, then "Final check: Are you sure?"), No being the default
// both times. Yes at both posts one copy to each work group; above the threshold the
// warning also offers "Cross-post", which (after the final check) posts one article
// to all of them. The questions open without waiting; answer follows the last.
void confirmBulkPost(QWidget* parent, qsizetype workGroupCount, double recentIndex,
                     std::function<void(BulkChoice)> answer);
