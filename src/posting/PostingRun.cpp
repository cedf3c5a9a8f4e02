#include "PostingRun.h"

#include "editor/DayRules.h"
#include "posting/ArticleIdentity.h"

#include "common/Cp1252.h"
#include "extras/Yenc.h"
#include "nntp/NntpArticle.h"
#include "nntp/NntpReplies.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

QList<PlannedPost> plannedPosts(const Project& project, const PostingRequest& request) {
    QList<PlannedPost> posts;
    switch (request.mode) {
    case PostingMode::Single:
        posts.append(PlannedPost{request.message, {}, request.messageNumber, {}});
        break;
    case PostingMode::DayBatch: {
        if (request.batchDay < 0 || request.batchDay >= DayCount)
            break;
        const DaySlot& day = project.Days.at(request.batchDay);
        for (const QString& entry : day.Batch) {
            if (const int index = batchEntryIndex(day, entry); index >= 0)
                posts.append(PlannedPost{day.Messages.at(index), {}, index + 1, {}});
            else
                posts.append(PlannedPost{
                    {},
                    QStringLiteral("The batch entry names no message of the day: ") + entry,
                    NoMessageNumber,
                    {}});
        }
        break;
    }
    case PostingMode::Cancel:
        break;
    case PostingMode::Bulk:
        if (request.crossPost && !project.WorkGroups.isEmpty()) {
            posts.append(PlannedPost{
                {project.WorkGroups.join(u','), request.message.Subject, request.message.Body},
                {},
                NoMessageNumber,
                project.WorkGroups.first()});
            break;
        }
        for (const QString& group : project.WorkGroups)
            posts.append(PlannedPost{
                {group, request.message.Subject, request.message.Body}, {}, NoMessageNumber, {}});
        break;
    case PostingMode::File:
        for (int part = 1; part <= request.file.partCount(); ++part)
            posts.append(PlannedPost{{request.message.Newsgroups,
                                      partSubject(request.message.Subject, request.file, part),
                                      partReference(request.file, part)},
                                     {},
                                     part,
                                     {}});
        break;
    }
    QHash<QPair<int, QString>, int> seen;
    for (PlannedPost& post : posts)
        post.occurrence = seen[{post.messageNumber, post.message.Newsgroups}]++;
    return posts;
}

QString entryKey(const PlannedPost& post) {
    return QStringLiteral("%1:%2").arg(post.messageNumber).arg(post.occurrence);
}

QList<PlannedPost> postsLeft(const QList<PlannedPost>& posts, QHash<int, int> accepted) {
    QList<PlannedPost> left;
    for (const PlannedPost& post : posts) {
        int& done = accepted[post.messageNumber];
        if (post.messageNumber != NoMessageNumber && done > 0)
            --done;
        else
            left.append(post);
    }
    return left;
}

QList<PlannedPost> resumePosts(const Project& project, int day, PostRecord& record) {
    const QList<PlannedPost> batch =
        plannedPosts(project, PostingRequest{PostingMode::DayBatch, day, {}});
    const auto run = record.latestRun(project.Name, day, int(PostingMode::DayBatch));
    if (!run)
        return batch;
    return postsLeft(batch, record.acceptedSince(project.Name, day, run->started));
}

bool hasUnfinishedBatch(const Project& project, int day, PostRecord& record) {
    if (!record.unresolved(project.Name, day).isEmpty())
        return true;
    return record.latestRun(project.Name, day, int(PostingMode::DayBatch)) &&
           !resumePosts(project, day, record).isEmpty();
}

bool hasUnfinishedFile(const Project& project, const PostingRequest& request, PostRecord& record) {
    const auto run = record.latestRun(project.Name, FileDay, int(PostingMode::File));
    if (!run)
        return false;
    const QList<PostRow> accepted = record.acceptedInRun(run->id);
    if (!isRunOfFile(accepted, request))
        return false;
    QSet<int> parts;
    for (const PostRow& row : accepted)
        parts.insert(row.message);
    return parts.size() < request.file.partCount() ||
           !record.unresolved(project.Name, FileDay).isEmpty();
}

QList<PlannedPost> acceptedOnDate(const Project& project, const PostingRequest& request,
                                  PostRecord& record, const QDate& date) {
    const QList<PlannedPost> posts = plannedPosts(project, request);
    const QDateTime from = date.startOfDay();
    QHash<int, int> accepted =
        record.acceptedSince(project.Name, request.batchDay, from, date.addDays(1).startOfDay());
    QList<PlannedPost> already;
    for (const PlannedPost& post : posts) {
        int& left = accepted[post.messageNumber];
        if (post.messageNumber != NoMessageNumber && left > 0) {
            --left;
            already.append(post);
        }
    }
    return already;
}

bool hasUnfinishedBatch(const Project& project, int day, const QString& recordPath) {
    return readRecordAt(recordPath, false, [&](PostRecord& record) {
        return hasUnfinishedBatch(project, day, record);
    });
}

