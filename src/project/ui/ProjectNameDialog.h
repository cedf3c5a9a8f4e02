#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Form12: asks for a project name. "." and Enter typed into the name box are
// swallowed; "Ok" is enabled once the name is longer than two characters, and
// refuses, with a message, a name that no project file could have.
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
    void confirm();

    QLineEdit* m_nameBox;
    QPushButton* m_okButton;
};

// Opens Form12 under caption; answer gets the typed name in lower case after "Ok",
// nothing after "Cancel" (or a close).
ProjectNameDialog* AskProjectName(QWidget* parent, const QString& caption,
                                  std::function<void(std::optional<QString>)> answer);
