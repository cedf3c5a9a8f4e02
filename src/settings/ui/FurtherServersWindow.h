#pragma once

#include "posting/FurtherServers.h"
#include "settings/ui/SecondaryWindow.h"

class QLineEdit;
class QListWidget;

// The servers a project's runs go on with, in order, when its own server (the
// configuration window's) fails: each a host text ("host", "host:port",
// "nntps://host:port") with its user name and password. "Ok" hands the list to the
// configuration window, whose own "Ok" keeps it; "Cancel" leaves it as it was.
class FurtherServersWindow : public SecondaryWindow {
    Q_OBJECT
public:
    FurtherServersWindow(const QList<NewsServer>& servers, QWidget* parent = nullptr);

    QList<NewsServer> servers() const { return m_servers; }

signals:
    void chosen(const QList<NewsServer>& servers);

private:
    void showServer(int row);
    void keepFields();
    void move(int by);

    QList<NewsServer> m_servers;
    int m_row = -1; // the server the fields show
    QListWidget* m_list;
    QLineEdit* m_host;
    QLineEdit* m_userName;
    QLineEdit* m_password;
};
