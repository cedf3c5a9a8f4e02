#pragma once

#include "settings/ui/SecondaryWindow.h"

struct Project;
class QCheckBox;
class QLineEdit;

// Form6, "Configure Options": the news server, its log-on, the fixed sender and
// organization, and the two posting flags of the project. "Ok" stores everything
// exactly as typed and is the only way out.
class ConfigWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit ConfigWindow(Project& project, QWidget* parent = nullptr);

private:
    void store();

    Project& m_project;
    QLineEdit* m_host;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QLineEdit* m_senderAddress;
    QLineEdit* m_organization;
    QCheckBox* m_randomCharacters;
    QCheckBox* m_randomLists;
};

// Shows the configuration window for as long as the project has no host (a host
// of blanks counts as set). False only when the window was closed by something
// other than "Ok" (the program ending), so the caller does not start its work.
bool RequireHostConfigured(QWidget* parent, Project& project);
