#include "editor/BodyText.h"
#include "extras/Uuencode.h"
#include "extras/ui/UuePaste.h"
#include "support/DialogHelper.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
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
    QWidget window;
    QPlainTextEdit* body = new QPlainTextEdit(&window);
    QProgressBar* bar = new QProgressBar(&window);
    QPushButton* stop = new QPushButton(QStringLiteral("Stop"), &window);
    QList<bool> busy;
    QString stored; // what the project would keep
    std::unique_ptr<UuePaste> paste;
    PasteWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(body);
        layout->addWidget(bar);
        layout->addWidget(stop);
        bar->hide();
        stop->hide();
        paste = std::make_unique<UuePaste>(
            UuePasteControls{&window, bar, stop, [this](bool on) { busy.append(on); }});
        window.show();
    }
    // Starts a paste of chosen onto the body whose stored form is storedBody.
    void start(const QString& chosen, const QString& storedBody) {
        stored = storedBody;
        body->setPlainText(bodyForEditor(storedBody));
        paste->start({body, storedBody,
                      [this](QTextDocument* shown, const MessageText& text, bool) {
                          shown->setParent(body);
                          body->setDocument(shown);
                          stored = text.toString();
                      }},
                     [chosen](QWidget*) { return chosen; });
    }
    // Pastes and waits for the end.
    bool pasteAndWait(const QString& chosen, const QString& storedBody) {
        QSignalSpy ended(paste.get(), &UuePaste::finished);
        start(chosen, storedBody);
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
    void fileDialogOffersTheFilterList();
    void nameTheProjectFileCannotHoldIsRefused();
};

// The name would reach the project file as "?": refused, the characters named.
void TestUuePaste::nameTheProjectFileCannotHoldIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("\u0444\u043e\u0442\u043e.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("jpeg") == 4);
    file.close();
    PasteWindow w;
    QString text;
    DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
    w.start(path, QStringLiteral("unchanged"));
    QVERIFY(!w.paste->isRunning());
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
    QVERIFY2(text.contains(QStringLiteral("\u201C\u0444\u201D (U+0444)")) &&
                 text.contains(QStringLiteral("(U+043E)")),
             qPrintable(text));
}

void TestUuePaste::appendsTheBlockOnALineOfItsOwn() {
    QTemporaryDir dir;
    const QString path =
        writeTestFile(dir, QStringLiteral("cats.bin"), QByteArray("Cat").repeated(16) + "AB");
    PasteWindow w;
    DialogHelper::ModalWatch watch;
    QVERIFY(w.pasteAndWait(path, QStringLiteral("See\r\nthe file below:")));
    QCOMPARE(watch.seen(), QStringList());
    const QString block = QStringLiteral("begin 644 cats.bin\nM") +
                          QStringLiteral("0V%T").repeated(15) +
                          QStringLiteral("\n%0V%T04(`\n`\nend\n");
    QCOMPARE(w.body->toPlainText(), QStringLiteral("See\nthe file below:\n") + block);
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
    for (int i = 0; i < 45 * 70 + 7; ++i)
        bytes += char(i * 7);
    const QString path = writeTestFile(dir, QStringLiteral("caf\u20ac.bin"), bytes);
    PasteWindow w;
    const QString body = QStringLiteral("Price: 5 \u20ac\r\nsee\rbelow");
    QVERIFY(w.pasteAndWait(path, body));

    QString block = QStringLiteral("begin 644 caf\u20ac.bin\r\n");
    for (qsizetype at = 0; at < bytes.size(); at += 45) {
        const QByteArray line = bytes.mid(at, 45);
        block += QChar(char16_t(32 + line.size())) + uuencodeBytes(line) + QStringLiteral("\r\n");
    }
    block += QStringLiteral("`\r\nend\r\n");
    const QString stored = body + QStringLiteral("\r\n") + block;
    QCOMPARE(w.stored, stored);
    const QString shown = bodyForEditor(stored);
    QCOMPARE(w.body->toPlainText(), QString(shown).replace(u'\r', u'\n'));
    QCOMPARE(w.body->blockCount(), shown.count(QLatin1Char('\n')) / BodyParagraphLines + 2);
}

