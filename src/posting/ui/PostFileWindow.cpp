/*
 * Gathers what a file posting needs and turns it into a PostingRequest once the file has been
 * read. post() hands planFileParts to m_reading, off the window's thread; its progress comes back
 * through calls queued to the window, and its result arrives in planned(). A plan fills m_request
 * and accepts the dialog, while a failure leaves the window open with its boxes usable again. The
 * two threads share m_stop: post() clears it before a reading starts, and reject() or the
 * destructor sets it to end one.
 */
#include "PostFileWindow.h"

#include "common/ui/Ask.h"
#include "common/ui/WindowFrame.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bar counts thousandths, not bytes: QProgressBar takes an int, which a file of 2 GiB or more
// would overflow.
constexpr int ProgressSteps = 1000;

} // namespace

PostFileWindow::PostFileWindow(const QString& path, const QString& newsgroups, int partKiB,
                               QWidget* parent)
    : QDialog(parent)
    , m_partKiB(partKiB)
    , m_fileBox(new QLineEdit(path, this))
    , m_subjectBox(new QLineEdit(this))
    , m_newsgroupsBox(new QLineEdit(newsgroups, this))
    , m_nzbBox(new QLineEdit(this))
    , m_partsLabel(new QLabel(this))
    , m_message(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_browseButton(namedButton(tr("&Browse…"), QStringLiteral("browseButton"), this))
    , m_postButton(namedButton(tr("&Post"), QStringLiteral("postButton"), this))
    , m_cancelButton(namedButton(tr("&Cancel"), QStringLiteral("cancelButton"), this)) {
    setObjectName(QStringLiteral("postFileWindow"));
    setWindowTitle(tr("Post File"));
    setModal(true);
    m_fileBox->setObjectName(QStringLiteral("fileBox"));
    m_subjectBox->setObjectName(QStringLiteral("subjectBox"));
    m_newsgroupsBox->setObjectName(QStringLiteral("newsgroupsBox"));
    m_nzbBox->setObjectName(QStringLiteral("nzbBox"));
    m_nzbBox->setPlaceholderText(tr("beside the file"));
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    m_progress->setObjectName(QStringLiteral("readProgress"));
    m_progress->setAccessibleName(tr("Reading the file"));
    m_progress->setRange(0, ProgressSteps);
    m_progress->hide();
    m_partsLabel->setText(
        tr("In yEnc parts of %1 KiB (Config), subject TEXT \"name\" yEnc (p/N).").arg(m_partKiB));
    m_partsLabel->setWordWrap(true);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileBox, 1);
    fileRow->addWidget(m_browseButton);
    auto* form = new QFormLayout;
    form->addRow(tr("&File:"), fileRow);
    form->addRow(tr("&Subject:"), m_subjectBox);
    form->addRow(tr("&Newsgroups:"), m_newsgroupsBox);
    form->addRow(tr("N&ZB index:"), m_nzbBox);
    // A form row that holds a layout gets no buddy by itself, so without this Alt+F would not
    // reach the file box.
    qobject_cast<QLabel*>(form->labelForField(fileRow))->setBuddy(m_fileBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_postButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_partsLabel);
    layout->addWidget(m_progress);
    layout->addWidget(m_message);
    layout->addStretch();
    layout->addLayout(buttons);
    m_postButton->setDefault(true);
    fitOnFirstShow(*this, QSize(520, 260));

    connect(m_browseButton, &QPushButton::clicked, this, &PostFileWindow::browse);
    connect(m_postButton, &QPushButton::clicked, this, &PostFileWindow::post);
    connect(m_cancelButton, &QPushButton::clicked, this, &PostFileWindow::reject);
    connect(m_fileBox, &QLineEdit::textChanged, this, &PostFileWindow::updatePostButton);
    connect(m_newsgroupsBox, &QLineEdit::textChanged, this, &PostFileWindow::updatePostButton);
    // The prefilled texts were set before the signals were connected, so the button's first state
    // has to be worked out here.
    updatePostButton();
}

PostFileWindow::~PostFileWindow() {
    m_stop = true; // the reading ends soon; m_reading waits for it
}