bool hasUnfinishedFile(const Project& project, const PostingRequest& request,
                       const QString& recordPath) {
    return readRecordAt(recordPath, false, [&](PostRecord& record) {
        return hasUnfinishedFile(project, request, record);
    });
}

QList<PlannedPost> acceptedOnDate(const Project& project, const PostingRequest& request,
                                  const QString& recordPath, const QDate& date) {
    return readRecordAt(recordPath, QList<PlannedPost>(), [&](PostRecord& record) {
        return acceptedOnDate(project, request, record, date);
    });
}

ArticleFields drawUpArticle(const ArticleDrawing& drawing, const PlannedPost& post,
                            const QString& supersededId, const QDateTime& now, RandomDraw* draw) {
    const Message& m = post.message;
    const bool repeated = drawing.repeat.contains(entryKey(post));
    const QByteArray digest =
        identityDigest(drawing.idKey, {drawing.project.Name, drawing.day, post.messageNumber,
                                       post.occurrence, m.Newsgroups, drawing.runDate, m.Subject,
                                       m.Body.toString(), repeated ? drawing.runId : 0});
    RandomDraw keyed(drawSeed(digest));
    ArticleFields article = composeArticleFields(drawing.project, m.Newsgroups, m.Subject,
                                                 m.Body.toString(), draw ? *draw : keyed, now,
                                                 reproducibleIdPart(drawing.runDate, digest));
    addSendHeaders(article, drawing.settings, supersededId, post, now);
    if (drawing.cancelLock)
        addCancelHeaders(article, *drawing.cancelLock);
    return article;
}

ArticleFields drawUpFilePart(const ArticleDrawing& drawing, const FilePlan& plan,
                             const PlannedPost& post, const QDateTime& now, RandomDraw* draw) {
    const Message& m = post.message;
    const QByteArray digest = identityDigest(
        drawing.idKey, {drawing.project.Name, FileDay, post.messageNumber, 0, m.Newsgroups,
                        drawing.runDate, m.Subject, partIdentity(plan, post.messageNumber), 0});
    RandomDraw keyed(drawSeed(digest));
    ArticleFields article = composeArticleFields(drawing.project, m.Newsgroups, m.Subject,
                                                 QString(), draw ? *draw : keyed, now,
                                                 reproducibleIdPart(drawing.runDate, digest));
    // Nothing may follow the block's =yend line: no trailer, whatever the project says.
    article.Body = m.Body.toString();
    addSendHeaders(article, drawing.settings, QString(), post, now);
    if (drawing.cancelLock)
        addCancelHeaders(article, *drawing.cancelLock);
    return article;
}

Result<ArticleFields> sendableArticle(ArticleFields article, ArticleSigner* signer) {
    const std::optional<PartReference> reference = readPartReference(article.Body);
    if (!reference)
        return Result<ArticleFields>::success(std::move(article));
    const Result<QByteArray> body = partBody(reference->plan, reference->number);
    if (!body)
        return Result<ArticleFields>::failure(body.error);
    // The block's bytes as the characters the client sends back as those bytes.
    article.Body = cp1252::decode(body.value);
    // Signed over the body it now has; the record keeps the reference, so a part sent
    // again is signed again, over the same headers and bytes.
    if (signer)
        if (const Result<void> signedNow = signer->sign(article, NewsClient::userAgent());
            !signedNow)
            return Result<ArticleFields>::failure(QStringLiteral("Signing failed: ") +
                                                  signedNow.error);
    return Result<ArticleFields>::success(std::move(article));
}

bool isRunOfFile(const QList<PostRow>& acceptedRows, const PostingRequest& request) {
    return std::all_of(acceptedRows.cbegin(), acceptedRows.cend(), [&](const PostRow& row) {
        return row.message >= 1 && row.message <= request.file.partCount() &&
               row.newsgroups == request.message.Newsgroups.toString() &&
               row.subject == partSubject(request.message.Subject, request.file, row.message) &&
               row.bodyKey == bodyKey(partIdentity(request.file, row.message));
    });
}

ArticleFields drawUpCancel(const PostRow& row, const CancelLock& lock, const QByteArray& idKey,
                           const QDateTime& now) {
    const QString target = NntpArticle::bracketMessageId(row.postedId());
    const QString subject = QStringLiteral("cmsg cancel ") + target;
    const QDate date = row.time.toLocalTime().date();
    const QByteArray digest = identityDigest(
        idKey, {row.project, row.day, NoMessageNumber, 0, row.newsgroups, date, subject, {}, 0});
    const QString id =
        messageIdFor(reproducibleIdPart(date, digest), articleDomainOf(row.article.From));
    return composeCancelArticle(
        {target, row.article.From,
         row.article.Newsgroups.isEmpty() ? row.newsgroups : row.article.Newsgroups},
        lock, id, articleDateText(now));
}

