#pragma once

#include "posting/PostingWorker.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <functional>

class QListWidget;
class QPushButton;

// Form10, the posting status window: shows one posting run's status lines and runs
// it once, when first shown. The run talks to the server on a thread of its own;
// the window only shows what it reports. "Exit" stays locked while the run works.
class PostingWindow : public QDialog {
    Q_OBJECT
public:
    PostingWindow(Project& project, const ProgramState& state, PostingRequest request,
                  std::function<void()> requireHostConfigured, QWidget* parent = nullptr);
    ~PostingWindow() override;

    PostingWorker& run() { return *m_run; }

    // The lines shown so far (lines still waiting for the next repaint included).
    QStringList statusLines() const;

public slots:
    void reject() override; // Escape does not leave the window; "Exit" does

protected:
    void showEvent(QShowEvent* event) override;

private:
    void queueLine(const QString& line);
    void flushLines();
    void startRun();

    Project& m_project;
    std::function<void()> m_requireHost;
    PostingWorker* m_run;
    QListWidget* m_list;
    QPushButton* m_stopButton;
    QPushButton* m_exitButton;
    QStringList m_pendingLines;
    QTimer m_flushTimer;
    bool m_startQueued = false;
};