// Blanks alone count as empty. The subject and the index path may stay empty: they do not hold the
// button back.
void PostFileWindow::updatePostButton() {
    m_postButton->setEnabled(!m_reading.isBusy() && !m_fileBox->text().trimmed().isEmpty() &&
                             !m_newsgroupsBox->text().trimmed().isEmpty());
}

void PostFileWindow::browse() {
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("postFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOptions(QFileDialog::DontUseNativeDialog);
    // Starts in the folder of the file already named; with an empty box the dialog keeps its own
    // default.
    if (const QFileInfo current(m_fileBox->text()); !m_fileBox->text().isEmpty())
        dialog->setDirectory(current.absolutePath());
    openDialog(dialog, [this, dialog](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            m_fileBox->setText(files.constFirst());
    });
}

// Locks the inputs for the length of a reading and turns Cancel into Stop. The button's state
// comes from m_reading, not from the argument, so the reading must have started before this is
// called with true.
void PostFileWindow::setReading(bool reading) {
    for (QWidget* input : {static_cast<QWidget*>(m_fileBox), static_cast<QWidget*>(m_subjectBox),
                           static_cast<QWidget*>(m_newsgroupsBox), static_cast<QWidget*>(m_nzbBox),
                           static_cast<QWidget*>(m_browseButton)})
        input->setEnabled(!reading);
    m_progress->setVisible(reading);
    m_progress->setValue(0);
    m_cancelButton->setText(reading ? tr("S&top") : tr("&Cancel"));
    updatePostButton();
}

void PostFileWindow::post() {
    if (m_reading.isBusy())
        return;
    const QString path = m_fileBox->text().trimmed();
    // Widened before multiplying: 2097152 KiB times 1024 is 2^31, one more than an int holds.
    const qint64 partBytes = qint64(m_partKiB) * 1024;
    m_message->setText(tr("Reading %1…").arg(QFileInfo(path).fileName()));
    // A Stop from an earlier reading would still be set and end this one at once, so it is cleared
    // before run().
    m_stop = false;
    QPointer<QProgressBar> bar(m_progress);
    m_reading.run(
        [this, path, partBytes, bar] {
            return planFileParts(
                path, partBytes,
                [this, bar](qint64 done, qint64 total) {
                    // Multiplied before dividing, in 64 bits: 2,500,000 of 10,000,000 bytes gives
                    // step 250, where dividing first would give 0. A total of 0 gives step 0
                    // instead of a division by zero.
                    const int step = total > 0 ? int(done * ProgressSteps / total) : 0;
                    // Widgets may be touched on the window's thread alone, so the step is queued
                    // there, with the window as context: a call still waiting when the window goes
                    // is dropped.
                    QMetaObject::invokeMethod(this, [bar, step] {
                        if (bar)
                            bar->setValue(step);
                    });
                },
                &m_stop);
        },
        [this](Result<FilePlan> plan) { planned(std::move(plan)); });
    setReading(true);
}

void PostFileWindow::planned(Result<FilePlan> plan) {
    setReading(false);
    if (!plan) {
        // An empty reason: Stop ended the reading.
        m_message->setText(
            plan.error.isEmpty() ? QString() : tr("The file cannot be posted: %1").arg(plan.error));
        return;
    }
    // Starts from a blank request, so nothing carries over. The newsgroups and index path are
    // trimmed; the subject goes in as typed.
    m_request = PostingRequest{};
    m_request.mode = PostingMode::File;
    m_request.message = Message{m_newsgroupsBox->text().trimmed(), m_subjectBox->text(), {}};
    m_request.file = std::move(plan.value);
    m_request.nzbPath = m_nzbBox->text().trimmed();
    m_message->setText(tr("%1 bytes in %2 part(s).")
                           .arg(QLocale::system().toString(m_request.file.size))
                           .arg(m_request.file.partCount()));
    accept();
}

// Cancel, Escape and the title bar's close button all come through here, so during a reading each
// of them stops it and leaves the window open.
void PostFileWindow::reject() {
    if (m_reading.isBusy()) {
        m_stop = true; // the reading ends, and the window stays for another choice
        return;
    }
    QDialog::reject();
}
