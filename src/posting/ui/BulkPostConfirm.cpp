/*
 * Builds the warning shown before a bulk post and leads the user through two questions to a single
 * answer. The warning's text and its extra button both rest on the same threshold test, which adds
 * the index of this post to that of the recent ones. The first box settles which kind of post is
 * meant, and the second can only confirm that choice or cancel it. Each box hands on through a
 * callback, so confirmBulkPost() returns before anything is decided.
 */
#include "BulkPostConfirm.h"

#include "common/ui/Ask.h"

#include "posting/SpamIndex.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <cmath>

namespace {

// The C locale keeps the point as decimal sign whatever the user's language: 5.477 reads "5.5".
QString indexText(double index) {
    return QLocale::c().toString(index, 'f', 1);
}

// One copy to each of N groups adds N to the index. The limit itself still passes: 15 groups with
// a recent index of 5.0 make 20 and are not above it, with 5.1 they are.
bool aboveThreshold(qsizetype workGroupCount, double recentIndex) {
    return double(workGroupCount) + recentIndex > SpamIndexThreshold;
}

// Enter and Escape both come down to No, so a key pressed in haste posts nothing.
void prepare(QMessageBox& box) {
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
}

} // namespace

QString BulkPostTitleText() {
    return QCoreApplication::translate("BulkPostConfirm", "Warning! Bulk Post to Work Newsgroups");
}

QString BulkPostWarningText(qsizetype workGroupCount, double recentIndex) {
    QStringList lines{
        QCoreApplication::translate("BulkPostConfirm", "You have selected the Bulk Post Option!"),
        QCoreApplication::translate(
            "BulkPostConfirm", "This will attempt to post the currently selected message to all of "
                               "your current Work Newsgroups!"),
        QCoreApplication::translate("BulkPostConfirm", "Are you sure this is what you want to do?"),
        QStringLiteral(" "),
        QCoreApplication::translate("BulkPostConfirm", "Number of work newsgroups=%1")
            .arg(workGroupCount),
        QCoreApplication::translate("BulkPostConfirm", "Breidbart index of this post: %1")
            .arg(indexText(double(workGroupCount))),
        QCoreApplication::translate("BulkPostConfirm",
                                    "Index of this message over the last 45 days: %1")
            .arg(indexText(recentIndex)),
        // The sum is what the limit is held against: shown, so the user can see why.
        QCoreApplication::translate("BulkPostConfirm", "Both together: %1 (the limit is %2)")
            .arg(indexText(double(workGroupCount) + recentIndex), indexText(SpamIndexThreshold))};
    // The alternative is given with its own index: 25 groups cost 25 as single copies, but 5 as
    // one cross-post.
    if (aboveThreshold(workGroupCount, recentIndex))
        lines << QStringLiteral(" ")
              << QCoreApplication::translate(
                     "BulkPostConfirm",
                     "Posts whose Breidbart index exceeds 20 are commonly cancelled "
                     "as spam.")
              << QCoreApplication::translate(
                     "BulkPostConfirm", "\"Cross-post\" sends one article to all the work groups "
                                        "instead, with follow-ups to the first (index %1).")
                     .arg(indexText(std::sqrt(double(workGroupCount))));
    return lines.join(u'\n');
}

void confirmBulkPost(QWidget* parent, qsizetype workGroupCount, double recentIndex,
                     std::function<void(BulkChoice)> answer) {
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    auto* warning =
        new QMessageBox(QMessageBox::Warning, BulkPostTitleText(),
                        BulkPostWarningText(workGroupCount, recentIndex), buttons, parent);
    QPushButton* crossPost = nullptr;
    // With a single work group a cross-post would be the same one article, so no button is added
    // and crossPost stays null.
    if (aboveThreshold(workGroupCount, recentIndex) && workGroupCount > 1) {
        crossPost = warning->addButton(
            QCoreApplication::translate("BulkPostConfirm", "&Cross-post"), QMessageBox::AcceptRole);
        crossPost->setObjectName(QStringLiteral("crossPostButton"));
    }
    prepare(*warning);
    // The lambda copies its values, since it runs after this function has returned. The result
    // code is ignored: an added button is told apart by clickedButton().
    openDialog(warning, [=](int) {
        BulkChoice choice = BulkChoice::Cancel;
        // The null test comes first: with no cross-post button and no button clicked, two null
        // pointers would compare equal and choose the cross-post.
        if (crossPost && warning->clickedButton() == crossPost)
            choice = BulkChoice::CrossPost;
        else if (warning->clickedButton() == warning->button(QMessageBox::Yes))
            choice = BulkChoice::PostEach;
        // The first No ends it here; otherwise the answer comes from the final check, so each path
        // answers once.
        if (choice == BulkChoice::Cancel)
            return answer(BulkChoice::Cancel);
        QMessageBox* finalCheck =
            ask(parent, QMessageBox::Warning, BulkPostTitleText(),
                QCoreApplication::translate("BulkPostConfirm", "Final check: Are you sure?"),
                buttons, QMessageBox::No, [=](QMessageBox::StandardButton pressed) {
                    // The first box's choice passes through unchanged on Yes; anything else
                    // cancels.
                    answer(pressed == QMessageBox::Yes ? choice : BulkChoice::Cancel);
                });
        finalCheck->setEscapeButton(QMessageBox::No);
    });
}
