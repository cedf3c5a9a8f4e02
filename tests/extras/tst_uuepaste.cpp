#include "extras/Uuencode.h"
#include "extras/ui/UuePaste.h"
#include "support/DialogHelper.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A window with what the main window hands to the paste: a body and a bar.
struct PasteWindow {
    QWidget window;
    QPlainTextEdit* body = new QPlainTextEdit(&window);
    QProgressBar* bar = new QProgressBar(&window);
    PasteWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(body);
        layout->addWidget(bar);
        bar->hide();
        window.show();
    }
    void paste(const QString& chosen) {
        PasteUue(&window, body, bar, [chosen](QWidget*) { return chosen; });
    }
};

// Watches for any modal window during a call that must show none, and closes it
// so the test goes on to fail instead of hanging.
struct NoModalWatch {
    bool seen = false;
    QTimer timer;
    NoModalWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = true;
                modal->close();
            }
        });
        timer.start(10);
    }
};

} // namespace

class TestUuePaste : public QObject {
    Q_OBJECT
private slots:
    void appendsTheBlockDirectlyToTheBody();
    void missingFileWithLongNameSaysFileNotFound();
    void shortOrEmptyNameDoesNothing_data();
    void shortOrEmptyNameDoesNothing();
    void readErrorShowsTheSystemsText();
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
    w.body->setPlainText(QStringLiteral("unchanged"));
    QString text;
    DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
    w.paste(path);
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QVERIFY2(text.contains(QStringLiteral("\u201C\u0444\u201D (U+0444)")) &&
                 text.contains(QStringLiteral("(U+043E)")),
             qPrintable(text));
}

void TestUuePaste::appendsTheBlockDirectlyToTheBody() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cats.bin"));
    const QByteArray bytes = QByteArray("Cat").repeated(16) + "AB";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    PasteWindow w;
    w.body->setPlainText(QStringLiteral("See the file below:"));
    NoModalWatch watch;
    w.paste(path);
    QVERIFY(!watch.seen);
    // No line break is put between the body and the block.
    QCOMPARE(w.body->toPlainText(), QStringLiteral("See the file below:begin 644 cats.bin\nM") +
                                        QStringLiteral("0V%T").repeated(15) +
                                        QStringLiteral("\n%0V%T04(@\n \nend\n"));
    QVERIFY(w.bar->isHidden());
}

void TestUuePaste::missingFileWithLongNameSaysFileNotFound() {
    QTemporaryDir dir;
    PasteWindow w;
    w.body->setPlainText(QStringLiteral("unchanged"));
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Warning;
    DialogHelper::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        QCOMPARE(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    w.paste(dir.filePath(QStringLiteral("missing.bin")));
    QCOMPARE(text, QStringLiteral("File not found!"));
    QCOMPARE(title, QStringLiteral("Hmm..."));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
}

void TestUuePaste::shortOrEmptyNameDoesNothing_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("cancelled") << QString();
    QTest::newRow("two characters") << QStringLiteral("zq");
}

void TestUuePaste::shortOrEmptyNameDoesNothing() {
    QFETCH(QString, chosen);
    PasteWindow w;
    w.body->setPlainText(QStringLiteral("unchanged"));
    NoModalWatch watch;
    w.paste(chosen);
    QTest::qWait(50);
    QVERIFY(!watch.seen);
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
}

void TestUuePaste::readErrorShowsTheSystemsText() {
    PasteWindow w;
    w.body->setPlainText(QStringLiteral("unchanged"));
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    DialogHelper::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    // It exists and opens, and its first read fails.
    w.paste(QStringLiteral("/proc/self/mem"));
    QVERIFY2(text.contains(QStringLiteral("Input/output error")), qPrintable(text));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
    QVERIFY(w.bar->isHidden());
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
    DialogHelper::answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    QWidget parent;
    QCOMPARE(ChooseUueFile(&parent), path);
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
