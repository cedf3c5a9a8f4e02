/*
 * Asks twice before a bulk post. The first box shows the warning with the number of groups, and
 * only a Yes there brings up the second.
 */
#include "BulkPostConfirm.h"

#include <QMessageBox>
#include <QStringList>

QString BulkPostWarningText(qsizetype workGroupCount) {
    return QStringList{QStringLiteral("You have selected the Bulk Post Option!"),
                       QStringLiteral("This will attempt to post the currently selected "),
                       QStringLiteral("message to all of your current Work Newsgroups!"),
                       QStringLiteral("Are you sure this is what you want to do?"),
                       QStringLiteral(" "),
                       QStringLiteral("Number of work newsgroups=") +
                           QString::number(workGroupCount)}
        .join(u'\n');
}

namespace {

bool askYes(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, BulkPostTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Return and Escape both mean No, so a key pressed by habit does not start the post.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

// The && stops at a first No: the final question is then not asked.
bool ConfirmBulkPost(QWidget* parent, qsizetype workGroupCount) {
    return askYes(parent, BulkPostWarningText(workGroupCount)) &&
           askYes(parent, QStringLiteral("Final check: Are you sure?"));
}
