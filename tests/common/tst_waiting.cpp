// The program waits in one place: the application's event loop. A nested loop
// re-enters whatever opened it, so the program's own code runs none. Background
// work runs through its one helper, whose owner joins it, and only Qt's public
// interface is used, so that a Qt update cannot break the build.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Lines of the program's sources (and, when asked, its build files) that match
// pattern, outside comments, less those the exemption allows.
QStringList findInProgram(const QRegularExpression& pattern, const QStringList& names,
                          const std::function<bool(const QString&)>& exempt, int& files) {
    QStringList found;
    for (const QString& root : {QStringLiteral(TARNWELL_SOURCE_DIR "/src"),
                                QStringLiteral(TARNWELL_SOURCE_DIR "/CMakeLists.txt")}) {
        QStringList paths;
        if (QFileInfo(root).isFile()) {
            if (names.contains(QFileInfo(root).fileName()))
                paths << root;
        } else {
            QDirIterator it(root, names, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths << it.next();
        }
        for (const QString& path : paths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {QStringLiteral("%1: cannot be read").arg(path)};
            ++files;
            int line = 0;
            while (!file.atEnd()) {
                const QString text = QString::fromUtf8(file.readLine());
                ++line;
                const QString trimmed = text.trimmed();
                const bool cmakeComment =
                    path.endsWith(QStringLiteral(".txt")) && trimmed.startsWith(u'#');
                if (trimmed.startsWith(QStringLiteral("//")) || cmakeComment)
                    continue;
                if (pattern.match(text).hasMatch() && !exempt(path + QStringLiteral(": ") + text))
                    found << QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(trimmed);
            }
        }
    }
    return found;
}

} // namespace

class TestWaiting : public QObject {
    Q_OBJECT

private slots:
    void keptOutOfTheProgram_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("allowed");
        // A dialog's exec(), a static message box, a local loop or a pumped queue. The
        // two mains start the one loop; a QSqlQuery's exec() runs a statement.
        QTest::newRow("nested event loops")
            << QStringLiteral(R"((\.|->)exec\(\)|QMessageBox::(warning|critical|information|)"
                              R"(question|about)\(|QEventLoop|processEvents\(|QDialog::exec)")
            << QStringList{"*.cpp", "*.h"} << QStringList{"app.exec()", "q.exec()", "q->exec()"};
        // A thread started for a job and left to end on its own, or joined by hand.
        QTest::newRow("threads of their own")
            << QStringLiteral(R"(QThread::create|std::j?thread\b|new QThread\b)")
            << QStringList{"*.cpp", "*.h"} << QStringList{};
        // Private headers and the build's private Qt modules.
        QTest::newRow("Qt's private interface")
            << QStringLiteral(R"(/private/|_p\.h\b|Qt6?::\w+Private\b|QTextDocumentPrivate|)"
                              R"(QEventDispatcherUNIX|QEventDispatcherGlib)")
            << QStringList{"*.cpp", "*.h", "CMakeLists.txt"} << QStringList{};
    }
    void keptOutOfTheProgram() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, names);
        QFETCH(QStringList, allowed);
        int files = 0;
        const QStringList found = findInProgram(
            QRegularExpression(pattern), names,
            [&allowed](const QString& text) {
                return std::any_of(allowed.begin(), allowed.end(),
                                   [&text](const QString& a) { return text.contains(a); });
            },
            files);
        QVERIFY(files > 100);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestWaiting)
#include "tst_waiting.moc"
