// Every window on a small screen and on a screen at scale 2, for keyboard users,
// in English and in German (the longest translation): each fits the screen's
// available area with nothing clipped, squeezed or overlapping, every control
// carries a mnemonic of its own, and Escape does what the window's leaving button
// does. In German no text that the user reads is left in English.

#include "app/ui/MainWindow.h"
#include "app/ui/SplashWindow.h"
#include "common/Translations.h"
#include "common/ui/WindowFrame.h"
#include "editor/ui/NewsgroupPicker.h"
#include "editor/ui/SubjectPicker.h"
#include "extras/ui/HelpAbout.h"
#include "extras/ui/PrintDialog.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/ui/NewsgroupWindow.h"
#include "newsgroups/ui/SearchResultsWindow.h"
#include "newsgroups/ui/SearchWindow.h"
#include "posting/ui/HistoryWindow.h"
#include "posting/ui/PostFileWindow.h"
#include "posting/ui/PostingWindow.h"
#include "posting/ui/ScheduleWindow.h"
#include "project/ui/LoadProjectDialog.h"
#include "project/ui/ProjectNameDialog.h"
#include "settings/ui/ConfigWindow.h"
#include "settings/ui/FurtherServersWindow.h"
#include "settings/ui/LogWindow.h"
#include "settings/ui/NotepadWindow.h"
#include "settings/ui/UserListWindow.h"
#include "support/DialogHelper.h"
#include "support/KeyboardChecks.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The two screens of the offscreen platform (see main below).
const QString SmallScreen = QStringLiteral("small");   // 1024x600
// The name has to equal a "name" in the JSON that main writes, since screenNamed finds a screen by
// QScreen::name(). The same goes for SmallScreen.
const QString ScaledScreen = QStringLiteral("scaled"); // 1280x1024 at scale 2: 640x512
const QString English = QStringLiteral("en");
const QString German = QStringLiteral("de");

// The program's and Qt's texts in a language while it lives; English needs none.
struct Language {
    // Has to outlive the windows built under it, so the tests declare their Language ahead of the
    // World and the window, and it is destroyed last.
    Translations translations;
    explicit Language(const QString& name) {
        if (name == German) {
            translations.install(QLocale(QLocale::German, QLocale::Germany));
            QVERIFY(translations.hasProgramTexts());
        }
    }
};

// Texts a German window shows as the English one does: names, and words that German
// takes over as they are.
const QStringList SameInGerman{
    QStringLiteral("Tarnwell"), QStringLiteral("Tarnwell[*]"), QStringLiteral("Newsgroups"),
    QStringLiteral("Status"),   QStringLiteral("Status:"),     QStringLiteral("&Status:"),
    QStringLiteral("Por&t"),    QStringLiteral("&Web"),        QStringLiteral("Message-ID"),
    QStringLiteral("default"), // the project's name, which the history offers to filter by
};

// Gives null for an unknown name. initTestCase checks both names first, and QtTest runs no test
// function after it fails, so the other callers use the result unchecked.
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Everything the windows are built over.
struct World {
    // Declared first and so destroyed last: the folder is removed only after the project, the
    // state and the models are gone. Windows are given references and pointers to these members,
    // so a World has to outlive the window made from it.
    QTemporaryDir dir;
    Project project;
    ProgramState state;
    QLineEdit newsgroupsBox;
    QLineEdit subjectBox;
    SortedTextModel master;
    SortedTextModel workGroups;

    World() {
        state.DataDirectory = dir.path() + u'/';
        QDir(dir.path()).mkpath(QStringLiteral("projects"));
        // Comes before the assignments below, so that whatever it puts into the project cannot
        // overwrite them.
        EmptyProject(project);
        project.Config.Host = QStringLiteral("127.0.0.1:1"); // refuses at once
        project.WorkGroups = {QStringLiteral("alt.test"), QStringLiteral("comp.lang.c")};
        project.Senders = {QStringLiteral("someone@example.com")};
        project.Config.SenderAddress = QStringLiteral("someone@example.com");
        // These entries carry a number in angle brackets after the name, while workGroups holds
        // the same two names bare.
        master.setItems({QStringLiteral("alt.test <100>"), QStringLiteral("comp.lang.c <2000>")});
        workGroups.setItems(project.WorkGroups);
    }
};

// One window under test. make builds it, not yet shown, over the World it is given, and the caller
// keeps that World alive as long as the window. leavingButton is the object name by which the
// Escape test finds the button to click.
struct WindowCase {
    std::function<std::unique_ptr<QWidget>(World&)> make;
    QString leavingButton; // empty: a window without one (the main window, the splash)
};