QString AlreadyPostedText(const QList<PlannedPost>& posts) {
    // A question the user reads in a message box, so in the user's language.
    QString text =
        QCoreApplication::translate("PostingRun", "Already accepted by the server today:") + u'\n';
    for (const PlannedPost& post : posts)
        text += QStringLiteral("    ") + post.message.Subject.toString() + u'<' +
                post.message.Newsgroups.toString() + QStringLiteral(">\n");
    return text + u'\n' +
           (posts.size() == 1
                ? QCoreApplication::translate(
                      "PostingRun", "Post it again? No posts only what was not posted today.")
                : QCoreApplication::translate(
                      "PostingRun", "Post them again? No posts only what was not posted today."));
}

void addSendHeaders(ArticleFields& article, const PostingSettings& settings,
                    const QString& supersededId, const PlannedPost& post, const QDateTime& now) {
    if (!supersededId.isEmpty())
        article.ExtraHeaders << QStringLiteral("Supersedes: ") + supersededId;
    if (settings.expiresDays > 0)
        article.ExtraHeaders << QStringLiteral("Expires: ") +
                                    articleDateText(now.addDays(settings.expiresDays));
    if (!post.followupTo.isEmpty())
        article.ExtraHeaders << QStringLiteral("Followup-To: ") + post.followupTo;
}

PostingRun::PostingRun(Project project, PostingRequest request, QString logPath, NewsClient& client,
                       QObject* parent)
    : QObject(parent)
    , m_project(std::move(project))
    , m_request(std::move(request))
    , m_log(std::move(logPath))
    , m_client(client) {
    if (m_request.mode == PostingMode::File)
        m_request.batchDay = FileDay;
    QObject::connect(&m_client, &NewsClient::StatusText, this, &PostingRun::onStatusText);
    QObject::connect(&m_client, &NewsClient::ErrorReply, this, &PostingRun::onErrorReply);
    QObject::connect(&m_client, &NewsClient::ActionComplete, this, &PostingRun::onActionComplete);
    QObject::connect(&m_client, &NewsClient::ArticleSent, this,
                     [this] { m_articleWentOut = true; });
    QObject::connect(&m_shownLines, &LineBundler::lines, this, &PostingRun::statusLines);
}

bool PostingRun::AddStatusLine(const QString& text) {
    lineWithNext(text);
    m_lastLogWrite = m_log.appendStamped(std::exchange(m_heldLogLines, {}));
    return m_lastLogWrite.ok;
}

void PostingRun::lineWithNext(const QString& text) {
    // A subject may hold a line break; a status line stays one line, each break
    // shown as a blank, as the log writes it.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The log writes the same line: one time for both.
    const QString stamped = m_stamp(line);
    m_shownLines.add(stamped);
    m_heldLogLines.append(stamped);
}

void PostingRun::stepLine(const QString& text) {
    if (!AddStatusLine(text))
        failStep();
}

void PostingRun::failStep() {
    // As any error of a step: this request fails, and the run goes on with its next
    // step (which a post's failure ends).
    m_flags.LastReplyText = LogFailureText(m_log.path(), m_lastLogWrite.error);
    m_flags.setState(OperationState::Failed);
}

void PostingRun::failRun(const QString& reason) {
    if (m_runError.isEmpty())
        m_runError = reason;
    m_tally.failed = true;
    m_flags.cancel();
}

QString PostingRun::errorText() const {
    return m_runError.isEmpty() ? m_flags.LastReplyText : m_runError;
}

void PostingRun::setWorking(bool working) {
    m_shownLines.flush(); // the lines so far come before the change
    m_working = working;
    emit workingChanged(working);
}

void PostingRun::RunPosting() {
    if (m_started)
        return;
    m_started = true;
    m_sequence = runSequence();
    m_sequence.start();
}

Task<> PostingRun::runSequence() {
    switch (m_request.mode) {
    case PostingMode::Single:
        stepLine(QStringLiteral("Posting single message."));
        break;
    case PostingMode::DayBatch:
        stepLine(QStringLiteral("Starting batch process."));
        break;
    case PostingMode::Bulk:
        stepLine(QStringLiteral("STARTING BULK WORK NEWSGROUPS POST!"));
        break;
    case PostingMode::File:
        stepLine(QStringLiteral("Posting the file %1 in %2 part(s).")
                     .arg(m_request.file.name())
                     .arg(m_request.file.partCount()));
        break;
    case PostingMode::Cancel:
        stepLine(QStringLiteral("Cancelling article ") + m_request.cancelRow.postedId() +
                 QStringLiteral("."));
        break;
    }
    setWorking(true);

    if (const Result<void> opened = openRecord(); !opened) {
        m_tally.recordRefused = true;
        m_tally.recordError = opened.error;
        m_tally.failed = true;
        stepLine(RecordRefusedText(opened.error));
    } else if (!openSigner()) {
        m_tally.failed = true;
    } else if (co_await connect()) {
        if (m_request.mode != PostingMode::Cancel)
            co_await settleUnknownPosts();
        if (!m_runError.isEmpty())
            stepLine(m_runError); // the look-ups could not use the record
        else if (!m_flags.isCancelled())
            co_await postPlanned();
    }
    co_await endRun();
}

