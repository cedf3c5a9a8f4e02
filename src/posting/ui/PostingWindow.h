#pragma once

#include "common/ui/KeepsEdits.h"
#include "posting/PostingWorker.h"
#include "posting/ui/RecordRead.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

inline const QString NoSenderAddressText = QStringLiteral(
    "Nothing was posted: there is no sender address. Enter one in Config under \"Email "
    "Address\", or turn on the random email lists there.");

// Form10, the posting status window: shows one posting run's status lines and runs
// it once, when first shown. The run talks to the server on a thread of its own;
// the window only shows what it reports. "Exit" stays locked while the run works.
class PostingWindow : public QDialog, public KeepsEdits {
    Q_OBJECT
public:
    // Makes sure a news host is configured (showing the configuration window as
    // long as it takes), then calls the function it is given.
    using HostCheck = std::function<void(std::function<void(bool configured)>)>;

    PostingWindow(Project& project, const ProgramState& state, PostingRequest request,
                  HostCheck requireHostConfigured, QWidget* parent = nullptr);
    ~PostingWindow() override;

    // The run shown: the first one, or the resumed one after "Resume".
    PostingWorker& run() { return *m_run; }

    // The lines shown so far (lines still waiting for the next repaint included).
    QStringList statusLines() const;

    // The program ends: the run is stopped and ends its own way as the window goes.
    void keepEditsAndClose() override { done(QDialog::Rejected); }

public slots:
    void reject() override; // Escape does not leave the window; "Exit" does

signals:
    // After a day's batch, the record has said whether entries are left to resume.
    void resumeChecked(bool left);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void queueLines(const QStringList& lines);
    void flushLines();
    PostingWorker* makeRun(PostingRequest request);
    void startRun();
    // After a day's batch: "Resume" shows when the record says entries are left.
    void offerResume();
    void resume();
    // Post File: the bytes of the file in accepted parts, and the rate since the start.
    void showFileProgress(qint64 bytesDone, qint64 bytesTotal);
    // After "Trust this certificate": the refused run is tried again by itself.
    void retryAfterTrust();
    void retry();
    // Starts request in place of the run that has ended.
    void replaceRun(PostingRequest request);
    // The record could not be kept: post without it only when the user says so.
    void askToPostWithoutRecord(const QString& reason);
    void restartWithoutRecord();

    Project& m_project;
    QString m_logPath;
    QString m_recordPath;
    QByteArray m_idKey;
    std::optional<CancelLock> m_cancelLock;
    PostingRequest m_request;
    HostCheck m_requireHost;
    PostingWorker* m_run;
    QListWidget* m_list;
    QPushButton* m_stopButton;
    QPushButton* m_exitButton;
    QPushButton* m_resumeButton;
    QProgressBar* m_fileProgress;
    QLabel* m_fileBytes;
    QElapsedTimer m_sinceFileStart;
    qint64 m_fileBytesAtStart = -1;
    QStringList m_pendingLines;
    QTimer m_flushTimer;
    bool m_startQueued = false;
    RecordRead<bool> m_resumeRead;
    bool m_retryWhenEnded = false;
};
