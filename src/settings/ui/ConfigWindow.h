#pragma once

#include <functional>

#include "nntp/ServerAddress.h"
#include "posting/FurtherServers.h"
#include "settings/ui/SecondaryWindow.h"

struct PostingConfig;
struct Project;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

// Form6, "Configure Options": the news server, its log-on, the fixed sender and
// organization, and the two posting flags of the project. "Ok" stores everything
// exactly as typed; "Cancel" (and Escape) leaves without storing anything. Beside the host sit its
// port and how the connection is secured: the project's host text carries what it can
// ("nntps://host:port", "host:port"), the per-user settings of the host the rest.
class ConfigWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit ConfigWindow(Project& project, QWidget* parent = nullptr);

private:
    // The window's parts, top to bottom.
    void addServerBoxes(QVBoxLayout* layout, const PostingConfig& config);
    void addLogOnBoxes(QVBoxLayout* layout, const PostingConfig& config);
    void addPostingChoices(QVBoxLayout* layout, const Project& project);
    void addButtons(QVBoxLayout* layout, const QString& projectName);
    void store();
    // A host typed with its port or "nntps://" is taken apart into the three boxes.
    void splitHostBox();
    void onSecurityChosen();
    ServerSecurity security() const;
    void setSecurity(ServerSecurity security);

    Project& m_project;
    QString m_shownHost; // what the three server boxes showed when the window opened
    quint16 m_shownPort = 0;
    ServerSecurity m_shownSecurity = ServerSecurity::StartTlsWhenOffered;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QComboBox* m_security;
    QCheckBox* m_plainLogOn;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QLineEdit* m_senderAddress;
    QLineEdit* m_organization;
    QCheckBox* m_randomCharacters;
    QCheckBox* m_randomLists;
    // The servers after this one, as "Further servers" left them; kept by "Ok".
    QList<NewsServer> m_furtherServers;
    bool m_furtherServersChanged = false;
};

// Shows the configuration window for as long as the project has no host (a host
// of blanks counts as set), without waiting; then(true) once one is set, then(false)
// when the window was cancelled or closed otherwise (the program ending), so the
// caller does not start its work.
void RequireHostConfigured(QWidget* parent, Project& project, std::function<void(bool)> then);
