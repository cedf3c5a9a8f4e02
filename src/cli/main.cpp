#include "PostCommand.h"

#include "common/Translations.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The help and the messages to the user follow the system's locale; the status
    // lines, which the log keeps and scripts read, stay as they are.
    Translations translations;
    translations.install(QLocale::system());
    QTextStream out(stdout);
    QTextStream err(stderr);
    const PostOptions options = parsePostOptions(app.arguments().mid(1));
    if (!options.error.isEmpty()) {
        err << "tarnwell-post: " << PostCommand::tr("%1 (see --help)").arg(options.error)
            << Qt::endl;
        return int(PostExit::Usage);
    }
    if (options.help) {
        out << postUsage();
        return 0;
    }
    if (options.version) {
        out << postVersion();
        return 0;
    }
    PostCommand command(out, err);
    if (const std::optional<PostExit> ended = command.start(options))
        return int(*ended);
    return app.exec();
}
