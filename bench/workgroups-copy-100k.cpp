// Copying a whole 100,000-item master list to the work groups ("Copy to work
// groups" with every item selected), against reading its file with cat. The work
// groups take the first 32,767 names, their limit, and the window says so.
#include "MasterListBench.h"

#include "newsgroups/SortedTextModel.h"
#include "newsgroups/WorkGroupCopy.h"
#include "newsgroups/ui/NewsgroupWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramState state;
    state.DataDirectory = dir.path() + u'/';
    const QString path = state.dataFile(MasterListFileName);
    if (!writeMasterList(path, masterbench::hundredThousandItems()).ok)
        return 1;

    Project project;
    project.WorkGroups = {"some.old.group"};
    NewsgroupWindow window(project, state);
    window.show();
    QEventLoop untilRead;
    QObject::connect(&window, &NewsgroupWindow::masterListReady, &untilRead, &QEventLoop::quit);
    if (!window.isMasterListReady())
        untilRead.exec();
    auto* list1 = window.findChild<QListView*>(QStringLiteral("List1"));
    auto* copy = window.findChild<QPushButton*>(QStringLiteral("Command4"));
    const double ours = bestOf(3, [&] {
        list1->selectAll();
        // The message that the work groups are full, answered as soon as it shows.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        copy->click();
        window.repaint();
    });
    if (window.workModel().size() != WorkGroupLimit) {
        std::fprintf(stderr, "workgroups-copy-100k: %lld work groups\n",
                     (long long)window.workModel().size());
        return 1;
    }
    masterbench::report("workgroups-copy-100k", ours, masterbench::catSeconds(path));
    return 0;
}
