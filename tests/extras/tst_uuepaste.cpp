/*
 * Drives file pastes through a small window and checks what ends up in the text box and in the
 * stored body. Where a dialog is expected, its answer is armed before the paste starts; the test
 * then waits on the event loop, since a worker makes the block. The box holds the editor's form of
 * the text and the stored body the project's form with CRLF, so many tests compare both. The busy
 * callback is recorded as well: on and then off for a paste that got going, nothing for a file
 * turned down before that.
 */
#include "editor/BodyText.h"
#include "extras/Uuencode.h"
#include "extras/Yenc.h"
#include "extras/ui/UuePaste.h"
#include "extras/ui/YencPaste.h"
#include "support/DialogHelper.h"
#include "support/TestFiles.h"
#include "support/YencCheck.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with what the main window hands to the paste: a body, a bar and a Stop
// button; the body's document is swapped the way the day tab does it.
struct PasteWindow {
    // Declared first, so that it exists before the children that take it as parent and is
    // destroyed after the other members.
    QWidget window;
    QPlainTextEdit* body = new QPlainTextEdit(&window);
    QProgressBar* bar = new QProgressBar(&window);
    QPushButton* stop = new QPushButton(QStringLiteral("Stop"), &window);
    QList<bool> busy;
    QString stored; // what the project would keep
    // Declared last, so destroyed first: its destructor may have to wait for a worker, and the
    // controls and the busy list its callback writes to must still be there.
    std::unique_ptr<FilePaste> paste;
    explicit PasteWindow(PasteEncoding encoding = uuePasteEncoding()) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(body);
        layout->addWidget(bar);
        layout->addWidget(stop);
        // Hidden to begin with; tests ask after a paste whether both are hidden again.
        bar->hide();
        stop->hide();
        paste = std::make_unique<FilePaste>(
            std::move(encoding),
            PasteControls{&window, bar, stop, [this](bool on) { busy.append(on); }});
        // The window has to be shown, or the Stop button would not count as visible during a paste
        // and could not be clicked like a real one.
        window.show();
    }
    // Starts a paste of chosen onto the body whose stored form is storedBody.
    void start(const QString& chosen, const QString& storedBody) {
        stored = storedBody;
        // The box gets the editor's form of the text, the paste below the stored form.
        body->setPlainText(bodyForEditor(storedBody));
        // The last argument takes the place of the file dialog and hands over the chosen path at
        // once, within this call.
        paste->start(
            {body, storedBody,
             [this](QTextDocument* shown, const MessageText& text, bool) {
                 // setDocument does not take ownership, so the new document is made a child of the
                 // box first.
                 shown->setParent(body);
                 body->setDocument(shown);
                 // Apart from start, this is the one place that writes stored, so an unchanged
                 // value shows that no block was delivered.
                 stored = text.toString();
             }},
            [chosen](QWidget*, std::function<void(const QString&)> pick) { pick(chosen); });
    }
    // Pastes and waits for the end.
    bool pasteAndWait(const QString& chosen, const QString& storedBody) {
        // Created before the start, so that it is already listening when the signal comes.
        QSignalSpy ended(paste.get(), &FilePaste::finished);
        start(chosen, storedBody);
        // wait counts only signals that arrive while it runs. A paste that is turned down without
        // a finished signal would use up the whole minute and give false, so tests of those call
        // start by themselves.
        return ended.wait(60000);
    }
};

} // namespace

class TestUuePaste : public QObject {
    Q_OBJECT
private slots:
    void appendsTheBlockOnALineOfItsOwn();
    void longBlockShowsInParagraphsOfLines();
    void missingFileWithLongNameSaysFileNotFound();
    void shortOrEmptyNameDoesNothing_data();
    void shortOrEmptyNameDoesNothing();
    void readErrorShowsTheSystemsText();
    void largeBlockAsksFirst_data();
    void largeBlockAsksFirst();
    void stopPastesNothing();
    void blockMadeWhileAskingWaitsForTheAnswer();
    void fileDialogOffersTheFilterList();
    void nameTheProjectFileCannotHoldIsRefused();
    void yencBlockSurvivesTheBox();
    void largeYencOffersPostFile_data();
    void largeYencOffersPostFile();
};

