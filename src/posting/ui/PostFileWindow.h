#pragma once

#include "common/BackgroundWork.h"
#include "common/Result.h"
#include "extras/FileParts.h"
#include "posting/PostingRun.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Post File": which file, the subject's text, the newsgroups and where its NZB index
// goes. "Post" reads the file once for its parts' CRCs (in the background, with a
// progress bar and Stop), then closes as accepted with the request for the posting
// run; the posting window shows the run.
class PostFileWindow : public QDialog {
    Q_OBJECT
public:
    // path and newsgroups prefill the boxes; partKiB is the project's part size.
    PostFileWindow(const QString& path, const QString& newsgroups, int partKiB,
                   QWidget* parent = nullptr);
    // A reading still going is stopped and waited for.
    ~PostFileWindow() override;

    // The request once "Post" has planned the file (the window then closes).
    PostingRequest request() const { return m_request; }

public slots:
    void reject() override; // Stop while the file is read, else Cancel

private:
    void browse();
    void post();
    void planned(Result<FilePlan> plan);
    void setReading(bool reading);
    void updatePostButton();

    int m_partKiB;
    QLineEdit* m_fileBox;
    QLineEdit* m_subjectBox;
    QLineEdit* m_newsgroupsBox;
    QLineEdit* m_nzbBox;
    QLabel* m_partsLabel;
    QLabel* m_message;
    QProgressBar* m_progress;
    QPushButton* m_browseButton;
    QPushButton* m_postButton;
    QPushButton* m_cancelButton;
    PostingRequest m_request;
    // Stop ends one reading, and Post may start another: a flag of the window's own.
    std::atomic<bool> m_stop{false};
    BackgroundWork m_reading{this}; // last: waited for before the rest goes
};
