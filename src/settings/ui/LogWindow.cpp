/*
 * Shows the action log as an editable list and merges the edits back into the file on leaving.
 * load reads the file into m_base and gives each row the index of the line it came from; rows
 * added here carry -1. Adding and deleting touch only the list, and exit passes base, rows and the
 * file's current lines to the merge. Resetting is different, as it goes to the file at once and
 * then starts the list and the base afresh.
 */
#include "LogWindow.h"

#include "common/ui/Ask.h"

#include "common/ActionLog.h"
#include "common/TimeStamp.h"
#include "common/ui/WindowFrame.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {} // namespace

LogWindow::LogWindow(const QString& dataDirectory, QWidget* parent)
    : SecondaryWindow(parent)
    , m_path(dataDirectory + LogFileName) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(tr("Log"));

    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(tr("This is the action log. Each time any actions are taken with the news "
                      "server it will be recorded in this log. You can manually add or delete "
                      "entries if desired."),
                   this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    layout->addWidget(label);

    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("List1"));
    m_entries->setAccessibleName(tr("Log entries"));
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries->setUniformItemSizes(true);
    m_entries->setMinimumSize(200, 80);
    layout->addWidget(m_entries, 1);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("Text1"));
    m_entry->setAccessibleName(tr("New log entry"));
    QPushButton* addButton = namedButton(tr("&Add"), QStringLiteral("Command3"), this);
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(m_entry, 1);
    entryRow->addWidget(addButton);
    layout->addLayout(entryRow);

    QPushButton* resetButton = namedButton(tr("&Reset Log"), QStringLiteral("Command5"), this);
    QPushButton* deleteButton = namedButton(tr("&Delete"), QStringLiteral("Command1"), this);
    QPushButton* exitButton = namedButton(tr("E&xit"), QStringLiteral("Command2"), this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(resetButton);
    buttonRow->addWidget(deleteButton);
    buttonRow->addStretch();
    buttonRow->addWidget(exitButton);
    layout->addLayout(buttonRow);

    connect(addButton, &QPushButton::clicked, this, &LogWindow::add);
    // Enter in the entry box adds the text instead of pressing the default button.
    onEnterKey(m_entry, [this] { add(); });
    connect(deleteButton, &QPushButton::clicked, this, &LogWindow::removeSelected);
    connect(resetButton, &QPushButton::clicked, this, &LogWindow::reset);
    connect(exitButton, &QPushButton::clicked, this, &LogWindow::exit);
    m_entry->setFocus();
    finishLayout(exitButton, naturalSizeWith(*this, *m_entries, QSize(520, 260)));
    // Comes after the widgets are built, since loading fills m_entries and may fall back to
    // reset(), which clears it.
    load();
}

namespace {

// Which line of the file an entry stands for; -1 (no data) for one the window made.
constexpr int BaseLineRole = Qt::UserRole;

QListWidgetItem* entryItem(const QString& text, int baseLine) {
    auto* item = new QListWidgetItem(text);
    item->setData(BaseLineRole, baseLine);
    return item;
}

} // namespace

void LogWindow::load() {
    const LogLines log = readLog(m_path);
    if (!log.ok) {
        reset(); // a log that cannot be read starts anew with its heading
        return;
    }
    // Kept as read, because exit() needs the loaded state to tell the user's edits from other
    // changes to the file.
    m_base = log.lines;
    for (int i = 0; i < m_base.size(); ++i)
        m_entries->addItem(entryItem(m_base[i], i));
}

void LogWindow::add() {
    if (m_entry->text().isEmpty())
        return;
    // The time stamp is taken when the entry is added, not when the log is saved.
    m_entries->addItem(entryItem(timeStamped(m_entry->text()), -1));
    m_entries->scrollToBottom();
    m_entry->clear();
    m_entry->setFocus();
}

void LogWindow::removeSelected() {
    const QList<QListWidgetItem*> selected = m_entries->selectedItems();
    if (selected.isEmpty())
        return;
    // The selection mode allows one row at most, so the first is the only one.
    const int row = m_entries->row(selected.first());
    // Removing the row also removes its line index. The missing index is how the deletion shows up
    // in exit(); m_base itself stays unchanged.
    if (isLogEntryDeletable(row))
        m_entries->model()->removeRow(row);
}

void LogWindow::reset() {
    LogResult written;
    // This writes the file immediately, so leaving the window some other way does not bring the
    // old entries back.
    const QString heading = resetLog(m_path, &written);
    showHeadingAlone(heading, written.ok);
}

void LogWindow::showHeadingAlone(const QString& heading, bool written) {
    // The entry shows the heading without quotes and is written back so; the file
    // holds it quoted until then.
    m_base = written ? readLog(m_path).lines.mid(0, 1) : QStringList();
    m_entries->clear();
    m_entries->addItem(entryItem(heading, m_base.isEmpty() ? -1 : 0));
}

void LogWindow::exit() {
    QList<LogRow> rows;
    rows.reserve(m_entries->count());
    for (int row = 0; row < m_entries->count(); ++row) {
        const QListWidgetItem* item = m_entries->item(row);
        // If the third of four loaded lines was deleted and one entry added, the rows carry 0, 1,
        // 3 and -1: the gap at 2 marks the deletion, the -1 the addition.
        rows.append({item->text(), item->data(BaseLineRole).toInt()});
    }
    // The merge works on the lines that rewriteLog() passes in, not on m_base alone, so it can
    // take account of lines that were written while the window was open.
    const LogResult written = rewriteLog(
        m_path, [&](const QStringList& current) { return mergeLogEdits(m_base, rows, current); });
    if (!written.ok) {
        // The window stays open, so the entries are still there to try again.
        tell(this, QMessageBox::Warning, windowTitle(),
             tr("The log could not be saved to \"%1\".\n\n%2")
                 .arg(QDir::toNativeSeparators(m_path), written.error));
        return;
    }
    accept();
}