// The name would reach the project file as "?": refused, the characters named.
void TestUuePaste::nameTheProjectFileCannotHoldIsRefused() {
    QTemporaryDir dir;
    // The file is really created below, so that the refusal is about its name and not about a
    // missing file.
    const QString path = dir.filePath(QStringLiteral("\u0444\u043e\u0442\u043e.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("jpeg") == 4);
    file.close();
    PasteWindow w;
    QString text;
    // Armed before start, which is what brings up the box.
    DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
    w.start(path, QStringLiteral("unchanged"));
    QTRY_VERIFY(!text.isEmpty()); // answered
    QVERIFY(!w.paste->isRunning());
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
    // U+0444 and U+043E are the first two letters of the name. The message gives a character in
    // curly quotes with its code after it.
    QVERIFY2(text.contains(QStringLiteral("\u201C\u0444\u201D (U+0444)")) &&
                 text.contains(QStringLiteral("(U+043E)")),
             qPrintable(text));
}

void TestUuePaste::appendsTheBlockOnALineOfItsOwn() {
    QTemporaryDir dir;
    const QString path =
        writeTestFile(dir, QStringLiteral("cats.bin"), QByteArray("Cat").repeated(16) + "AB");
    PasteWindow w;
    // Notes dialogs from here on. The empty list after the paste shows that a small file is pasted
    // without a question.
    DialogHelper::ModalWatch watch;
    QVERIFY(w.pasteAndWait(path, QStringLiteral("See\r\nthe file below:")));
    QCOMPARE(watch.seen(), QStringList());
    // The file has 50 bytes: a line of 45 marked M (32 + 45) and one of 5 marked % (32 + 5). The
    // lines end in LF here because this is the text as the box returns it.
    const QString block = QStringLiteral("begin 644 cats.bin\nM") +
                          QStringLiteral("0V%T").repeated(15) +
                          QStringLiteral("\n%0V%T04(`\n`\nend\n");
    QCOMPARE(w.body->toPlainText(), QStringLiteral("See\nthe file below:\n") + block);
    // Stored must equal the box's text turned back into the project's form, or the next edit would
    // change the body.
    QCOMPARE(w.stored, bodyForProject(QStringLiteral("See\nthe file below:\n") + block));
    QVERIFY(w.bar->isHidden());
    QVERIFY(w.stop->isHidden());
    QCOMPARE(w.busy, (QList<bool>{true, false}));
    // The new document is the box's own and takes edits as before.
    QCOMPARE(w.body->document()->parent(), w.body);
}

// The box gets a long block as paragraphs of BodyParagraphLines lines, the body
// before it (with a character beyond Latin-1, in the file's name too) unchanged; a
// lone CR in it ends a paragraph, as it does when the box shows a body.
void TestUuePaste::longBlockShowsInParagraphsOfLines() {
    QTemporaryDir dir;
    QByteArray bytes;
    // 3157 bytes make 70 full lines and one of 7. As 7 and 256 have no common factor, i * 7 runs
    // through all byte values.
    for (int i = 0; i < 45 * 70 + 7; ++i)
        bytes += char(i * 7);
    const QString path = writeTestFile(dir, QStringLiteral("caf\u20ac.bin"), bytes);
    PasteWindow w;
    const QString body = QStringLiteral("Price: 5 \u20ac\r\nsee\rbelow");
    QVERIFY(w.pasteAndWait(path, body));

    QString block = QStringLiteral("begin 644 caf\u20ac.bin\r\n");
    for (qsizetype at = 0; at < bytes.size(); at += 45) {
        const QByteArray line = bytes.mid(at, 45);
        // 32 plus the length is enough here, since no line in this loop is empty. A length of zero
        // is written as a backquote, as in the closing lines below.
        block += QChar(char16_t(32 + line.size())) + uuencodeBytes(line) + QStringLiteral("\r\n");
    }
    block += QStringLiteral("`\r\nend\r\n");
    const QString stored = body + QStringLiteral("\r\n") + block;
    QCOMPARE(w.stored, stored);
    const QString shown = bodyForEditor(stored);
    // toPlainText gives a line feed for the end of a paragraph, so the lone CR comes back as one.
    // The replacement works on a copy because shown is needed as it is for the count below.
    QCOMPARE(w.body->toPlainText(), QString(shown).replace(u'\r', u'\n'));
    // One paragraph to begin with, one more for each full BodyParagraphLines line feeds, and one
    // for the lone CR, which explains the 2.
    QCOMPARE(w.body->blockCount(), shown.count(QLatin1Char('\n')) / BodyParagraphLines + 2);
}

void TestUuePaste::missingFileWithLongNameSaysFileNotFound() {
    QTemporaryDir dir;
    PasteWindow w;
    QString text, title;
    // Starts with a different icon from the expected one, so the check below passes only if the
    // box was really read.
    QMessageBox::Icon icon = QMessageBox::Warning;
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A failed check in here leaves the handler, not the test; the checks after start then
        // notice what is missing.
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        QCOMPARE(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    w.start(dir.filePath(QStringLiteral("missing.bin")), QStringLiteral("unchanged"));
    QTRY_COMPARE(text, QStringLiteral("File not found!"));
    QCOMPARE(title, QStringLiteral("Hmm..."));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QVERIFY(!w.paste->isRunning());
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    // The missing file is noticed before the paste switches busy on.
    QVERIFY(w.busy.isEmpty());
}

void TestUuePaste::shortOrEmptyNameDoesNothing_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("cancelled") << QString();
    // Too short to be taken as a file: it is dropped silently like a cancelled dialog, where a
    // longer missing name gets a message.
    QTest::newRow("two characters") << QStringLiteral("zq");
}

void TestUuePaste::shortOrEmptyNameDoesNothing() {
    QFETCH(QString, chosen);
    PasteWindow w;
    DialogHelper::ModalWatch watch;
    w.start(chosen, QStringLiteral("unchanged"));
    QVERIFY(!w.paste->isRunning());
    QCOMPARE(watch.seen(), QStringList());
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
}

void TestUuePaste::readErrorShowsTheSystemsText() {
    PasteWindow w;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    // It exists and opens, and its first read fails.
    QVERIFY(w.pasteAndWait(QStringLiteral("/proc/self/mem"), QStringLiteral("unchanged")));
    QTRY_VERIFY(!text.isEmpty()); // answered
    QVERIFY2(text.contains(QStringLiteral("Input/output error")), qPrintable(text));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
    QVERIFY(w.bar->isHidden());
    // Unlike a missing file this one got as far as being read, so busy went on and then off again.
    QCOMPARE(w.busy, (QList<bool>{true, false}));
}

void TestUuePaste::largeBlockAsksFirst_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("no") << QMessageBox::No;
    QTest::newRow("yes") << QMessageBox::Yes;
}

void TestUuePaste::largeBlockAsksFirst() {
    QFETCH(QMessageBox::StandardButton, answer);
    QTemporaryDir dir;
    // Just over the limit once encoded.
    const qint64 bytes = (PasteWarningChars + 1) * 45 / 63 + 45;
    QVERIFY(uuencodedLength(bytes, 7) > PasteWarningChars);
    const QString path = writeTestFile(dir, QStringLiteral("big.bin"), QByteArray(bytes, 'x'));
    PasteWindow w;
    QString text;
    DialogHelper::answerNextMessageBox(answer, &text);
    // Set up before start, since with Yes the signal may come while the test still waits for the
    // text.
    QSignalSpy ended(w.paste.get(), &FilePaste::finished);
    w.start(path, QStringLiteral("body\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), DialogHelper::DefaultTimeoutMs);
    QVERIFY2(text.contains(QStringLiteral("Most news servers refuse articles of that size.")),
             qPrintable(text));
    if (answer == QMessageBox::No) {
        QVERIFY(!w.paste->isRunning());
        // After a No the box has its old text, with LF for the stored CRLF.
        QCOMPARE(w.body->toPlainText(), QStringLiteral("body\n"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, 60000);
    QVERIFY(w.stored.startsWith(QStringLiteral("body\r\nbegin 644 big.bin\r\nM")));
    // The 6 is the length of the old body with its CRLF, the 7 that of big.bin. The body ends with
    // a line break, so no other is added between.
    QCOMPARE(qint64(w.stored.size()), 6 + uuencodedLength(bytes, 7));
    QCOMPARE(w.body->toPlainText(), bodyForEditor(w.stored));
}

void TestUuePaste::stopPastesNothing() {
    QTemporaryDir dir;
    // 900000 bytes become about 1.26 million characters, which is over the limit, so the question
    // comes up.
    const QString path =
        writeTestFile(dir, QStringLiteral("some.bin"), QByteArray(45 * 20000, 'x'));
    PasteWindow w;
    // Yes starts the paste; Stop comes right after, before its worker can end.
    bool running = false;
    bool stopShown = false;
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        // click acts on the answer before it returns, so the state can be read on the next lines
        // and Stop pressed while the paste is still running.
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        running = w.paste->isRunning();
        stopShown = w.stop->isVisible();
        QTest::mouseClick(w.stop, Qt::LeftButton);
    });
    QSignalSpy ended(w.paste.get(), &FilePaste::finished);
    w.start(path, QStringLiteral("unchanged"));
    // A stopped paste also ends with one finished signal.
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, 60000);
    // Shows that Stop met a running paste; without this the test would also pass if nothing had
    // started.
    QVERIFY(running && stopShown);
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
    QVERIFY(w.bar->isHidden());
    QCOMPARE(w.busy, (QList<bool>{true, false}));

    // A window closed during a paste waits for the worker and pastes nothing.
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        running = w.paste->isRunning();
        w.paste.reset();
    });
    // Cleared, so that the check below speaks for the second run and not for the first.
    running = false;
    w.start(path, QStringLiteral("unchanged"));
    // The handler runs from the event loop, so the test waits until it has emptied the pointer.
    QTRY_VERIFY_WITH_TIMEOUT(!w.paste, DialogHelper::DefaultTimeoutMs);
    QVERIFY(running);
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
}

