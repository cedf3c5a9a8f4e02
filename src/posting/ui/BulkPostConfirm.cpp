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

void prepare(QMessageBox& box) {
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
}

} // namespace

bool ConfirmBulkPost(QWidget* parent, qsizetype workGroupCount) {
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    QMessageBox warning(QMessageBox::Warning, BulkPostTitle, BulkPostWarningText(workGroupCount),
                        buttons, parent);
    QMessageBox finalCheck(QMessageBox::Warning, BulkPostTitle,
                           QStringLiteral("Final check: Are you sure?"), buttons, parent);
    prepare(warning);
    prepare(finalCheck);
    return warning.exec() == QMessageBox::Yes && finalCheck.exec() == QMessageBox::Yes;
}