using Maker = std::function<std::unique_ptr<QWidget>(World&)>;

// The list is built on the first call and never changes, so the tests may keep a pointer to a case
// in it. No widget is created until a case's make is called. The names serve as test row names and
// as lookup keys, so each must be unique: with a duplicate, the lookup loops would take the last
// one.
const QList<std::pair<QString, WindowCase>>& windowCases() {
    static const QList<std::pair<QString, WindowCase>> cases{
        {"Form1 main window",
         {[](World& w) { return std::make_unique<MainWindow>(w.project, w.state); }, {}}},
        {"Form2 newsgroup picker",
         {[](World& w) { return std::make_unique<NewsgroupPicker>(w.project, &w.newsgroupsBox); },
          "Command2"}},
        {"Form3 subject picker",
         {[](World& w) {
              return std::make_unique<SubjectPicker>(w.project.RecentSubjects, &w.subjectBox);
          },
          "Command2"}},
        {"Form4 addresses",
         {[](World& w) { return std::make_unique<AddressesWindow>(w.project); }, "Command2"}},
        {"Form5 organizations",
         {[](World& w) { return std::make_unique<OrganizationsWindow>(w.project); }, "Command2"}},
        {"Form6 configuration",
         {[](World& w) { return std::make_unique<ConfigWindow>(w.project); }, "cancelButton"}},
        {"Form7 log",
         {[](World& w) { return std::make_unique<LogWindow>(w.state.DataDirectory); }, "Command2"}},
        {"Form8 newsgroups",
         {[](World& w) { return std::make_unique<NewsgroupWindow>(w.project, w.state); },
          "Command2"}},
        {"Form9 search",
         {[](World& w) { return std::make_unique<SearchWindow>(w.master, w.workGroups); },
          "Command3"}},
        {"Form10 posting status",
         {[](World& w) {
              // The last argument passes true on at once, so the run waits for nobody. With the
              // World's host refusing the connection, the run ends by itself, which showOn waits
              // for.
              return std::make_unique<PostingWindow>(
                  w.project, w.state,
                  PostingRequest{PostingMode::Single, 0, {"alt.test", "s", "b"}},
                  [](std::function<void(bool)> then) { then(true); });
          },
          "Command2"}},
        {"Form11 notepad",
         {[](World& w) { return std::make_unique<NotepadWindow>(w.state.DataDirectory); },
          "Command1"}},
        {"Form12 project name",
         {[](World&) {
              // The caption the project's life asks with, in the language in force.
              return std::make_unique<ProjectNameDialog>(
                  QCoreApplication::translate("ProjectLife", "Save project"));
          },
          "Command2"}},
        {"Form13 load project",
         {[](World& w) { return std::make_unique<LoadProjectDialog>(w.state.ProjectsFolder()); },
          "Command2"}},
        {"Form14 print",
         {[](World& w) { return std::make_unique<PrintDialog>(w.project, w.state.DayNames, 0); },
          "Command2"}},
        {"Form15 search results",
         {[](World& w) {
              // The whole master list stands in for a search result, so the window has two entries
              // to lay out and not an empty list.
              return std::make_unique<SearchResultsWindow>(w.master.items(), w.workGroups);
          },
          "Command1"}},
        {"schedule",
         {[](World& w) {
              // The unit folder lies in the World's temporary directory and disappears with it.
              // The batch entry goes into the project before the window is constructed, so that
              // the window finds one on the day at index 1.
              ScheduleSystem system;
              system.unitFolder = w.dir.filePath(QStringLiteral("units"));
              system.postProgram = QStringLiteral("/usr/bin/tarnwell-post");
              w.project.Days[1].Batch = {QStringLiteral("1<s>alt.test")};
              return std::make_unique<ScheduleWindow>(w.project, w.state, system);
          },
          "closeButton"}},
        {"post history",
         {[](World& w) { return std::make_unique<HistoryWindow>(w.state, w.project); },
          "exitButton"}},
        {"post file",
         {[](World&) {
              return std::make_unique<PostFileWindow>(QStringLiteral("/tmp/schedule.pdf"),
                                                      QStringLiteral("alt.test"), 700);
          },
          "cancelButton"}},
        {"further servers",
         {[](World&) {
              return std::make_unique<FurtherServersWindow>(
                  QList<NewsServer>{{"nntps://second.example:563", "user", "secret"}});
          },
          "cancelButton"}},
        {"splash", {[](World&) { return std::make_unique<SplashWindow>(); }, {}}},
    };
    return cases;
}