Result<void> PostingRun::openRecord() {
    const QDate today = QDate::currentDate();
    const bool file = m_request.mode == PostingMode::File;
    RunRecord::Resumable resumable;
    if (file) {
        resumable = [this](PostRecord& record, const PostRecord::RunStart& run) {
            return isRunOfFile(record.acceptedInRun(run.id), m_request);
        };
    }
    const Result<void> opened =
        m_record->open(m_project.Name, m_request.batchDay, int(m_request.mode),
                       (m_request.mode == PostingMode::DayBatch || file) && m_request.resume, today,
                       m_request.repeat, resumable);
    if (!opened)
        return opened;
    m_runDate = m_record->isKept() ? m_record->run().runDate : today;
    if (m_record->resumed())
        m_request.repeat = m_record->run().repeated; // a resumed run posts what it posted
    if (m_idKey.isEmpty()) {
        // No secret: ids of this run's own, unique but not reproducible.
        m_idKey.resize(32);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_idKey.data()), 8);
    }
    return opened;
}

bool PostingRun::openSigner() {
    if (m_settings.signingKey.isEmpty())
        return true;
    Result<ArticleSigner> opened = ArticleSigner::open(m_settings.signingKey);
    if (!opened) {
        stepLine(QStringLiteral("Cannot sign with key %1: %2 Nothing was posted.")
                     .arg(m_settings.signingKey, opened.error));
        return false;
    }
    m_signer.emplace(std::move(opened.value));
    stepLine(QStringLiteral("Signing with key %1 (%2).")
                 .arg(m_signer->key().keyId, m_signer->key().userId));
    return true;
}

Task<bool> PostingRun::connect() {
    m_client.UserName = m_project.Config.UserName;
    m_client.Password = m_project.Config.Password;
    m_client.Host = m_project.Config.Host;

    stepLine(QStringLiteral("Logging on to newsgroup host."));
    if (m_flags.begin(OperationKind::Connect)) {
        m_client.setAction(NewsClient::Connect);
        co_await m_flags.settled();
    }
    if (m_flags.state() == OperationState::Failed) {
        m_tally.connectFailed = true;
        if (m_flags.isCancelled())
            m_client.setAction(NewsClient::Disconnect); // a connect still under way ends here
        stepLine(QStringLiteral("Connection failed! Check config settings. ") + errorText());
        co_return false;
    }
    m_connected = true;
    stepLine(QStringLiteral("Connected to newsgroup host!"));
    co_return true;
}

Task<> PostingRun::postPlanned() {
    if (m_request.mode == PostingMode::Cancel) {
        co_await postCancel();
        co_return;
    }
    QList<PlannedPost> posts = plannedPosts(m_project, m_request);
    posts.removeIf(
        [this](const PlannedPost& post) { return m_request.skip.contains(entryKey(post)); });
    if (m_record->resumed()) {
        const Result<QHash<int, int>> accepted =
            m_record->acceptedSinceRunBegan(m_project.Name, m_request.batchDay);
        if (!accepted) {
            failRun(RecordWriteFailedText(accepted.error));
            co_return;
        }
        posts = postsLeft(posts, accepted.value);
        if (posts.isEmpty()) {
            stepLine(QStringLiteral("Nothing to resume."));
            co_return;
        }
    }
    const Result<QList<Outgoing>> outgoing = prepare(posts);
    if (!outgoing) {
        failRun(outgoing.error);
        stepLine(QStringLiteral("Error during post! ") + errorText());
        co_return;
    }
    switch (m_request.mode) {
    case PostingMode::Single:
        co_await PostArticle(outgoing.value.first(), false);
        break;
    case PostingMode::DayBatch:
        co_await postEach(outgoing.value, QStringLiteral("Error during post! "),
                          QStringLiteral("Batch completed."));
        break;
    case PostingMode::Bulk:
        // No work groups: nothing is posted and no further line is shown.
        if (!outgoing.value.isEmpty())
            co_await postEach(outgoing.value, QStringLiteral("Error during bulk post! "),
                              QStringLiteral("BULK POST COMPLETED!!!"));
        break;
    case PostingMode::File:
        m_fileBytesDone = m_request.file.size;
        for (const Outgoing& out : outgoing.value)
            m_fileBytesDone -= partOf(m_request.file, out.post.messageNumber).size;
        emit fileProgress(m_fileBytesDone, m_request.file.size);
        co_await postEach(outgoing.value, QStringLiteral("Error during post! "),
                          QStringLiteral("File completed."));
        break;
    case PostingMode::Cancel:
        break;
    }
}

