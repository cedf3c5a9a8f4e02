#pragma once

#include "editor/DayRules.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QElapsedTimer>
#include <QWidget>

class BatchListModel;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTextDocument;
class QTimer;

// One day's page of the main window's tab control: pages through the day's
// messages, stores every edit at once, and keeps the day's batch in step.
class DayTab : public QWidget {
    Q_OBJECT
public:
    DayTab(Project& project, ProgramState& state, int day, QWidget* parent = nullptr);

    int day() const { return m_day; }
    int position() const; // index of the message shown

    QLineEdit* newsgroupsBox() const { return m_newsgroups; } // Text1
    QLineEdit* subjectBox() const { return m_subject; }       // Text2
    QPlainTextEdit* bodyBox() const { return m_body; }        // RichTextBox1
    QScrollBar* scrollBar() const { return m_scroll; }        // HScroll1

    // Puts message 1 of the day and its batch into the tab, storing nothing.
    void fill();
    // The enabled states of the tab's controls for the message shown.
    void updateButtons();
    // The tab's controls in their keyboard order: the message, the commands on it,
    // the batch list and its buttons.
    QList<QWidget*> focusOrder() const;
    void setTabStops(bool on);
    // The subject box's text into the recent subjects, when leaving it that way
    // records it.
    void rememberSubject(SubjectLeft how);
    // The batch frame's caption names the day; day names are filled at start-up.
    void updateFrameCaption();

    // Writes a body edit that is still pending into the project. Small bodies are
    // stored at every change; a large one only when the message is left, a moment
    // after typing stops, and through this, which every reader of the project's
    // bodies (saving, posting, printing) calls first.
    void storePendingBody();
    // The body of the message shown, as the project keeps it (pending edit included).
    MessageText storedBody();
    // Puts a finished document into the body box (the box takes it over) and body,
    // the same text as the project keeps it, into the message shown; oversizedLine
    // says whether it has a line too long to wrap (see hasOversizedLine).
    void replaceBody(QTextDocument* shown, const MessageText& body, bool oversizedLine);

signals:
    void postMessageRequested(int day);
    void postBatchRequested(int day);

private slots:
    void showMessage();
    void storeNewsgroups();
    void storeSubject();
    void storeBody();
    void newMessage();
    void deleteMessage();
    void clearMessage();
    void addToBatch();
    void removeFromBatch();
    void goToBatchEntry();
    void pickNewsgroups();
    void pickSubject();

private:
    QLayout* buildPaging();
    QLayout* buildFields();
    QLayout* buildPostingRow();
    QWidget* buildBatchFrame();
    void connectControls();

    DaySlot& slot() const { return m_project.Days[m_day]; }
    Message& current() const;
    void fillBoxes(int p);
    void setBodyWrapping(const QString& shown);
    void setBodyWrapping(bool oversizedLine);
    void refreshEntries();
    int selectedRow() const;

    Project& m_project;
    ProgramState& m_state;
    const int m_day;
    bool m_filling = false;
    bool m_deletingLast = false;
    bool m_bodyPending = false; // the body box holds an edit not yet in the project
    int m_shownIndex = 0;       // the message whose fields the boxes hold
    QTimer* m_bodyTimer;
    QElapsedTimer m_pendingSince;

    QScrollBar* m_scroll;
    QLabel* m_number;
    QLineEdit* m_newsgroups;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QPushButton* m_new;
    QPushButton* m_clear;
    QPushButton* m_delete;
    QPushButton* m_post;
    QPushButton* m_add;
    QPushButton* m_pickGroups;
    QPushButton* m_pickSubject;
    QGroupBox* m_frame;
    QListView* m_batch;
    QPushButton* m_remove;
    QPushButton* m_postBatch;
    BatchListModel* m_model;
};
