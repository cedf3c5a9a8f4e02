#pragma once

#include "settings/ui/SecondaryWindow.h"

#include <QStringList>

#include <functional>

struct Project;
class QLineEdit;
class QListWidget;

// The window shared by the sender address list (Form4) and the organization list
// (Form5): entries in the order added, no two equal without regard to case. The
// list goes back into the project on "Exit".
class UserListWindow : public SecondaryWindow {
    Q_OBJECT
public:
    struct Texts {
        QString objectName;
        QString caption;
        QString topLabel;
        QString formatLabel; // empty: no second label
        QString listName;    // accessible names of the list and the entry box
        QString boxName;
    };

    UserListWindow(QStringList& list, const Texts& texts, QWidget* parent = nullptr);

protected:
    // The last word on an entry that the list rules accept; true adds it.
    // Whether text may go into the list: confirmed(true) at once, or after asking.
    virtual void confirmEntry(const QString& text, std::function<void(bool)> confirmed);

private:
    QStringList entries() const;
    void tell(const QString& text);
    void add();
    void removeSelected();
    void store();

    QStringList& m_list;
    QListWidget* m_items;
    QLineEdit* m_entry;
};

// Form4, "Email Addresses": edits Project.Senders.
class AddressesWindow : public UserListWindow {
    Q_OBJECT
public:
    explicit AddressesWindow(Project& project, QWidget* parent = nullptr);

    // The made-up address of the format label: 17 characters in a reserved example domain.
    static inline const QString ExampleAddress = QStringLiteral("alias@example.com");
    static QString FormatText();

protected:
    // An address not of the form name@domain is added only when the user says so.
    void confirmEntry(const QString& address, std::function<void(bool)> confirmed) override;
};

// Form5, "Organizations": edits Project.Organizations.
class OrganizationsWindow : public UserListWindow {
    Q_OBJECT
public:
    explicit OrganizationsWindow(Project& project, QWidget* parent = nullptr);
};