Result<QList<PostingRun::Outgoing>> PostingRun::prepare(const QList<PlannedPost>& posts) {
    QList<Outgoing> outgoing;
    QList<PostRow> rows;
    const QDateTime now = QDateTime::currentDateTime();
    for (const PlannedPost& post : posts) {
        Outgoing out{post, {}, 0};
        if (post.error.isEmpty()) {
            Result<ArticleFields> drawn = drawUp(post, now);
            if (!drawn)
                return Result<QList<Outgoing>>::failure(drawn.error);
            out.article = std::move(drawn.value);
            if (!out.article.MessageId.isEmpty() && m_record->isKept()) {
                PostRow row;
                row.project = m_project.Name;
                row.day = m_request.batchDay;
                row.message = post.messageNumber;
                row.newsgroups = post.message.Newsgroups;
                row.subject = post.message.Subject;
                row.messageId = out.article.MessageId;
                row.outcome = PostOutcome::Planned;
                row.bodyKey = m_request.mode == PostingMode::File
                                  ? bodyKey(partIdentity(m_request.file, post.messageNumber))
                                  : bodyKey(post.message.Body);
                row.article = out.article;
                rows.append(row);
            }
        }
        outgoing.append(out);
    }
    const Result<QList<qint64>> ids = m_record->plan(rows);
    if (!ids)
        return Result<QList<Outgoing>>::failure(RecordWriteFailedText(ids.error));
    auto id = ids.value.cbegin();
    for (Outgoing& out : outgoing)
        if (out.post.error.isEmpty() && id != ids.value.cend())
            out.rowId = *id++;
    return Result<QList<Outgoing>>::success(outgoing);
}

Result<ArticleFields> PostingRun::drawUp(const PlannedPost& post, const QDateTime& now) {
    const ArticleDrawing drawing{
        m_project,         m_request.batchDay, m_idKey,    m_runDate,
        m_record->runId(), m_request.repeat,   m_settings, m_cancelLock ? &*m_cancelLock : nullptr};
    // A part replaces no earlier post, and is signed when its body is made (sendArticle).
    if (m_request.mode == PostingMode::File)
        return Result<ArticleFields>::success(
            drawUpFilePart(drawing, m_request.file, post, now, m_draw ? &*m_draw : nullptr));
    Result<QString> superseded = Result<QString>::success({});
    if (m_settings.supersede)
        superseded = m_record->lastAcceptedId(m_project.Name, m_request.batchDay,
                                              post.messageNumber, post.message.Newsgroups);
    if (!superseded)
        return Result<ArticleFields>::failure(RecordWriteFailedText(superseded.error));
    ArticleFields article =
        drawUpArticle(drawing, post, superseded.value, now, m_draw ? &*m_draw : nullptr);
    // Signed here, before the row is written: the record keeps the signed article, and
    // an article whose outcome was lost goes out again with the very signature it had.
    if (m_signer)
        if (const Result<void> signedNow = m_signer->sign(article, NewsClient::userAgent());
            !signedNow)
            return Result<ArticleFields>::failure(QStringLiteral("Signing failed: ") +
                                                  signedNow.error);
    return Result<ArticleFields>::success(std::move(article));
}

Task<> PostingRun::postCancel() {
    // The history hands over the row as it shows it, without the stored article
    // whose sender the cancel must repeat: the record has it whole.
    PostRow row = m_request.cancelRow;
    if (m_record->isKept() && row.id > 0) {
        const Result<std::optional<PostRow>> whole = m_record->post(row.id);
        if (whole && whole.value)
            row = *whole.value;
    }
    if (!m_cancelLock) {
        failRun(QStringLiteral("Without the user's secret there is no Cancel-Key."));
        stepLine(QStringLiteral("Error during post! ") + errorText());
        co_return;
    }
    ArticleFields cancel = drawUpCancel(row, *m_cancelLock, m_idKey, QDateTime::currentDateTime());
    if (m_signer)
        if (const Result<void> signedNow = m_signer->sign(cancel, NewsClient::userAgent());
            !signedNow) {
            failRun(QStringLiteral("Signing failed: ") + signedNow.error);
            stepLine(QStringLiteral("Error during post! ") + errorText());
            co_return;
        }
    if (!AddStatusLine(QStringLiteral("Attempting to post article..."))) {
        failStep();
        m_tally.failed = true;
        co_return;
    }
    const Sent sent = co_await sendArticle(cancel, 0);
    m_acceptedRows.clear(); // the cancel is no post of the record's to look for
    switch (sent) {
    case Sent::Accepted:
    case Sent::AlreadyThere: {
        ++m_tally.accepted;
        const Result<void> written =
            m_record->write(row.id, {PostOutcome::Cancelled,
                                     row.code,
                                     QStringLiteral("cancelled by ") + cancel.MessageId,
                                     row.serverId,
                                     {}});
        if (!written) {
            failRun(RecordWriteFailedText(written.error));
            stepLine(errorText());
            co_return;
        }
        stepLine(QStringLiteral("Article cancelled: ") + row.subject + u'<' + row.newsgroups +
                 u'>');
        break;
    }
    case Sent::Refused:
        ++m_tally.refused;
        stepLine(QStringLiteral("Error during post! ") + errorText());
        break;
    case Sent::Unknown:
        ++m_tally.unknown;
        stepLine(QStringLiteral("Error during post! ") + errorText());
        break;
    case Sent::NotSent:
        m_tally.failed = true;
        stepLine(QStringLiteral("Error during post! ") + errorText());
        break;
    }
}

