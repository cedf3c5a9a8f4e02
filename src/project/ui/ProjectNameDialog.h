#pragma once

#include <QDialog>

struct Project;
class QLabel;
class QLineEdit;
class QPushButton;

// Form12: asks for a project name. "." and Enter typed into the name box are
// swallowed; "Ok" is enabled once the name is longer than two characters.
class ProjectNameDialog : public QDialog {
    Q_OBJECT
public:
    ProjectNameDialog(const QString& caption, QWidget* parent = nullptr);

    // The typed name in lower case.
    QString projectName() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_nameBox;
    QPushButton* m_okButton;
};

// Opens Form12 under caption. Returns true ("given") after "Ok", with
// project.Name set to the typed name in lower case; false ("cancelled") leaves
// project.Name unchanged.
bool AskProjectName(QWidget* parent, Project& project, const QString& caption);
