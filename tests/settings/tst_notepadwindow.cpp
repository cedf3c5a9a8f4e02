/*
 * Checks the notes window and the path of its text from the editor through RichDocument to an RTF
 * file and back. Leaving the window saves, and a new window on the same folder loads, so the tests
 * compare either the file itself or what a second window shows. The tests share one temporary
 * folder, and init() clears the notes file before each of them. Also covered are the font size
 * box, a file that is not RTF and a save that fails.
 */
#include "settings/NotepadFile.h"
#include "settings/Rtf.h"
#include "settings/ui/NotepadWindow.h"
#include "settings/ui/RichTextConvert.h"

#include "support/DialogHelper.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using DialogHelper::find;

namespace {

// Builds an expected run. A size of 0 stands for text whose size was never chosen; other sizes are
// in half points, so 20 points are written as 40.
RichRun run(const QString& text, bool bold, bool italic, int halfPoints = 0) {
    RichRun r{text, {}};
    r.format.bold = bold;
    r.format.italic = italic;
    r.format.halfPoints = halfPoints;
    return r;
}

} // namespace

class TestNotepadWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_file;

private slots:
    void init() {
        // The file name is appended directly, both here and for the windows, so the folder has to
        // end in a slash.
        m_folder = m_dir.path() + QLatin1Char('/');
        m_file = m_folder + NotepadFileName;
        // Two calls are needed: QFile::remove() does not delete a folder, and
        // unwritableFileKeepsWindowOpen() puts one in the file's place.
        QFile::remove(m_file);
        QDir(m_file).removeRecursively();
    }

    // Puts a document into the editor and reads it back, with no file involved, so a difference
    // can only come from the conversion.
    void editorConversionKeepsEveryFormat() {
        RichDocument document;
        RichParagraph first;
        // The tab and the characters from outside Latin-1 must come back unchanged.
        first.append(QStringLiteral("plain \u00e9\u20ac\u4e2d\t"), {});
        RichFormat rich;
        rich.bold = rich.italic = rich.underline = true;
        rich.fontFamily = QStringLiteral("DejaVu Serif");
        // 29 half points are 14.5 points, so rounding to whole points on the way would be noticed.
        rich.halfPoints = 29;
        rich.color = RichColor{200, 10, 30};
        // U+2028 is a line break inside a paragraph; it must not split the run into two
        // paragraphs.
        first.append(QStringLiteral("all\u2028of it"), rich);
        // The empty paragraph in the middle must neither vanish nor take on the format of its
        // neighbours.
        document.paragraphs = {first, RichParagraph{}, first};
        QTextDocument editor;
        showRichDocument(editor, document);
        QCOMPARE(toRichDocument(editor), document);
    }

    void firstOpeningIsEmptyAndExitCreatesFile() {
        NotepadWindow window(m_folder);
        window.show();
        QCOMPARE(window.objectName(), QStringLiteral("Form11"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Note Pad"));
        QCOMPARE(find<QLabel>(&window, "Label1")->text(),
                 QStringLiteral(" Use this as a quick source for important notes."));
        QCOMPARE(find<QTextEdit>(&window, "RichTextBox1")->toPlainText(), QString());
        // Escape does what "Exit" does: the notes are saved.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        // init() removed the file, so one found here was written by this window, even though no
        // note was typed.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(isRtf(file.readAll()));
    }

    // Types in one window, leaves it with "Exit" and compares what a second window loads from the
    // file.
    void formattingSurvivesExitAndReopening() {
        {
            NotepadWindow window(m_folder);
            window.show();
            // The keyboard shortcuts below need an active window.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            auto* editor = find<QTextEdit>(&window, "RichTextBox1");
            editor->setFocus();
            QTest::keyClicks(editor, "plain ");
            // With nothing selected, the shortcut changes the format of what is typed next; "plain
            // " stays as it is.
            QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
            QTest::keyClicks(editor, "bold");
            find<QToolButton>(&window, "ItalicButton")->click();
            QTest::keyClicks(editor, "both");
            QTest::keyClick(editor, Qt::Key_Return);
            // Bold and italic carry over into the new paragraph, so both are switched off again
            // before the last word.
            QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
            find<QSpinBox>(&window, "FontSize")->setValue(20);
            QTest::keyClicks(editor, QStringLiteral("gro\u00df"));
            find<QPushButton>(&window, "Command1")->click();
            QVERIFY(!window.isVisible());
        }
        NotepadWindow window(m_folder);
        const RichDocument shown =
            toRichDocument(*find<QTextEdit>(&window, "RichTextBox1")->document());
        RichParagraph first;
        // The three runs must stay apart in this order: plain, bold, then bold and italic, since
        // bold was still on when italic was added.
        for (const RichRun& r :
             {run("plain ", false, false), run("bold", true, false), run("both", true, true)})
            first.append(r.text, r.format);
        RichParagraph second;
        // Only the size is set: 20 points from the box are expected as 40 half points.
        second.append(QStringLiteral("gro\u00df"), run({}, false, false, 40).format);
        QCOMPARE(shown.paragraphs.size(), 2);
        QCOMPARE(shown.paragraphs[0], first);
        QCOMPARE(shown.paragraphs[1], second);
    }

    // "72" typed into the size box is one size, applied when the typing ends; the
    // focus stays in the box meanwhile, so no digit lands in the notes.
    void fontSizeIsTypedWhole() {
        NotepadWindow window(m_folder);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* editor = find<QTextEdit>(&window, "RichTextBox1");
        auto* size = find<QSpinBox>(&window, "FontSize");
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier); // the label's mnemonic
        QVERIFY(size->hasFocus());
        // Makes the first digit replace the size shown, so that the two key presses give 72.
        size->selectAll();
        QTest::keyClick(size, Qt::Key_7);
        QVERIFY(size->hasFocus());
        // After the first digit the box reads 7, which must not reach the editor yet.
        QVERIFY(editor->currentCharFormat().fontPointSize() != 7);
        QTest::keyClick(size, Qt::Key_2);
        QVERIFY(size->hasFocus());
        QTest::keyClick(size, Qt::Key_Return);
        // Return ends the typing in the box and must not press a button that closes the window.
        QVERIFY(window.isVisible());
        QCOMPARE(editor->currentCharFormat().fontPointSize(), 72.0);
        QCOMPARE(editor->toPlainText(), QString());
        QVERIFY(size->hasFocus());
        // An arrow steps the size at once.
        QTest::keyClick(size, Qt::Key_Down);
        QCOMPARE(editor->currentCharFormat().fontPointSize(), 71.0);
    }

    void fileThatIsNotRtfShowsAsPlainText() {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Starts with a brace as RTF does, but is not RTF. The carriage return and line feed must
        // show as a single line break.
        file.write("{not rtf}\r\nsecond line");
        file.close();
        NotepadWindow window(m_folder);
        QCOMPARE(find<QTextEdit>(&window, "RichTextBox1")->toPlainText(),
                 QStringLiteral("{not rtf}\nsecond line"));
    }

    // A failed save must not cost the user the notes: the window stays open with its text, and the
    // same window can save once the obstacle is gone.
    void unwritableFileKeepsWindowOpen() {
        QVERIFY(QDir().mkpath(m_file)); // a folder where the file should be
        NotepadWindow window(m_folder);
        window.show();
        QTest::keyClicks(find<QTextEdit>(&window, "RichTextBox1"), "do not lose me");
        QString text;
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
        find<QPushButton>(&window, "Command1")->click();
        QTRY_VERIFY(!text.isEmpty()); // answered
        QVERIFY(window.isVisible());
        // The message has to name both the path and the reason, here that a directory is in the
        // way.
        QVERIFY2(text.contains(QDir::toNativeSeparators(m_file)) && text.contains("directory"),
                 qPrintable(text));

        // With the folder removed, the second press of the same button saves and closes; no answer
        // is registered, as no message is expected.
        QVERIFY(QDir(m_file).removeRecursively());
        find<QPushButton>(&window, "Command1")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(loadNotepad(m_file).plainText(), QStringLiteral("do not lose me"));
    }
};

QTEST_MAIN(TestNotepadWindow)
#include "tst_notepadwindow.moc"