Task<> PostingRun::postEach(QList<Outgoing> posts, QString errorText, QString completedText) {
    for (qsizetype i = 0; i < posts.size(); ++i) {
        const Outgoing& out = posts.at(i);
        if (out.post.error.isEmpty()) {
            co_await PostArticle(out, i + 1 < posts.size());
        } else {
            m_flags.LastReplyText = out.post.error;
            m_flags.setState(OperationState::Failed);
            ++m_tally.refused;
        }
        if (m_flags.state() == OperationState::Failed || m_flags.isCancelled()) {
            m_tally.failed = true;
            stepLine(errorText + this->errorText());
            countLine();
            co_return;
        }
    }
    stepLine(completedText);
    countLine();
}

void PostingRun::countLine() {
    stepLine(QStringLiteral("Articles accepted: %1, refused: %2, unknown: %3.")
                 .arg(m_tally.accepted)
                 .arg(m_tally.refused)
                 .arg(m_tally.unknown));
}

Task<> PostingRun::PostArticle(const Outgoing& out, bool more) {
    if (!AddStatusLine(QStringLiteral("Attempting to post article..."))) {
        // An error inside the post abandons it before anything is sent.
        failStep();
        m_tally.failed = true;
        co_return;
    }
    const Sent sent = co_await sendArticle(out.article, out.rowId);
    const bool accepted = sent == Sent::Accepted || sent == Sent::AlreadyThere;
    emit postFinished(out.article, accepted);
    switch (sent) {
    case Sent::Accepted: {
        ++m_tally.accepted;
        partAccepted(out);
        const QString line = QStringLiteral("Article posted: ") + out.article.Subject + u'<' +
                             out.article.Newsgroups + u'>';
        // Another article follows at once: its "Attempting" line (or the run's error
        // line) is the next line, and the two leave in one write to the log.
        if (more)
            lineWithNext(line);
        else
            stepLine(line);
        break;
    }
    case Sent::AlreadyThere:
        ++m_tally.accepted;
        partAccepted(out);
        stepLine(QStringLiteral("Already on the server: ") + out.article.Subject);
        break;
    case Sent::Refused:
        ++m_tally.refused;
        break;
    case Sent::Unknown:
        ++m_tally.unknown;
        break;
    case Sent::NotSent:
        m_tally.failed = true;
        break;
    }
}

Task<PostingRun::Sent> PostingRun::sendArticle(const ArticleFields& article, qint64 rowId) {
    m_postRefused = false;
    m_postCode = 0;
    m_postReply.clear();
    m_articleWentOut = false;
    if (!m_flags.begin(OperationKind::Post))
        co_return Sent::NotSent;
    Result<ArticleFields> sendable = sendableArticle(article, m_signer ? &*m_signer : nullptr);
    if (!sendable) {
        m_flags.setState(OperationState::Failed);
        failRun(sendable.error);
        co_return Sent::NotSent;
    }
    m_lastBodyBytes = sendable.value.Body.size(); // a byte a character
    m_client.Article = std::move(sendable.value);
    m_client.post();
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    // POST is on its way: the outcomes held go to the record, when due, while the
    // server answers it.
    if (const Result<void> written = m_record->flushWhenDue(); !written) {
        m_client.setAction(NewsClient::Disconnect); // the article must not go out now
        failRun(RecordWriteFailedText(written.error));
        co_return Sent::NotSent;
    }
    co_await m_flags.settled();

    const auto hold = [&](PostOutcome outcome, int code, const QString& reply,
                          const QString& serverId) {
        m_record->hold(rowId, {outcome, code, reply, serverId, sentAt});
    };
    if (m_flags.state() == OperationState::Done && !m_postRefused) {
        const QString reply = m_flags.LastReplyText;
        const QString serverId = messageIdInReply(reply);
        hold(PostOutcome::Accepted, 240, reply.mid(4), serverId);
        m_acceptedRows.append({rowId, serverId.isEmpty() ? article.MessageId : serverId});
        co_return Sent::Accepted;
    }
    if (m_postRefused && isDuplicateRefusal(m_postCode, m_postReply)) {
        // The id is ours alone: the server has this article from an earlier attempt.
        m_flags.setState(OperationState::Done);
        hold(PostOutcome::Accepted, m_postCode, m_postReply, QString());
        m_acceptedRows.append({rowId, article.MessageId});
        co_return Sent::AlreadyThere;
    }
    if (m_postCode != 0) {
        const bool refused = m_flags.state() == OperationState::Done;
        hold(refused ? PostOutcome::Refused : PostOutcome::Failed, m_postCode, m_postReply,
             QString());
        co_return Sent::Refused;
    }
    if (!m_articleWentOut)
        co_return Sent::NotSent; // the row stays planned, for a later run
    // No answer to the article: it may or may not have reached the server. The row
    // stays unknown until the next run looks for it.
    hold(PostOutcome::Unknown, 0, m_flags.LastReplyText, QString());
    co_return Sent::Unknown;
}