// Shows the window on the screen; a posting window is let run to its end first.
bool showOn(QWidget& window, QScreen* screen) {
    // On a desktop that spans several screens, setScreen() alone does not move a window; the move
    // to the top left of the available area does. Both come before show(), so the window first
    // appears on the screen under test.
    window.setScreen(screen);
    window.move(screen->availableGeometry().topLeft());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // The cast gives null for the other windows, which are ready once exposed. Texts read in the
    // middle of a run would depend on how far it had got, and the English and German showings
    // could then differ for that reason alone. False means that the run did not end within 30
    // seconds.
    if (auto* posting = qobject_cast<PostingWindow*>(&window))
        return QTest::qWaitFor([posting] { return posting->run().hasEnded(); }, 30000);
    return true;
}

// What can be seen of a window after it was left, compared between the two ways of leaving. A
// result of -1 marks a window that is not a QDialog; it cannot be mistaken for QDialog::Rejected
// (0) or QDialog::Accepted (1).
struct Leaving {
    bool visible = true;
    int result = -1;
    bool operator==(const Leaving&) const = default;
};

// Reads the window object itself, so the window may be closed but must not be deleted yet.
Leaving leavingState(QWidget& window) {
    const auto* dialog = qobject_cast<QDialog*>(&window);
    return {window.isVisible(), dialog ? dialog->result() : -1};
}

} // namespace

