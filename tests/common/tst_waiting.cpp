// The program waits in one place: the application's event loop. A nested loop
// re-enters whatever opened it, so the program's own code runs none.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestWaiting : public QObject {
    Q_OBJECT

private slots:
    void noNestedEventLoopInTheProgram() {
        // A dialog's exec(), a static message box, a local loop or a pumped queue.
        const QRegularExpression nested(
            QStringLiteral(R"((\.|->)exec\(\)|QMessageBox::(warning|critical|information|)"
                           R"(question|about)\(|QEventLoop|processEvents\(|QDialog::exec)"));
        QStringList found;
        int files = 0;
        QDirIterator it(QStringLiteral(TARNWELL_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            int line = 0;
            while (!file.atEnd()) {
                const QString text = QString::fromUtf8(file.readLine());
                ++line;
                // The two mains start the one loop; a QSqlQuery's exec() runs a statement.
                const bool theLoop = text.contains(QStringLiteral("app.exec()"));
                const bool query = text.contains(QStringLiteral("q.exec()")) ||
                                   text.trimmed().startsWith(QStringLiteral("//"));
                if (!theLoop && !query && nested.match(text).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(text.trimmed());
            }
        }
        QVERIFY(files > 100);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestWaiting)
#include "tst_waiting.moc"