Task<PostingRun::Lookup> PostingRun::statArticle(QString messageId) {
    m_postRefused = false;
    m_postCode = 0;
    if (!m_flags.begin(OperationKind::Post))
        co_return Lookup::Lost;
    m_client.stat(messageId);
    co_await m_flags.settled();
    if (m_postCode != 0)
        co_return Lookup::NotAsked; // the server answered, but not to STAT
    if (m_flags.state() != OperationState::Done)
        co_return Lookup::Lost;
    co_return m_client.statFound() ? Lookup::Found : Lookup::Missing;
}

Task<> PostingRun::settleUnknownPosts() {
    const int day = m_request.batchDay;
    const Result<QList<PostRow>> unresolved = m_record->unresolved(m_project.Name, day);
    if (!unresolved) {
        failRun(RecordWriteFailedText(unresolved.error));
        co_return;
    }
    if (unresolved.value.isEmpty())
        co_return;
    stepLine(QStringLiteral("Looking up %1 earlier article(s) whose posting was not confirmed.")
                 .arg(unresolved.value.size()));
    for (const PostRow& row : unresolved.value) {
        const QString title = row.subject + u'<' + row.newsgroups + u'>';
        const Lookup found = co_await statArticle(row.postedId());
        if (found == Lookup::Lost || m_flags.isCancelled())
            co_return; // the rest stay as they are for the run after this one
        Result<void> written = Result<void>::success();
        if (found == Lookup::Found) {
            written = m_record->write(
                row.id,
                {PostOutcome::Accepted, 223, QStringLiteral("found on the server"), {}, {}});
            m_acceptedRows.append({row.id, row.postedId()});
            stepLine(QStringLiteral("Found on the server: ") + title);
        } else if (found == Lookup::Missing && row.outcome == PostOutcome::Planned) {
            written = m_record->remove(row.id); // it never went out
        } else if (const Result<ArticleFields> again = sendableArticle(row.article); !again) {
            // A part whose file has changed or gone cannot go out as it was: the server
            // does not have it, and the record says why it stays so.
            stepLine(QStringLiteral("Cannot post again: ") + title + QStringLiteral(": ") +
                     again.error);
            written = m_record->write(row.id, {PostOutcome::Failed, 0, again.error, {}, {}});
        } else {
            // Sent again unchanged, Message-ID included, so that a server that did get
            // it after all refuses the copy.
            stepLine(QStringLiteral("Posting again: ") + title);
            const Sent sent = co_await sendArticle(row.article, row.id);
            if (sent == Sent::Accepted)
                stepLine(QStringLiteral("Article posted: ") + title);
            else if (sent == Sent::AlreadyThere)
                stepLine(QStringLiteral("Already on the server: ") + row.subject);
            m_tally.accepted += sent == Sent::Accepted || sent == Sent::AlreadyThere;
            m_tally.refused += sent == Sent::Refused;
            m_tally.unknown += sent == Sent::Unknown;
            if (sent == Sent::NotSent || sent == Sent::Unknown)
                co_return;
            written = m_record->flush();
        }
        if (!written) {
            failRun(RecordWriteFailedText(written.error));
            co_return;
        }
    }
    // Every planned row that could have gone out is settled: the rest never did.
    if (const Result<void> removed = m_record->removeUnsent(m_project.Name, day); !removed)
        failRun(RecordWriteFailedText(removed.error));
}

Task<> PostingRun::checkArrivals() {
    // A resumed batch is checked whole: what its earlier part posted too.
    QList<QPair<qint64, QString>> rows = m_acceptedRows;
    for (const PostRow& row : m_record->acceptedInRun().value)
        if (std::none_of(rows.cbegin(), rows.cend(),
                         [&row](const auto& seen) { return seen.first == row.id; }))
            rows.append({row.id, row.postedId()});
    m_tally.arrivalTotal = int(rows.size());
    for (const auto& [rowId, postedId] : std::as_const(rows)) {
        const Lookup found = co_await statArticle(postedId);
        if (m_flags.isCancelled())
            co_return;
        if (found == Lookup::Lost || found == Lookup::NotAsked) {
            m_tally.arrivalLost = true;
            stepLine(found == Lookup::Lost
                         ? QStringLiteral("Arrival not checked: the connection was lost.")
                         : QStringLiteral("Arrival not checked: the server refused STAT."));
            co_return;
        }
        if (const Result<void> written = m_record->setArrival(
                rowId, found == Lookup::Found ? Arrival::Arrived : Arrival::Missing);
            !written) {
            failRun(RecordWriteFailedText(written.error));
            co_return;
        }
        m_tally.arrived += found == Lookup::Found;
    }
    m_tally.arrivalChecked = true;
    stepLine(QStringLiteral("Arrived: %1 of %2.").arg(m_tally.arrived).arg(m_tally.arrivalTotal));
}