// The block of a file that asks first is made while the question is open: Yes to a
// block already made pastes it, and a No leaves nothing behind that could mix with
// the next paste.
void TestUuePaste::blockMadeWhileAskingWaitsForTheAnswer() {
    QTemporaryDir dir;
    const QByteArray bytes(45 * 20000, 'x');
    const QString big = writeTestFile(dir, QStringLiteral("big.bin"), bytes);
    QVERIFY(uuencodedLength(bytes.size(), 7) > PasteWarningChars);
    PasteWindow w;
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        // The workers' results are all in: nothing runs but the question.
        QTRY_VERIFY(w.paste->findChildren<QFutureWatcherBase*>().isEmpty());
        // While the question is open the work goes on unseen: no bar, no Stop button and no busy
        // state.
        QVERIFY(w.bar->isHidden() && w.stop->isHidden() && w.busy.isEmpty());
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    QVERIFY(w.pasteAndWait(big, QStringLiteral("body\r\n")));
    // 20000 lines of 63 characters, 19 for the begin line and 8 for the closing lines are 1260027,
    // and the old body adds 6.
    QCOMPARE(w.stored.size(), 6 + uuencodedLength(bytes.size(), 7));
    QCOMPARE(w.body->toPlainText(), bodyForEditor(w.stored));
    // Busy still goes on and off once, though the block was ready before the answer.
    QCOMPARE(w.busy, (QList<bool>{true, false}));

    // No while the block is being made; the next paste at once gets only its own.
    DialogHelper::answerNextMessageBox(QMessageBox::No);
    QSignalSpy ended(w.paste.get(), &FilePaste::finished);
    w.start(big, QStringLiteral("before"));
    QTRY_VERIFY(w.window.findChildren<QMessageBox*>().isEmpty());
    QVERIFY(!w.paste->isRunning());
    const QString small = writeTestFile(dir, QStringLiteral("cat.bin"), "Cat");
    // Compared below in full: a leftover of the declined block, before or after the small one,
    // would show.
    QVERIFY(w.pasteAndWait(small, QStringLiteral("before")));
    QCOMPARE(w.stored, QStringLiteral("before\r\nbegin 644 cat.bin\r\n#0V%T\r\n`\r\nend\r\n"));
    QCOMPARE(w.body->toPlainText(), bodyForEditor(w.stored));
    // Only the small paste counts. A declined one emits nothing, so a 2 would mean that the big
    // block had come through after all.
    QCOMPARE(ended.count(), 1);
}

