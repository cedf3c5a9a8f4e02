#include "DayTab.h"

#include "common/ui/Ask.h"
#include "common/ui/DayNameText.h"
#include "common/ui/WindowFrame.h"

#include "editor/BodyText.h"
#include "editor/DayRules.h"
#include "editor/ui/BatchListModel.h"
#include "editor/ui/CodePageGuard.h"
#include "editor/ui/KeystrokeFilter.h"
#include "editor/ui/NewsgroupPicker.h"
#include "editor/ui/SubjectPicker.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* makeLabel(const QString& caption, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

// Up to this many characters a body is copied into the project at every change;
// that costs well under a millisecond. Larger ones wait until typing pauses.
constexpr int ImmediateBodyChars = 100000;
constexpr int PendingBodyDelayMs = 1000;
constexpr qint64 LongestPendingMs = 10000; // continuous typing still stores this often

} // namespace

DayTab::DayTab(Project& project, ProgramState& state, int day, QWidget* parent)
    : QWidget(parent)
    , m_project(project)
    , m_state(state)
    , m_day(day) {
    // Top to bottom in the order of work, which the keyboard order follows: the
    // message, the commands on it, the batch.
    QLayout* paging = buildPaging();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildFields(), 3);
    layout->addLayout(paging);
    layout->addLayout(buildPostingRow());
    layout->addWidget(buildBatchFrame(), 2);
    connectControls();
}

QLayout* DayTab::buildPaging() {
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("HScroll1"));
    m_scroll->setRange(0, 0);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(1);
    m_scroll->setAccessibleName(tr("Message number"));
    m_number = new QLabel(tr("Message:%1").arg(1), this);
    m_number->setObjectName(QStringLiteral("Label4"));
    m_number->setMinimumWidth(100);
    m_new = namedButton(tr("&New"), QStringLiteral("Command7"), this);
    m_clear = namedButton(tr("&Clear"), QStringLiteral("Command4"), this);
    m_delete = namedButton(tr("&Delete"), QStringLiteral("Command1"), this);
    m_delete->setEnabled(false);

    auto* paging = new QHBoxLayout;
    paging->addWidget(m_number);
    paging->addWidget(m_scroll, 1);
    paging->addSpacing(12);
    paging->addWidget(m_new);
    paging->addWidget(m_clear);
    paging->addWidget(m_delete);
    return paging;
}

