// Post File of 50 MB of random bytes with tarnwell-post (--file, parts of 700 KiB),
// from the start of the process to its exit, against Python's nntplib posting the
// same articles (bench/post-file-50mb.py), made beforehand and read from files,
// also from the start of its process to its exit. Both use STARTTLS and log on, to
// the local news server that scripts/news-server runs (scripts/bench starts it).
// A second line gives our peak memory above the idle program's.
#include "PostProgramRun.h"
#include "extras/FileParts.h"
#include "nntp/ArticleComposer.h"
#include "nntp/NntpArticle.h"
#include "posting/PostingRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 FileBytes = 50 * 1000 * 1000;
constexpr int Rounds = 3;
constexpr double Target = 1.0;
constexpr double MemoryAllowedMb = 64;
constexpr int TimeoutMs = 600000;

bool writeRandomFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(50);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 left = FileBytes; left > 0; left -= chunk.size()) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        const qint64 n = std::min<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n)
            return false;
    }
    return true;
}

// The articles our run sends for the file, but without Message-IDs (the server makes
// its own, so that they never clash with ours), one file each.
bool writePeerArticles(const QString& path, const QString& folder) {
    const Result<FilePlan> plan = planFileParts(path, qint64(DefaultPartKiB) * 1024);
    if (!plan || !QDir().mkpath(folder))
        return false;
    const Project project = bench::benchProject(0);
    PostingRequest request;
    request.mode = PostingMode::File;
    request.message = Message{bench::BatchGroup, QStringLiteral("Bench file"), {}};
    request.file = plan.value;
    const ArticleDrawing drawing{project, FileDay, QByteArray(32, 'k'), QDate::currentDate(), 0,
                                 {},      {}};
    for (const PlannedPost& post : plannedPosts(project, request)) {
        Result<ArticleFields> article = sendableArticle(
            drawUpFilePart(drawing, plan.value, post, QDateTime::currentDateTime()));
        if (!article)
            return false;
        article.value.MessageId.clear();
        QFile out(folder + QStringLiteral("/%1").arg(post.messageNumber, 5, 10, QLatin1Char('0')));
        const QByteArray text = NntpArticle::wireText(
            NntpArticle::composeArticle(article.value, NewsClient::userAgent()));
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return false;
    }
    return true;
}

double ours(const QString& dataDir, const QString& path) {
    return bench::timedRun(
        "post-file-50mb", bench::PostProgram,
        bench::postArguments(dataDir, {QStringLiteral("--file"), path, QStringLiteral("--subject"),
                                       QStringLiteral("Bench file"), QStringLiteral("--newsgroups"),
                                       bench::BatchGroup}),
        TimeoutMs);
}

double peer(const QString& folder) {
    return bench::timedPeer("post-file-50mb", QStringLiteral("post-file-50mb.py"), {folder},
                            TimeoutMs);
}

// The largest resident size any finished child has had, in MB.
double childrenPeakMb() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench-50mb.bin"));
    const QString articles = dir.filePath(QStringLiteral("articles"));
    if (!dir.isValid() || !writeRandomFile(path) || !writePeerArticles(path, articles)) {
        std::fprintf(stderr, "bench post-file-50mb: cannot write the file or its articles\n");
        return 1;
    }
    if (bench::timedRun("post-file-50mb", bench::PostProgram, {QStringLiteral("--version")},
                        TimeoutMs) < 0)
        return 1;
    const double idle = childrenPeakMb();
    std::vector<double> ourTimes, peerTimes;
    double memory = 0;
    for (int round = 0; round < Rounds; ++round) {
        // A data folder, and so a user secret, of each round's own: the same file
        // again from the same user the same day would be the same articles, which the
        // server refuses.
        QTemporaryDir data;
        const QString dataDir = data.path() + QLatin1Char('/');
        if (!data.isValid() || !bench::writeBenchProject(dataDir, 0)) {
            std::fprintf(stderr, "bench post-file-50mb: cannot write the project\n");
            return 1;
        }
        ourTimes.push_back(ours(dataDir, path));
        if (round == 0)
            memory = childrenPeakMb() - idle; // before the peer runs
        peerTimes.push_back(peer(articles));
        if (peerTimes.back() < 0 || ourTimes.back() < 0)
            return 1;
    }
    const double o = *std::min_element(ourTimes.begin(), ourTimes.end());
    const double p = *std::min_element(peerTimes.begin(), peerTimes.end());
    std::printf("bench post-file-50mb: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n",
                o / p, Target, o, p);
    std::printf("bench post-file-50mb-memory: ratio %.2f (target 1.0) -- ours %.1f MB above "
                "idle, allowed %.0f MB\n",
                memory / MemoryAllowedMb, memory, MemoryAllowedMb);
    return 0;
}
