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
};

void TestUuePaste::appendsTheBlockDirectlyToTheBody() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cats.bin"));
    const QByteArray bytes = QByteArray("Cat").repeated(16) + "AB";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    PasteWindow w;
    w.body->setPlainText(QStringLiteral("See the file below:"));
    DialogHelper::ModalWatch watch;
    w.paste(path);
    QCOMPARE(watch.seen(), QStringList());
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
    DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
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
    DialogHelper::ModalWatch watch;
    w.paste(chosen);
    QCOMPARE(watch.seen(), QStringList());
    QCOMPARE(w.body->toPlainText(), QStringLiteral("unchanged"));
}

void TestUuePaste::readErrorShowsTheSystemsText() {
    PasteWindow w;
    w.body->setPlainText(QStringLiteral("unchanged"));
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
