/*
 * Asks for a project name, checks it and hands the converted form to a callback. Typing passes
 * through eventFilter(), which drops unwanted keys, and the text that remains decides whether "Ok"
 * is enabled. "Ok" leads to confirm(), which either accepts or explains the refusal and keeps the
 * dialog open. AskProjectName() reads the name after the dialog has finished.
 */
#include "ProjectNameDialog.h"

#include "common/ui/Ask.h"
#include "common/ui/WindowFrame.h"
#include "project/ProjectNames.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

ProjectNameDialog::ProjectNameDialog(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(caption);
    setModal(true);

    auto* prompt = new QLabel(tr("&Please enter a project name:"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("Text1"));
    prompt->setBuddy(m_nameBox);
    m_nameBox->setAccessibleName(tr("Project name"));
    // Lets eventFilter() see key presses before the line edit handles them.
    m_nameBox->installEventFilter(this);

    m_okButton = namedButton(tr("&Ok"), QStringLiteral("Command1"), this);
    m_okButton->setEnabled(false);
    auto* cancelButton = namedButton(tr("&Cancel"), QStringLiteral("Command2"), this);

    auto* note = new QLabel(tr("By naming the project (default) it will be loaded "
                               "automatically when the program is run."),
                            this);
    note->setObjectName(QStringLiteral("Label2"));
    note->setFrameStyle(QFrame::Box | QFrame::Plain);
    note->setWordWrap(true);
    note->setMargin(4);

    auto* layout = new QGridLayout(this);
    layout->addWidget(prompt, 0, 0, 1, 2);
    layout->addWidget(m_nameBox, 1, 0, 1, 2);
    layout->addWidget(cancelButton, 2, 0);
    layout->addWidget(m_okButton, 2, 1);
    layout->addWidget(note, 3, 0, 1, 2);
    setTabOrder(m_nameBox, m_okButton);
    setTabOrder(m_okButton, cancelButton);

    // The length test sees the text as it stands in the box, and runs again on each change, so
    // deleting characters can disable "Ok" again.
    connect(m_nameBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_okButton->setEnabled(isNameLongEnough(text)); });
    connect(m_okButton, &QPushButton::clicked, this, &ProjectNameDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumWidth(300);
    fitOnFirstShow(*this);
}

// Converts at the moment of the call; the box itself keeps the user's spelling.
QString ProjectNameDialog::projectName() const {
    return projectNameFromTyped(m_nameBox->text());
}

void ProjectNameDialog::confirm() {
    // A name no file can have is refused here, before anything relies on it.
    const QString reason = refusedNameReason(m_nameBox->text());
    // An empty reason means the name is acceptable. Otherwise accept() is not called, so the
    // dialog stays open with the typed text for correction.
    if (reason.isEmpty()) {
        accept();
        return;
    }
    tell(this, QMessageBox::Warning, windowTitle(),
         tr("This name cannot be used for a project.\n\n%1").arg(reason),
         [box = m_nameBox] { box->setFocus(); });
}

bool ProjectNameDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are filtered. Text that arrives another way, such as by pasting, is left to
    // the check in confirm().
    if (watched == m_nameBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true ends delivery: the line edit does not get the key, and Enter does not
        // travel on to the dialog, where it could press a default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            isSwallowedInName(key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ProjectNameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(*this);
    // Focus is set at each showing, so typing can start at once.
    m_nameBox->setFocus();
}

ProjectNameDialog* AskProjectName(QWidget* parent, const QString& caption,
                                  std::function<void(std::optional<QString>)> answer) {
    auto* dialog = new ProjectNameDialog(caption, parent);
    // The name is read from the dialog's own box, so this handler needs the dialog alive when it
    // runs.
    openDialog(dialog, [dialog, answer = std::move(answer)](int result) {
        answer(result == QDialog::Accepted ? std::optional(dialog->projectName()) : std::nullopt);
    });
    return dialog;
}
