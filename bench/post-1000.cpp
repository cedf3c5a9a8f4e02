// 1,000 small articles over one connection through the news client on its own thread,
// each with its Cancel-Lock as a posting run adds it, against Python's nntplib doing the
// same without one, both over implicit TLS with a log-on, to the local INN that
// scripts/news-server runs (scripts/bench starts it).
#include "PostThousand.h"
#include "nntp/CancelLock.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

namespace {

constexpr int Posts = bench::Posts;
constexpr int Runs = 5;
constexpr double Target = 0.9;

double ours(const QString& tag) {
    const CancelLock lock(QByteArray(32, 'k'));
    return bench::postThousand(tag, [&lock](ArticleFields& a) {
        addCancelHeaders(a, lock);
        return true;
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    return bench::printBestOfInterleaved(
        "post-1000", Target, Runs,
        [&run](int i) { return bench::peerThousand(QStringLiteral("peer.%1.%2").arg(run).arg(i)); },
        [&run](int i) { return ours(QStringLiteral("ours.%1.%2").arg(run).arg(i)); });
}
