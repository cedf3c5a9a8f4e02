#include "PostCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const PostOptions options = parsePostOptions(app.arguments().mid(1));
    if (!options.error.isEmpty()) {
        err << "tarnwell-post: " << options.error << " (see --help)" << Qt::endl;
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