void TestUuePaste::missingFileWithLongNameSaysFileNotFound() {
    QTemporaryDir dir;
    PasteWindow w;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Warning;
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        QCOMPARE(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    w.start(dir.filePath(QStringLiteral("missing.bin")), QStringLiteral("unchanged"));
    QCOMPARE(text, QStringLiteral("File not found!"));
    QCOMPARE(title, QStringLiteral("Hmm..."));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QVERIFY(!w.paste->isRunning());
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QVERIFY(w.busy.isEmpty());
}

void TestUuePaste::shortOrEmptyNameDoesNothing_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("cancelled") << QString();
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
    QVERIFY2(text.contains(QStringLiteral("Input/output error")), qPrintable(text));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
    QVERIFY(w.bar->isHidden());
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
    const qint64 bytes = (UueWarningChars + 1) * 45 / 63 + 45;
    QVERIFY(uuencodedLength(bytes, 7) > UueWarningChars);
    const QString path = writeTestFile(dir, QStringLiteral("big.bin"), QByteArray(bytes, 'x'));
    PasteWindow w;
    QString text;
    DialogHelper::answerNextMessageBox(answer, &text);
    QSignalSpy ended(w.paste.get(), &UuePaste::finished);
    w.start(path, QStringLiteral("body\r\n"));
    QVERIFY2(text.contains(QStringLiteral("Most news servers refuse articles of that size.")),
             qPrintable(text));
    if (answer == QMessageBox::No) {
        QVERIFY(!w.paste->isRunning());
        QCOMPARE(w.body->toPlainText(), QStringLiteral("body\n"));
        return;
    }
    QVERIFY(ended.wait(60000));
    QVERIFY(w.stored.startsWith(QStringLiteral("body\r\nbegin 644 big.bin\r\nM")));
    QCOMPARE(qint64(w.stored.size()), 6 + uuencodedLength(bytes, 7));
    QCOMPARE(w.body->toPlainText(), bodyForEditor(w.stored));
}

void TestUuePaste::stopPastesNothing() {
    QTemporaryDir dir;
    const QString path =
        writeTestFile(dir, QStringLiteral("some.bin"), QByteArray(45 * 20000, 'x'));
    PasteWindow w;
    DialogHelper::answerNextMessageBox(QMessageBox::Yes);
    QSignalSpy ended(w.paste.get(), &UuePaste::finished);
    w.start(path, QStringLiteral("unchanged"));
    QVERIFY(w.paste->isRunning());
    QVERIFY(w.stop->isVisible());
    QTest::mouseClick(w.stop, Qt::LeftButton);
    QVERIFY(ended.wait(60000));
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
    QVERIFY(w.bar->isHidden());
    QCOMPARE(w.busy, (QList<bool>{true, false}));

    // A window closed during a paste waits for the worker and pastes nothing.
    DialogHelper::answerNextMessageBox(QMessageBox::Yes);
    w.start(path, QStringLiteral("unchanged"));
    QVERIFY(w.paste->isRunning());
    w.paste.reset();
    QCOMPARE(w.stored, QStringLiteral("unchanged"));
}

void TestUuePaste::fileDialogOffersTheFilterList() {
    QTemporaryDir dir;
    // No dot in the name: "All Files" must still list it.
    const QString path = dir.filePath(QStringLiteral("README"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList filters;
    QString selected;
    DialogHelper::answerNextModal(QStringLiteral("QFileDialog"), [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    QWidget parent;
    QCOMPARE(chooseUueFile(&parent), path);
    QCOMPARE(filters.size(), 8);
    QCOMPARE(filters.constFirst(), QStringLiteral("All Files (*.*) (*)"));
    QCOMPARE(filters[3], QStringLiteral("Text Files (*.txt, *.doc) (*.txt *.doc)"));
    QCOMPARE(filters[4], QStringLiteral("Picture Files (*.bmp,*.jpg,*.gif,*.tif,*.mic) "
                                        "(*.jpg *.gif *.bmp *.tif *.mic)"));
    QCOMPARE(filters.constLast(), QStringLiteral("HTML Files (*.htm,*.html) (*.htm *.html)"));
    // The dialog shows the descriptions as written, the first one selected.
    QCOMPARE(selected, QStringLiteral("All Files (*.*)"));
}

QTEST_MAIN(TestUuePaste)
#include "tst_uuepaste.moc"