void TestUuePaste::fileDialogOffersTheFilterList() {
    QTemporaryDir dir;
    // No dot in the name: "All Files" must still list it.
    const QString path = dir.filePath(QStringLiteral("README"));
    QFile file(path);
    // Opening for writing creates the file, and an empty one is enough to be chosen.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList filters;
    QString selected;
    DialogHelper::answerNextModal(QStringLiteral("QFileDialog"), [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        DialogHelper::chooseFile(dialog, path);
    });
    QWidget parent;
    QString chosen;
    // The choice comes back through the callback, possibly after this call returns, so the next
    // check keeps trying.
    choosePasteFile(&parent, [&chosen](const QString& picked) { chosen = picked; });
    QTRY_COMPARE(chosen, path);
    QCOMPARE(filters.size(), 8);
    // The last brackets hold the pattern that is matched; the *.* before them is only text. As a
    // pattern it would pass over README, which has no dot.
    QCOMPARE(filters.constFirst(), QStringLiteral("All Files (*.*) (*)"));
    QCOMPARE(filters[3], QStringLiteral("Text Files (*.txt, *.doc) (*.txt *.doc)"));
    // The patterns stand in another order than in the text, which makes no difference to what they
    // match.
    QCOMPARE(filters[4], QStringLiteral("Picture Files (*.bmp,*.jpg,*.gif,*.tif,*.mic) "
                                        "(*.jpg *.gif *.bmp *.tif *.mic)"));
    QCOMPARE(filters.constLast(), QStringLiteral("HTML Files (*.htm,*.html) (*.htm *.html)"));
    // The dialog shows the descriptions as written, the first one selected.
    QCOMPARE(selected, QStringLiteral("All Files (*.*)"));
}

