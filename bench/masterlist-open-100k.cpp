// Opening the newsgroup window over a 100,000-item "newslist.dat", until it is
// painted, against reading the same file with cat.
#include "MasterListBench.h"

#include "newsgroups/SortedTextModel.h"
#include "newsgroups/ui/NewsgroupWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

// Writes the list to a temporary folder, then times building the window, showing it, waiting for
// its list and painting it. The item count is checked before the time is reported.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramState state;
    state.DataDirectory = dir.path() + u'/';
    const QString path = state.dataFile(MasterListFileName);
    if (!writeMasterList(path, masterbench::hundredThousandItems()).ok)
        return 1;

    Project project;
    qsizetype shown = 0;
    const double ours = bestOf(3, [&] {
        NewsgroupWindow window(project, state);
        window.show();
        QEventLoop untilRead;
        QObject::connect(&window, &NewsgroupWindow::masterListReady, &untilRead, &QEventLoop::quit);
        // If the list were ready before the connection was made, its signal would be gone and
        // exec() could wait forever.
        if (!window.isMasterListReady())
            untilRead.exec();
        // repaint() paints at once, so the painting falls within the timed span.
        window.repaint();
        shown = window.masterModel().size();
    });
    if (shown != 100000) {
        std::fprintf(stderr, "masterlist-open-100k: %lld items shown\n", (long long)shown);
        return 1;
    }
    masterbench::report("masterlist-open-100k", ours, masterbench::catSeconds(path));
    return 0;
}
