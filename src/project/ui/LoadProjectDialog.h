#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

// Form13: lists the projects (*.twp files less their extension) of the projects
// folder in the folder's own order; "Ok" is enabled only with a selection.
class LoadProjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoadProjectDialog(const QString& projectsFolder, QWidget* parent = nullptr);

    // The selected entry as spelled in the list; empty without a selection.
    QString chosenName() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_list;
    QPushButton* m_okButton;
};

// Opens Form13; answer gets the picked name ("chosen"), or nothing ("cancelled").
LoadProjectDialog* chooseProject(QWidget* parent, const QString& projectsFolder,
                                 std::function<void(std::optional<QString>)> answer);