// The block is appended as the project keeps it, and what the box gives back on
// the next keystroke is the same block: its no-break spaces are escaped, since the
// box would return them as blanks.
void TestUuePaste::yencBlockSurvivesTheBox() {
    QTemporaryDir dir;
    QByteArray bytes;
    // Positions divisible by 3 take a byte from the short list, the others the low byte of i. As 3
    // shares no factor with 8 or 256, 3000 steps reach all entries of the list and all byte
    // values.
    for (int i = 0; i < 3000; ++i)
        bytes += i % 3 ? char(i) : "\xD6\xE0\xE3\x13\xDF\xF6\x04\x76"[i % 8]; // every value
    const QString path = writeTestFile(dir, QStringLiteral("caf\u00e9.bin"), bytes);
    PasteWindow w(yencPasteEncoding());
    QVERIFY(w.pasteAndWait(path, QStringLiteral("See:")));
    QVERIFY(w.stored.startsWith(
        QStringLiteral("See:\r\n=ybegin line=128 size=3000 name=caf\u00e9.bin\r\n")));
    // Decoding works on bytes, so the stored text is turned into bytes first. The line before the
    // block is left in, and the decoder has to find the block after it.
    const QByteArray stored = MessageText(w.stored).fileBytes();
    const DecodedYenc decoded = decodeYencBlock(stored);
    QVERIFY2(decoded.ok, qPrintable(decoded.error));
    QCOMPARE(decoded.data, bytes);
    // The checksum in the end line is compared with one taken from the source bytes, apart from
    // the comparison of the data itself.
    QCOMPARE(decoded.end.value("crc32"), crc32Text(crc32Of(bytes)));
    // Goes the way of an edit: text out of the box, back into the project's form, then into bytes.
    // A single blank in place of a no-break space would make the two differ.
    QCOMPARE(MessageText(bodyForProject(w.body->toPlainText())).fileBytes(), stored);
    QCOMPARE(w.busy, (QList<bool>{true, false}));
}