void PostingRun::partAccepted(const Outgoing& out) {
    if (m_request.mode != PostingMode::File)
        return;
    const int number = out.post.messageNumber;
    m_acceptedParts.insert(number, NzbSegment{m_lastBodyBytes, number, out.article.MessageId});
    if (m_poster.isEmpty())
        m_poster = out.article.From;
    m_fileBytesDone += partOf(m_request.file, number).size;
    emit fileProgress(m_fileBytesDone, m_request.file.size);
}

void PostingRun::writeFileIndex() {
    const FilePlan& plan = m_request.file;
    QHash<int, NzbSegment> parts = m_acceptedParts;
    // A resumed run indexes what its earlier part got accepted too; their sizes are
    // the encoding's usual length, the articles themselves being gone.
    const Result<QList<PostRow>> earlier = m_record->acceptedInRun();
    for (const PostRow& row : earlier.value) {
        if (row.message < 1 || row.message > plan.partCount() || parts.contains(row.message))
            continue;
        parts.insert(row.message, NzbSegment{yencEstimatedLength(partOf(plan, row.message).size,
                                                                 plan.name().size()),
                                             row.message, row.postedId()});
        if (m_poster.isEmpty())
            m_poster = row.article.From;
    }
    if (parts.isEmpty())
        return;
    NzbFile index;
    index.poster = m_poster;
    index.date = QDateTime::currentDateTime();
    index.subject = partSubject(m_request.message.Subject, plan, 1);
    for (const QString& group : m_request.message.Newsgroups.toString().split(u','))
        if (!group.trimmed().isEmpty())
            index.groups << group.trimmed();
    QList<int> numbers = parts.keys();
    std::sort(numbers.begin(), numbers.end());
    for (const int number : numbers)
        index.segments << parts.value(number);
    const QString path = m_request.nzbPath.isEmpty() ? nzbPathBeside(plan.path) : m_request.nzbPath;
    const SafeWriteResult written = writeNzbFile(path, index);
    if (written.ok) {
        m_tally.nzbPath = path;
        stepLine(QStringLiteral("NZB written: %1 (%2 of %3 part(s)).")
                     .arg(path)
                     .arg(index.segments.size())
                     .arg(plan.partCount()));
    } else {
        m_tally.failed = true;
        stepLine(QStringLiteral("NZB not written: ") + written.error);
    }
}

// The one way every run ends, whatever ended it: the arrival check when it may run,
// the record tidied (the held outcome written, the rows of articles never sent
// removed), a goodbye to the server, the signal's line.
Task<> PostingRun::endRun() {
    if (m_connected && m_settings.checkArrival && !m_flags.isCancelled())
        co_await checkArrivals();
    if (m_request.mode == PostingMode::File && m_connected)
        writeFileIndex();
    if (const Result<void> ended = m_record->end(); !ended) {
        m_tally.failed = true;
        stepLine(RecordWriteFailedText(ended.error));
    }
    if (m_connected) {
        stepLine(QStringLiteral("Disconnecting..."));
        if (m_flags.begin(OperationKind::Disconnect)) {
            m_client.setAction(NewsClient::Disconnect);
            co_await m_flags.settled();
        } else {
            m_client.setAction(NewsClient::Disconnect); // QUIT, and no waiting for its answer
        }
        stepLine(QStringLiteral("Disconnected from newsgroup host."));
    }
    if (!m_signalName.isEmpty())
        AddStatusLine(QStringLiteral("Stopped by signal %1.").arg(m_signalName));
    m_tally.cancelled = m_flags.isCancelled() && m_runError.isEmpty();
    setWorking(false);
    emit finished();
}

void PostingRun::stop() {
    if (!m_working)
        return;
    AddStatusLine(QStringLiteral("User aborted!")); // a failed log write drops the line
    cancel();
}

void PostingRun::stopBySignal(const QString& signalName) {
    if (m_working && m_signalName.isEmpty())
        m_signalName = signalName;
    cancel();
}

void PostingRun::cancel() {
    if (!m_working)
        return;
    m_flags.cancel();
}

void PostingRun::onStatusText(const QString& text) {
    m_flags.LastReplyText = text;
}

void PostingRun::onErrorReply(int code, const QString& text) {
    const QString reply = QString::number(code) + u' ' + text;
    AddStatusLine(isErrorReplyCode(code) ? QStringLiteral("Returned Error: ") + reply
                                         : UnexpectedReplyText(reply));
    switch (m_flags.PendingOperation) {
    case OperationKind::Connect:
    case OperationKind::Disconnect:
        m_flags.setState(OperationState::Failed);
        break;
    case OperationKind::Post:
        // The server refused this article; the run goes on with the next one.
        m_postRefused = true;
        m_postCode = code;
        m_postReply = text;
        m_flags.setState(OperationState::Done);
        break;
    default:
        break;
    }
}

void PostingRun::onActionComplete(bool failed) {
    m_flags.setState(failed ? OperationState::Failed : OperationState::Done);
}