// The tests over windowCases are data-driven: a row carries only names, and the test looks its
// case up by them. Each window gets a World of its own, so nothing that one row does to a project
// reaches the next.
class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Sends the standard locations, such as settings and data folders, to test folders, so
        // that the windows neither read nor change the files of the user who runs the test.
        QStandardPaths::setTestModeEnabled(true);
        // The tests close their last open window again and again, and Qt would otherwise ask the
        // application to quit each time.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(screenNamed(SmallScreen));
        QVERIFY(screenNamed(ScaledScreen));
        // Checks that the platform took main's configuration. On a larger default screen the fit
        // tests could pass without having tested anything.
        QCOMPARE(screenNamed(SmallScreen)->availableGeometry().size(), QSize(1024, 600));
        QCOMPARE(screenNamed(ScaledScreen)->availableGeometry().size(), QSize(640, 512));
        QCOMPARE(screenNamed(ScaledScreen)->devicePixelRatio(), 2.0);
    }

    void frameHelperFitsAndCentres_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<bool>("fits");
        // The sizes are chosen so that the answer is the same on both screens: 300x200 fits each,
        // 1500 is wider than 1024 and 640, and 900 is higher than 600 and 512.
        for (const QString& screen : {SmallScreen, ScaledScreen}) {
            QTest::addRow("%s small", qPrintable(screen)) << screen << QSize(300, 200) << true;
            QTest::addRow("%s too wide", qPrintable(screen)) << screen << QSize(1500, 200) << false;
            QTest::addRow("%s too high", qPrintable(screen)) << screen << QSize(300, 900) << false;
        }
    }
    void frameHelperFitsAndCentres() {
        QFETCH(QString, screen);
        QFETCH(QSize, preferred);
        QFETCH(bool, fits);
        QScreen* target = screenNamed(screen);
        const QRect area = target->availableGeometry();
        QWidget window;
        // A minimum well below either screen, so that it never stands in the way of shrinking the
        // window.
        window.setMinimumSize(100, 100);
        fitOnFirstShow(window, preferred);
        QVERIFY(showOn(window, target));
        const QRect frame = window.frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(screen));
        // A size that fits must be kept exactly. Any other is cut, each side on its own, to the
        // area less what the frame adds. With a frame of no width, 1500x200 becomes 1024x200 on
        // the small screen and 640x200 on the scaled one.
        if (fits)
            QCOMPARE(window.size(), preferred);
        else
            QCOMPARE(window.size(),
                     preferred.boundedTo(area.size() - (frame.size() - window.size())));
        // Centred: the same room on either side, give or take a pixel of rounding.
        QVERIFY(qAbs((frame.left() - area.left()) - (area.right() - frame.right())) <= 1);
        // In a QRect, bottom() is the last row inside, one less than top plus height. Both
        // rectangles count that way, so the difference comes out right: without a frame, a window
        // 200 high in an area of 600 lies at rows 200 to 399, which leaves 200 above and 599 - 399
        // = 200 below.
        QVERIFY(qAbs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) <= 1);
        QVERIFY(window.maximumSize() != window.minimumSize()); // the user can resize it
    }

    void everyWindowFits_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("window");
        for (const QString& language : {English, German}) {
            for (const QString& screen : {SmallScreen, ScaledScreen}) {
                // Only the name goes into the row; everyWindowFits finds the case again by it.
                for (const auto& [name, windowCase] : windowCases())
                    QTest::addRow("%s %s %s", qPrintable(language), qPrintable(screen),
                                  qPrintable(name))
                        << language << screen << name;
            }
        }
    }
    void everyWindowFits() {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QFETCH(QString, window);
        // Installed before make() runs, because a text is translated at the moment tr() or
        // translate() is called, as for the caption of Form12. The order of these locals matters
        // at the end too: the window goes first, then its World, then the translations.
        Language inLanguage(language);
        World world;
        const WindowCase* windowCase = nullptr;
        // Runs through the whole list and keeps the case whose name matches. The pointer stays
        // good after the loop, as it points into the static list and not at a copy. It remains
        // null if no name matches, which the next check catches.
        for (const auto& [name, c] : windowCases())
            windowCase = name == window ? &c : windowCase;
        QVERIFY(windowCase);
        std::unique_ptr<QWidget> shown = windowCase->make(world);
        QVERIFY(showOn(*shown, screenNamed(screen)));
        // Measured only after showOn, when the window has its real size on that screen. Each entry
        // describes one problem, and the failure message prints them all, so one run shows
        // everything wrong with a window.
        const QStringList fit = KeyboardChecks::fitProblems(shown.get());
        QVERIFY2(fit.isEmpty(), qPrintable(fit.join(u'\n')));
        const QStringList keys = KeyboardChecks::mnemonicProblems(shown.get());
        QVERIFY2(keys.isEmpty(), qPrintable(keys.join(u'\n')));
        // The main window and the splash have no leaving button and are exempt from having to be
        // resizable.
        if (!windowCase->leavingButton.isEmpty())
            QVERIFY(shown->maximumSize() != shown->minimumSize());
    }

    void helpWindowFits_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << English;
        QTest::newRow("de") << German;
    }
    void helpWindowFits() {
        QFETCH(QString, language);
        Language inLanguage(language);
        for (const QString& screen : {SmallScreen, ScaledScreen}) {
            QWidget parent;
            // showHelpContents takes no screen, only a parent, so the parent is put on the screen
            // under test.
            QVERIFY(showOn(parent, screenNamed(screen)));
            // Starts out as a failure: if no help window ever opens, the handler below does not
            // run and this text remains for the final check.
            QStringList problems{QStringLiteral("no help window")};
            DialogHelper::answerNextModal(QStringLiteral("helpWindow"), [&](QWidget* help) {
                problems =
                    KeyboardChecks::fitProblems(help) + KeyboardChecks::mnemonicProblems(help);
                QTest::keyClick(help, Qt::Key_Escape);
                // The window is closed even when Escape failed to do so, so that it cannot stay
                // open and hold up the rest of the test.
                if (help->isVisible()) {
                    problems << QStringLiteral("Escape did not close the help window");
                    help->close();
                }
            });
            showHelpContents(&parent);
            QVERIFY(DialogHelper::modalsClosed());
            QVERIFY2(problems.isEmpty(), qPrintable(screen + u'\n' + problems.join(u'\n')));
        }
    }

    // Every text of a window that is the same in German as in English is a text that
    // did not go through tr() (or lacks its translation), unless it is a name.
    void germanWindowsShowNoEnglish_data() {
        QTest::addColumn<QString>("window");
        for (const auto& [name, windowCase] : windowCases())
            QTest::newRow(qPrintable(name)) << name;
    }
    void germanWindowsShowNoEnglish() {
        QFETCH(QString, window);
        const WindowCase* windowCase = nullptr;
        for (const auto& [name, c] : windowCases())
            windowCase = name == window ? &c : windowCase;
        QVERIFY(windowCase);
        // Builds and shows a fresh window in one language and reads its texts; the translations
        // are gone again when it returns. A window that fails to show gives an empty list, which
        // the check for an empty list catches for English and the comparison of sizes for German.
        const auto textsIn = [&](const QString& language) {
            Language inLanguage(language);
            World world;
            std::unique_ptr<QWidget> made = windowCase->make(world);
            if (!showOn(*made, screenNamed(SmallScreen)))
                return QList<KeyboardChecks::ShownText>();
            return KeyboardChecks::shownTexts(made.get());
        };
        const QList<KeyboardChecks::ShownText> english = textsIn(English);
        const QList<KeyboardChecks::ShownText> german = textsIn(German);
        QVERIFY(!english.isEmpty());
        // The loop below pairs the texts by index, so this check also keeps german.at(i) within
        // range.
        QCOMPARE(german.size(), english.size()); // the same widgets, shown alike
        QStringList untranslated;
        for (qsizetype i = 0; i < english.size(); ++i) {
            const QString& text = english.at(i).text;
            const bool words = text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}")));
            // SameInGerman is compared with the exact text, including the & of a mnemonic and a
            // colon, which is why Status, Status: and &Status: are separate entries there.
            if (words && german.at(i).text == text && !SameInGerman.contains(text))
                untranslated << english.at(i).where + QStringLiteral(": ") + text;
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }

    // Escape leaves a window exactly as its leaving button does, or not at all.
    void escapeDoesWhatTheLeavingButtonDoes_data() {
        QTest::addColumn<QString>("window");
        for (const auto& [name, windowCase] : windowCases()) {
            if (!windowCase.leavingButton.isEmpty())
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void escapeDoesWhatTheLeavingButtonDoes() {
        QFETCH(QString, window);
        const WindowCase* windowCase = nullptr;
        for (const auto& [name, c] : windowCases())
            windowCase = name == window ? &c : windowCase;
        QVERIFY(windowCase);

        // Two Worlds set up alike, one for each way of leaving, so that what the first window does
        // to its project cannot hide a difference in the second.
        World clicked;
        std::unique_ptr<QWidget> first = windowCase->make(clicked);
        QVERIFY(showOn(*first, screenNamed(SmallScreen)));
        auto* button = DialogHelper::find<QPushButton>(first.get(), windowCase->leavingButton);
        QTRY_VERIFY(button->isEnabled()); // some windows read their files on a worker first
        button->click();
        // Some windows finish writing on a worker before they close.
        QTRY_VERIFY(!first->isVisible());
        // Taken only after the window has gone; sooner, a window that closes late would be
        // recorded as still visible.
        const Leaving byButton = leavingState(*first);

        World escaped;
        std::unique_ptr<QWidget> second = windowCase->make(escaped);
        QVERIFY(showOn(*second, screenNamed(SmallScreen)));
        // Escape must meet the window in the same state as the click did, so this one is waited
        // for as well.
        QTRY_VERIFY(
            DialogHelper::find<QPushButton>(second.get(), windowCase->leavingButton)->isEnabled());
        QApplication::setActiveWindow(second.get());
        // The key goes to the widget that has the focus, as a user's would, so that a box which
        // swallows Escape is noticed. Without a focus widget the window gets it directly.
        QWidget* focus = second->focusWidget() ? second->focusWidget() : second.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(!second->isVisible());
        QCOMPARE(leavingState(*second), byButton);
        QVERIFY(!byButton.visible);
        // Nothing is typed into either window, so a difference here comes from the leaving itself,
        // for example a button that writes to the project where Escape does not.
        QCOMPARE(escaped.project.Senders, clicked.project.Senders);
        QCOMPARE(escaped.project.WorkGroups, clicked.project.WorkGroups);
        QCOMPARE(escaped.project.Config, clicked.project.Config);
    }
};

// Written out in place of QTEST_MAIN because the platform reads its screens while QApplication is
// constructed: the file and the environment variable have to be ready before that.
int main(int argc, char** argv) {
    // Two screens side by side: 1024x600, and 1280x1024 at 192 dpi, which Qt
    // shows at scale 2 (640x512 device-independent pixels), as QT_SCALE_FACTOR=2
    // or a doubled Xft.dpi does on a real desktop.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    // The second screen starts at x 1024, where the first ends, so they do not overlap. Its scale
    // comes from logicalDpi over logicalBaseDpi, 192 / 96 = 2, while dpr stays 1. If the file
    // cannot be written, the program returns 1 without running a test.
    if (!file.open(QIODevice::WriteOnly) || file.write(R"({"screens": [
            {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 600,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "scaled", "x": 1024, "y": 0, "width": 1280, "height": 1024,
             "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    // Flushes the text to disk before QApplication has the platform read it.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens.moc"