void TestUuePaste::largeYencOffersPostFile_data() {
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QString>("answer"); // the button's object name or standard role
    // Without a handler the question still comes, but with no third button.
    QTest::newRow("post file") << true << "postFileButton";
    QTest::newRow("paste anyway") << true << "yes";
    QTest::newRow("cancel") << true << "no";
    QTest::newRow("no Post File yet: paste") << false << "yes";
}

// Above the limit the warning offers Post File, once someone handles it: that
// answer hands the file over and pastes nothing.
void TestUuePaste::largeYencOffersPostFile() {
    QFETCH(bool, handler);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    // The data alone is as long as the limit. Its header, line breaks and end line come on top, so
    // the encoded form is over it.
    const qint64 bytes = PasteWarningChars;
    QVERIFY(yencEstimatedLength(bytes, 7) > PasteWarningChars);
    const QString path = writeTestFile(dir, QStringLiteral("big.bin"), QByteArray(bytes, 'x'));
    PasteWindow w(yencPasteEncoding());
    QStringList handed;
    if (handler)
        w.paste->setPostFileHandler([&handed](const QString& file) { handed << file; });
    QString text;
    bool offered = false;
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        // Looked up by object name, because button() finds standard buttons only. It is null when
        // no handler was set.
        auto* postFile = box->findChild<QAbstractButton*>(QStringLiteral("postFileButton"));
        offered = postFile != nullptr;
        if (answer == QLatin1String("postFileButton"))
            postFile->click();
        else
            box->button(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)
                ->click();
    });
    QSignalSpy ended(w.paste.get(), &FilePaste::finished);
    w.start(path, QStringLiteral("body"));
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), DialogHelper::DefaultTimeoutMs);
    // The button must be there exactly when a handler is, in both directions.
    QCOMPARE(offered, handler);
    QVERIFY2(text.startsWith(QStringLiteral("The encoded file is about 1.0 MB long. Most news "
                                            "servers refuse articles of that size.")),
             qPrintable(text));
    // Yes is the one answer that pastes; the checks after this branch are for the other two.
    if (answer == QLatin1String("yes")) {
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, 60000);
        QVERIFY(w.stored.startsWith(QStringLiteral("body\r\n=ybegin line=128 size=")));
        QVERIFY(handed.isEmpty());
        return;
    }
    QVERIFY(!w.paste->isRunning());
    QCOMPARE(w.stored, QStringLiteral("body"));
    // Neither answer began a paste, so busy was never called.
    QVERIFY(w.busy.isEmpty());
    // Post File hands over the path as chosen, once; Cancel hands over nothing.
    QCOMPARE(handed, answer == QLatin1String("postFileButton") ? QStringList{path} : QStringList());
}

// Needs the full application object, since the tests show real widgets and dialogs.
QTEST_MAIN(TestUuePaste)
#include "tst_uuepaste.moc"
