#include "ConfigWindow.h"

#include "project/Project.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* addLabelledBox(QWidget* window, QVBoxLayout* layout, const QString& name,
                          const QString& label, const QString& text) {
    auto* caption = new QLabel(label, window);
    auto* box = new QLineEdit(text, window);
    box->setObjectName(name);
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addWidget(box);
    // Enter in a box neither closes the window nor stores half an edit.
    OnEnterKey(box);
    return box;
}

} // namespace

ConfigWindow::ConfigWindow(Project& project, QWidget* parent)
    : SecondaryWindow(parent)
    , m_project(project) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Configure Options"));
    const PostingConfig& config = project.Config;

    auto* layout = new QVBoxLayout(this);
    m_host = addLabelledBox(this, layout, QStringLiteral("Text1"),
                            QStringLiteral("Newsgroup &Host"), config.Host);
    m_userName = addLabelledBox(this, layout, QStringLiteral("Text2"),
                                QStringLiteral("&User Name (Some servers require a user name)"),
                                config.UserName);
    m_password = addLabelledBox(this, layout, QStringLiteral("Text3"),
                                QStringLiteral("&Password (Some servers require a password)"),
                                config.Password);
    m_password->setEchoMode(QLineEdit::Password);
    m_senderAddress =
        addLabelledBox(this, layout, QStringLiteral("Text4"),
                       QStringLiteral("&Email Address (Used when not using random email lists)"),
                       config.SenderAddress);
    m_organization = addLabelledBox(
        this, layout, QStringLiteral("Text5"),
        QStringLiteral("Or&ganization (Used when not using random organization lists)"),
        config.Organization);
    for (QLineEdit* box : {m_host, m_userName, m_password, m_senderAddress, m_organization})
        box->setMinimumWidth(380);

    m_randomCharacters = new QCheckBox(
        QStringLiteral("&Add random characters to the end of each message posted"), this);
    m_randomCharacters->setObjectName(QStringLiteral("Check1"));
    m_randomCharacters->setChecked(IsFlagOn(config.AddRandomCharacters));
    m_randomLists =
        new QCheckBox(QStringLiteral("Use &random email && organization lists when posting"), this);
    m_randomLists->setObjectName(QStringLiteral("Check2"));
    m_randomLists->setChecked(IsFlagOn(config.UseRandomLists));
    layout->addWidget(m_randomCharacters);
    layout->addWidget(m_randomLists);

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    finishLayout(ok);
}

void ConfigWindow::store() {
    PostingConfig& config = m_project.Config;
    config.Host = m_host->text();
    config.UserName = m_userName->text();
    config.Password = m_password->text();
    config.SenderAddress = m_senderAddress->text();
    config.Organization = m_organization->text();
    config.AddRandomCharacters = m_randomCharacters->isChecked() ? 1 : 0;
    config.UseRandomLists = m_randomLists->isChecked() ? 1 : 0;
}

bool RequireHostConfigured(QWidget* parent, Project& project) {
    while (project.Config.Host.isEmpty()) {
        ConfigWindow window(project, parent);
        if (window.exec() != QDialog::Accepted)
            return false;
    }
    return true;
}