QLayout* DayTab::buildFields() {
    m_newsgroups = new QLineEdit(this);
    m_newsgroups->setObjectName(QStringLiteral("Text1"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("Text2"));
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("RichTextBox1"));
    m_body->setTabChangesFocus(true);
    m_body->setMinimumHeight(m_body->fontMetrics().lineSpacing() * 3 + 12);
    m_pickGroups = namedButton(QStringLiteral("?"), QStringLiteral("Command9"), this);
    m_pickGroups->setAccessibleName(tr("Choose newsgroups"));
    m_pickSubject = namedButton(QStringLiteral("?"), QStringLiteral("Command10"), this);
    m_pickSubject->setAccessibleName(tr("Choose a recent subject"));
    for (QPushButton* pick : {m_pickGroups, m_pickSubject}) {
        pick->setFixedWidth(32);
        pick->setToolTip(pick->accessibleName() + QStringLiteral(" (F4)"));
    }
    // A "?" has no letter to be its mnemonic; F4 in its box opens its picker, as
    // it opens the list of a drop-down box.
    for (auto [box, pick] : {std::pair{m_newsgroups, m_pickGroups}, {m_subject, m_pickSubject}})
        connect(new QShortcut(Qt::Key_F4, box, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, pick, &QPushButton::click);

    auto* fields = new QGridLayout;
    fields->addWidget(makeLabel(tr("Newsgroup(&s):"), "Label1", m_newsgroups, this), 0, 0);
    fields->addWidget(m_newsgroups, 0, 1);
    fields->addWidget(m_pickGroups, 0, 2);
    fields->addWidget(makeLabel(tr("Sub&ject:"), "Label2", m_subject, this), 1, 0);
    fields->addWidget(m_subject, 1, 1);
    fields->addWidget(m_pickSubject, 1, 2);
    fields->addWidget(makeLabel(tr("&Message:"), "Label2", m_body, this), 2, 0, Qt::AlignTop);
    fields->addWidget(m_body, 2, 1, 1, 2);
    fields->setRowStretch(2, 1);
    return fields;
}

QLayout* DayTab::buildPostingRow() {
    m_post = namedButton(tr("&Post this message"), QStringLiteral("Command8"), this);
    m_add = namedButton(tr("Add this message &to batch"), QStringLiteral("Command2"), this);
    auto* posting = new QHBoxLayout;
    posting->addStretch(1);
    posting->addWidget(m_post);
    posting->addWidget(m_add);
    return posting;
}

QWidget* DayTab::buildBatchFrame() {
    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_batch = new QListView(m_frame);
    m_batch->setObjectName(QStringLiteral("List1"));
    m_batch->setSelectionMode(QAbstractItemView::SingleSelection);
    m_batch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_batch->setUniformItemSizes(true);
    m_batch->setMinimumHeight(m_batch->fontMetrics().lineSpacing() * 3 + 8);
    m_model = new BatchListModel(m_project, m_day, this);
    m_batch->setModel(m_model);
    m_remove = namedButton(tr("Remo&ve"), QStringLiteral("Command5"), m_frame);
    m_postBatch = namedButton(tr("Post &Batch"), QStringLiteral("Command6"), m_frame);
    updateFrameCaption();

    auto* batchButtons = new QVBoxLayout;
    batchButtons->addWidget(m_remove);
    batchButtons->addWidget(m_postBatch);
    batchButtons->addStretch(1);
    auto* frameLayout = new QHBoxLayout(m_frame);
    frameLayout->addWidget(m_batch, 1);
    frameLayout->addLayout(batchButtons);
    return m_frame;
}

void DayTab::connectControls() {
    m_newsgroups->installEventFilter(new KeystrokeFilter(QStringLiteral("<>"), this));
    m_subject->installEventFilter(new KeystrokeFilter(QString(), this));
    refuseUnencodable(m_newsgroups);
    warnUnencodable(m_subject);
    warnUnencodable(m_body);

    connect(m_scroll, &QScrollBar::valueChanged, this, &DayTab::showMessage);
    connect(m_newsgroups, &QLineEdit::textChanged, this, &DayTab::storeNewsgroups);
    connect(m_subject, &QLineEdit::textChanged, this, &DayTab::storeSubject);
    connect(m_body, &QPlainTextEdit::textChanged, this, &DayTab::storeBody);
    m_bodyTimer = new QTimer(this);
    m_bodyTimer->setSingleShot(true);
    m_bodyTimer->setInterval(PendingBodyDelayMs);
    connect(m_bodyTimer, &QTimer::timeout, this, &DayTab::storePendingBody);
    connect(m_new, &QPushButton::clicked, this, &DayTab::newMessage);
    connect(m_delete, &QPushButton::clicked, this, &DayTab::deleteMessage);
    connect(m_clear, &QPushButton::clicked, this, &DayTab::clearMessage);
    connect(m_add, &QPushButton::clicked, this, &DayTab::addToBatch);
    connect(m_remove, &QPushButton::clicked, this, &DayTab::removeFromBatch);
    connect(m_pickGroups, &QPushButton::clicked, this, &DayTab::pickNewsgroups);
    connect(m_pickSubject, &QPushButton::clicked, this, &DayTab::pickSubject);
    // A changed selection (mouse or arrow keys) and a click on the selected entry
    // both lead to the entry's message.
    connect(m_batch->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DayTab::goToBatchEntry);
    connect(m_batch, &QListView::clicked, this, &DayTab::goToBatchEntry);
    connect(m_post, &QPushButton::clicked, this, [this] { emit postMessageRequested(m_day); });
    connect(m_postBatch, &QPushButton::clicked, this, [this] { emit postBatchRequested(m_day); });
}

int DayTab::position() const {
    return m_scroll->value();
}

Message& DayTab::current() const {
    return slot().Messages[position()];
}

void DayTab::updateFrameCaption() {
    // The day's name in the user's language; the program's own DayNames stay as the
    // files and the log spell them.
    const QString name = DayNameText(m_day);
    m_frame->setTitle(tr("Message batch for %1 (These messages will be posted on %1)").arg(name));
    m_batch->setAccessibleName(tr("Message batch for %1").arg(name));
}

void DayTab::fill() {
    // The project in memory is a new one now; an edit of the old one stays out of it.
    m_bodyPending = false;
    m_bodyTimer->stop();
    // Moving back to message 1 is an ordinary change of position.
    if (m_scroll->value() != 0)
        m_scroll->setValue(0);
    m_scroll->setMaximum(slot().LastIndex());
    fillBoxes(0);
    m_number->setText(tr("Message:%1").arg(1));
    m_model->reload();
}

void DayTab::fillBoxes(int p) {
    // An edit still pending belongs to the message being left; a fill after a
    // load (a new project in place) drops it.
    m_bodyPending = false;
    m_bodyTimer->stop();
    m_shownIndex = p;
    const Message& message = slot().Messages.at(p);
    m_filling = true;
    m_newsgroups->setText(message.Newsgroups);
    m_subject->setText(message.Subject);
    const QString body = bodyForEditor(message.Body);
    setBodyWrapping(body);
    m_body->setPlainText(bodyForBox(body));
    m_filling = false;
}

void DayTab::rememberSubject(SubjectLeft how) {
    if (remembersSubjectOn(how))
        RememberSubject(m_project.RecentSubjects, m_subject->text());
}

void DayTab::showMessage() {
    const int p = position();
    storePendingBody(); // into the message being left
    // Every change of position leaves a message; deleting the last one moves
    // the position too, and the box still holds the deleted message's subject.
    rememberSubject(m_deletingLast ? SubjectLeft::DeletingLast : SubjectLeft::Paging);
    fillBoxes(p);
    m_number->setText(tr("Message:%1").arg(p + 1));
}

void DayTab::refreshEntries() {
    if (m_state.ProjectLoading)
        return;
    m_model->refreshEntries(position(), m_subject->text(), m_newsgroups->text());
}

void DayTab::storeNewsgroups() {
    if (m_filling)
        return;
    current().Newsgroups = m_newsgroups->text();
    refreshEntries();
}

void DayTab::storeSubject() {
    if (m_filling)
        return;
    current().Subject = m_subject->text();
    refreshEntries();
}

void DayTab::storeBody() {
    if (m_filling)
        return;
    if (!m_bodyPending)
        m_pendingSince.start();
    m_bodyPending = true;
    if (m_body->document()->characterCount() <= ImmediateBodyChars)
        storePendingBody();
    else if (m_pendingSince.elapsed() < LongestPendingMs || !m_bodyTimer->isActive())
        m_bodyTimer->start(); // restarted by every key, so a pause in typing stores it
}

void DayTab::storePendingBody() {
    if (!m_bodyPending)
        return;
    m_bodyPending = false;
    m_bodyTimer->stop();
    if (m_shownIndex > slot().LastIndex())
        return;
    const QString shown = m_body->toPlainText();
    setBodyWrapping(shown);
    slot().Messages[m_shownIndex].Body = bodyForProject(shown);
}

MessageText DayTab::storedBody() {
    storePendingBody();
    return slot().Messages.at(m_shownIndex).Body;
}

void DayTab::replaceBody(QTextDocument* shown, const MessageText& body, bool oversizedLine) {
    const QPointer<QTextDocument> old = m_body->document();
    m_filling = true;
    shown->setParent(m_body); // owned by the box, like the one it replaces
    m_body->setDocument(shown);
    warnUnencodable(m_body);
    shown->setUndoRedoEnabled(true);
    m_filling = false;
    if (old && old != shown && old->parent() == m_body)
        old->deleteLater();
    m_bodyPending = false;
    m_bodyTimer->stop();
    setBodyWrapping(oversizedLine);
    slot().Messages[m_shownIndex].Body = body;
}

void DayTab::setBodyWrapping(const QString& shown) {
    setBodyWrapping(hasOversizedLine(shown));
}

void DayTab::setBodyWrapping(bool oversizedLine) {
    m_body->setLineWrapMode(oversizedLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void DayTab::newMessage() {
    // A full day takes no more messages (the button is disabled then too).
    if (slot().LastIndex() >= MaxLastIndex)
        return;
    rememberSubject(SubjectLeft::Paging);
    appendMessage(slot());
    const int last = slot().LastIndex();
    m_scroll->setMaximum(last);
    m_scroll->setValue(last);
}

void DayTab::deleteMessage() {
    const int p = position();
    const int last = slot().LastIndex();
    if (last == 0)
        return;
    m_bodyPending = false; // an edit of the message that goes
    m_bodyTimer->stop();
    m_model->deleteMessage(p);
    if (p == last) {
        // Lowering the maximum moves the position: the new last message is shown
        // and the deleted one's subject, still in the box, is remembered.
        m_deletingLast = true;
        m_scroll->setMaximum(last - 1);
        m_scroll->setValue(last - 1);
        m_deletingLast = false;
    } else {
        m_scroll->setMaximum(last - 1);
        rememberSubject(SubjectLeft::DeletingOther);
        fillBoxes(p);
    }
}

void DayTab::clearMessage() {
    m_newsgroups->setText(QString());
    m_subject->setText(QString());
    m_body->setPlainText(QString());
}

int DayTab::selectedRow() const {
    const QModelIndexList rows = m_batch->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void DayTab::addToBatch() {
    m_model->addToBatch(position(), m_subject->text(), m_newsgroups->text());
}

void DayTab::removeFromBatch() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // Cleared first: the view would otherwise select a neighbour in its place,
    // and a selection leads to that entry's message.
    m_batch->selectionModel()->clear();
    m_model->removeEntry(row);
}

void DayTab::goToBatchEntry() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const int index = batchEntryIndex(slot(), slot().Batch.at(row));
    if (index < 0)
        return; // a hand-edited entry naming no message of this day
    m_scroll->setValue(index);
}

void DayTab::pickNewsgroups() {
    openDialog(new NewsgroupPicker(m_project, m_newsgroups, window()),
               [body = m_body](int) { body->setFocus(); });
}

void DayTab::pickSubject() {
    openDialog(new SubjectPicker(m_project.RecentSubjects, m_subject, window()),
               [body = m_body](int) { body->setFocus(); });
}

void DayTab::updateButtons() {
    const bool complete = !m_newsgroups->text().isEmpty() && !m_subject->text().isEmpty() &&
                          !m_body->document()->isEmpty();
    const DayControls enabled = enabledDayControls(slot(), complete, selectedRow() >= 0);
    m_new->setEnabled(enabled.newMessage);
    m_post->setEnabled(enabled.post);
    m_add->setEnabled(enabled.addToBatch);
    m_scroll->setEnabled(enabled.paging);
    m_postBatch->setEnabled(enabled.postBatch);
    m_remove->setEnabled(enabled.removeEntry);
    m_delete->setEnabled(enabled.deleteMessage);
}

QList<QWidget*> DayTab::focusOrder() const {
    return {m_newsgroups, m_pickGroups, m_subject, m_pickSubject, m_body,  m_scroll, m_new,
            m_clear,      m_delete,     m_post,    m_add,         m_batch, m_remove, m_postBatch};
}

void DayTab::setTabStops(bool on) {
    for (QWidget* widget : focusOrder())
        widget->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}
