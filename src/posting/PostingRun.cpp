/*
 * Carries one posting request from its plan to the goodbye, as a coroutine. plannedPosts() lists
 * what to send and the drawUp functions make articles of it, with ids that come out the same when
 * the same post is drawn up again. runSequence() then opens the record, logs on, settles posts an
 * earlier run left in doubt, posts the new ones and leaves through endRun(). Each connection is a
 * Link whose flags the steps wait on, and in a batch one worker per link takes posts from the
 * shared m_queue. An error of the run itself cancels every link.
 */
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

// Lists the posts in the order they go out. A day outside the project's range gives an empty list,
// and so does a cancel, which postCancel() draws up from its row instead.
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
            // Message numbers count from 1, because 0 is NoMessageNumber: the message at index 2
            // becomes number 3. An entry that matches no message keeps its place in the list with
            // an error text, so that the batch stops there instead of passing over it.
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
        // With work groups a, b and c, a cross-post is one article to "a,b,c" whose follow-ups go
        // to a; without cross-posting the loop below makes three articles, one for each group.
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
        // The body holds a reference to the part, not its bytes: sendableArticle() encodes the
        // block when the part's turn comes, so a large file is never held whole in the plan. The
        // part number serves as message number.
        for (int part = 1; part <= request.file.partCount(); ++part)
            posts.append(PlannedPost{{request.message.Newsgroups,
                                      partSubject(request.message.Subject, request.file, part),
                                      partReference(request.file, part)},
                                     {},
                                     part,
                                     {}});
        break;
    }
    // Numbers the copies of the same message to the same groups from 0. A batch that lists message
    // 3 twice gets occurrences 0 and 1; without them both copies would share one Message-ID and
    // the server would refuse the second.
    QHash<QPair<int, QString>, int> seen;
    for (PlannedPost& post : posts)
        post.occurrence = seen[{post.messageNumber, post.message.Newsgroups}]++;
    return posts;
}

// The second copy of message 3 has the key "3:1". The request's repeat and skip lists name posts
// by this key.
QString entryKey(const PlannedPost& post) {
    return QStringLiteral("%1:%2").arg(post.messageNumber).arg(post.occurrence);
}

// Takes the accepted articles off the list, one count for each. The hash comes by value because
// the counts are used up on the way: a batch of messages 1, 2, 1 with one accepted copy of message
// 1 leaves message 2 and the second copy of 1. Posts without a message number always stay, as a
// count under 0 does not tell which of them it was.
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
    // The counts start at the run's own beginning, so that posts accepted by an earlier run of the
    // same day do not shorten this batch. A read that fails holds nothing, and then the whole
    // batch is returned.
    const auto run = record.latestRun(project.Name, day, int(PostingMode::DayBatch)).value;
    if (!run)
        return batch;
    return postsLeft(batch, record.acceptedSince(project.Name, day, run->started).value);
}

bool hasUnfinishedBatch(const Project& project, int day, PostRecord& record) {
    // A row in doubt makes the batch unfinished by itself. The second test asks for a run first,
    // because resumePosts() returns the whole batch for a day that never ran, which is not the
    // same as one left half done.
    if (!record.unresolved(project.Name, day).value.isEmpty())
        return true;
    return record.latestRun(project.Name, day, int(PostingMode::DayBatch)).value &&
           !resumePosts(project, day, record).isEmpty();
}

bool hasUnfinishedFile(const Project& project, const PostingRequest& request, PostRecord& record) {
    const auto run = record.latestRun(project.Name, FileDay, int(PostingMode::File)).value;
    if (!run)
        return false;
    // Only a run of this very file counts. Rows of another file would have the same part numbers
    // and make parts look done that were never sent.
    const QList<PostRow> accepted = record.acceptedInRun(run->id).value;
    if (!isRunOfFile(accepted, request))
        return false;
    // A set, so that a part with two accepted rows counts once: rows for parts 1, 2 and 2 of a
    // file of three leave one part to go.
    QSet<int> parts;
    for (const PostRow& row : accepted)
        parts.insert(row.message);
    return parts.size() < request.file.partCount() ||
           !record.unresolved(project.Name, FileDay).value.isEmpty();
}

QList<PlannedPost> acceptedOnDate(const Project& project, const PostingRequest& request,
                                  PostRecord& record, const QDate& date) {
    const QList<PlannedPost> posts = plannedPosts(project, request);
    // The day runs from local midnight up to, but not including, the next one. startOfDay() also
    // copes with dates on which a clock change skips midnight.
    const QDateTime from = date.startOfDay();
    QHash<int, int> accepted =
        record.acceptedSince(project.Name, request.batchDay, from, date.addDays(1).startOfDay())
            .value;
    QList<PlannedPost> already;
    for (const PlannedPost& post : posts) {
        // The first copies in the batch are taken as the accepted ones: a message listed twice and
        // accepted once that day is returned once, as its earlier entry.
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

// Draws up the article of a message. The digest over the post's identity gives both the id and the
// seed of the random choices, so the same post on the same run date with the same key comes out
// with the same id and choices. A caller's own draw replaces the choices but leaves the id as it
// is.
ArticleFields drawUpArticle(const ArticleDrawing& drawing, const PlannedPost& post,
                            const QString& supersededId, const QDateTime& now, RandomDraw* draw) {
    const Message& m = post.message;
    const bool repeated = drawing.repeat.contains(entryKey(post));
    // The run's id goes into the digest only for a post repeated on purpose, which so gets a new
    // Message-ID. For the others it is 0, and a second run of the same date makes the same id
    // again, which the server refuses as a duplicate.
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
    // The part's identity stands where a message has its body text, and occurrence and run are
    // always 0. So a part has one id for each run date, whichever run sends it.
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

// Turns the stored form of an article into the one that goes out. An article without a part
// reference passes through unchanged, with the signature it already has. For a part the file is
// read here, so this fails when the block can no longer be made. Without a signer the part stays
// unsigned, which is enough to find out whether it can still be built.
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
    // The range test comes first, so that the subject and identity are worked out only for part
    // numbers the file has. An empty list passes: a run that got nothing accepted holds no row
    // that speaks against this file.
    return std::all_of(acceptedRows.cbegin(), acceptedRows.cend(), [&](const PostRow& row) {
        return row.message >= 1 && row.message <= request.file.partCount() &&
               row.newsgroups == request.message.Newsgroups.toString() &&
               row.subject == partSubject(request.message.Subject, request.file, row.message) &&
               row.bodyKey == bodyKey(partIdentity(request.file, row.message));
    });
}

ArticleFields drawUpCancel(const PostRow& row, const CancelLock& lock, const QByteArray& idKey,
                           const QDateTime& now) {
    // The cancel's id is built from the date of the article, not from today's. Cancelling the same
    // article again on a later day gives the same id, and the server's refusal of the duplicate
    // shows that the first cancel arrived.
    const QString target = NntpArticle::bracketMessageId(row.postedId());
    const QString subject = QStringLiteral("cmsg cancel ") + target;
    const QDate date = row.time.toLocalTime().date();
    const QByteArray digest = identityDigest(
        idKey, {row.project, row.day, NoMessageNumber, 0, row.newsgroups, date, subject, {}, 0});
    const QString id =
        messageIdFor(reproducibleIdPart(date, digest), articleDomainOf(row.article.From));
    // A row without its stored article, as the history hands it over, has no groups in it; the
    // row's own column then fills in.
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
    // Zero days means no Expires header. With 30, the date is 30 days after the time the articles
    // were drawn up, the same for the whole run.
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
    , m_log(std::move(logPath)) {
    // File rows are kept under FileDay in place of a day of the project. It is set here once,
    // because each later look into the record goes by batchDay.
    if (m_request.mode == PostingMode::File)
        m_request.batchDay = FileDay;
    // The first link is there from the start and is never removed, only marked as dropped.
    addLink(std::make_unique<PostingConnection>(1, client));
    QObject::connect(&m_shownLines, &LineBundler::lines, this, &PostingRun::statusLines);
}

PostingRun::Link& PostingRun::addLink(std::unique_ptr<PostingConnection> connection) {
    // Each link is allocated by itself, so the pointers the handlers below capture stay good when
    // m_links grows and moves its elements.
    auto link = std::make_unique<Link>();
    link->connection = std::move(connection);
    Link* l = link.get();
    PostingConnection* c = l->connection.get();
    QObject::connect(c, &PostingConnection::StatusText, this,
                     [l](const QString& text) { l->flags().LastReplyText = text; });
    QObject::connect(c, &PostingConnection::ErrorReply, this,
                     [this, l](int code, const QString& text) { onErrorReply(*l, code, text); });
    QObject::connect(c, &PostingConnection::ActionComplete, this, [l](bool failed) {
        l->flags().setState(failed ? OperationState::Failed : OperationState::Done);
    });
    QObject::connect(c, &PostingConnection::ArticleSent, this, [l] { l->articleWentOut = true; });
    // A link added after cancelLinks() has gone through the list would miss the cancel, so it gets
    // it here.
    if (m_cancelled)
        l->flags().cancel();
    m_links.push_back(std::move(link));
    return *l;
}

// A connection that still works, for steps after a batch in which the first one may have dropped.
// With none left it is the first link, whose request then fails like any other.
PostingRun::Link& PostingRun::mainLink() {
    for (const auto& link : m_links)
        if (link->connected && !link->dropped)
            return *link;
    return firstLink();
}

bool PostingRun::AddStatusLine(const QString& text) {
    lineWithNext(text);
    // Writes this line and those lineWithNext() held back in one go. The buffer is emptied even
    // when the write fails, so the lines are not tried again; failStep() takes the reason from
    // m_lastLogWrite.
    m_lastLogWrite = m_log.appendStamped(std::exchange(m_heldLogLines, {}));
    return m_lastLogWrite.ok;
}

// Hands the line on for display and holds it for the log, which gets it with the next
// AddStatusLine().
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
        failStep(firstLink());
}

void PostingRun::stepLine(Link& link, const QString& text) {
    if (!AddStatusLine(linkLine(link, text)))
        failStep(link);
}

QString PostingRun::linkLine(const Link& link, const QString& text) const {
    // The second connection's lines begin with "[2] ", but only while a batch uses several
    // connections.
    return m_severalLinks ? QStringLiteral("[%1] ").arg(link.number()) + text : text;
}

void PostingRun::failStep(Link& link) {
    // As any error of a step: this request fails, and the run goes on with its next
    // step (which a post's failure ends).
    link.flags().LastReplyText = LogFailureText(m_log.path(), m_lastLogWrite.error);
    link.flags().setState(OperationState::Failed);
}

void PostingRun::failRun(const QString& reason) {
    // The first reason stays: errors that follow from the cancel do not replace it. It must be set
    // before cancelLinks(), whose call resumes waiting steps that read it through errorText().
    if (m_runError.isEmpty())
        m_runError = reason;
    m_tally.failed = true;
    cancelLinks();
}

void PostingRun::cancelLinks() {
    // Set before the loop, so that a link which a resumed step adds starts out cancelled. An index
    // also stays good when the list grows under the loop, where an iterator might not.
    m_cancelled = true;
    // Each connection's waiting step goes on inside this call; the last of a batch's
    // may end the whole run meanwhile.
    for (std::size_t i = 0; i < m_links.size(); ++i)
        m_links.at(i)->flags().cancel();
}

QString PostingRun::errorText(Link& link) const {
    // Once the run has failed, its own reason outranks the link's last reply, which may be an
    // ordinary answer from before.
    return m_runError.isEmpty() ? link.flags().LastReplyText : m_runError;
}

void PostingRun::setWorking(bool working) {
    m_shownLines.flush(); // the lines so far come before the change
    m_working = working;
    emit workingChanged(working);
}

void PostingRun::RunPosting() {
    // One object makes one run. A second call returns at once, since it would replace the sequence
    // while that one is still going.
    if (m_started)
        return;
    m_started = true;
    m_sequence = runSequence();
    m_sequence.start();
}

// The whole run in order. Record and signing key come before the log-on, so that a fault in either
// ends the run before a server is contacted. Whatever fails on the way, control still comes to
// endRun().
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
    // From here on stop() and cancel() have an effect; while m_working is false they return at
    // once.
    setWorking(true);

    if (const Result<void> opened = openRecord(); !opened) {
        m_tally.recordRefused = true;
        m_tally.recordError = opened.error;
        m_tally.failed = true;
        stepLine(RecordRefusedText(opened.error));
    } else if (!openSigner()) {
        m_tally.failed = true;
    } else if (co_await connect()) {
        // Articles prepared during the log-on mean that nothing was in doubt. Settling must then
        // be left out: it ends with removeUnsent(), which would delete the rows just planned for
        // this run.
        if (m_request.mode != PostingMode::Cancel && !m_prepared)
            co_await settleUnknownPosts();
        if (!m_runError.isEmpty())
            stepLine(m_runError); // the look-ups could not use the record
        else if (!isCancelled())
            co_await postPlanned();
    }
    co_await endRun();
}

Result<void> PostingRun::openRecord() {
    const QDate today = QDate::currentDate();
    const bool file = m_request.mode == PostingMode::File;
    RunRecord::Resumable resumable;
    // A file run is resumed only when its accepted rows belong to the file now requested;
    // otherwise parts of one file would be taken for parts of another.
    if (file) {
        resumable = [this](PostRecord& record, const PostRecord::RunStart& run) {
            return isRunOfFile(record.acceptedInRun(run.id).value, m_request);
        };
    }
    const Result<void> opened =
        m_record->open(m_project.Name, m_request.batchDay, int(m_request.mode),
                       (m_request.mode == PostingMode::DayBatch || file) && m_request.resume, today,
                       m_request.repeat, resumable);
    if (!opened)
        return opened;
    // A run resumed after midnight keeps the date it began with. With today's date its articles
    // would get new ids, and the server could no longer tell a second copy from a new post.
    m_runDate = m_record->isKept() ? m_record->run().runDate : today;
    if (m_record->resumed())
        m_request.repeat = m_record->run().repeated; // a resumed run posts what it posted
    if (m_idKey.isEmpty()) {
        // No secret: ids of this run's own, unique but not reproducible.
        m_idKey.resize(32);
        // Eight words of 32 bits fill the 32 bytes exactly.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_idKey.data()), 8);
    }
    return opened;
}

// Without a signing key there is nothing to open, and m_signer stays empty, which the later steps
// take as "do not sign". A key that cannot be opened ends the run instead of letting articles go
// out unsigned.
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

// Tries the project's own server first and then the further ones in order, until one accepts the
// log-on. m_server only moves forward, so a server that failed is not tried again in this run.
Task<bool> PostingRun::connect() {
    Link& link = firstLink();
    const PostingConfig& config = m_project.Config;
    m_servers =
        QList<NewsServer>{{config.Host, config.UserName, config.Password}} + m_furtherServers;

    stepLine(QStringLiteral("Logging on to newsgroup host."));
    for (;;) {
        link.server = m_server;
        link.connection->setServer(server(link).Host, server(link).UserName, server(link).Password);
        if (link.flags().begin(OperationKind::Connect)) {
            link.connection->connectToServer();
            // Only beside the first server's log-on. Preparing again for the next server would
            // plan the same articles a second time.
            if (m_server == 0)
                co_await prepareWhileConnecting();
            // The reply may have come while the articles were drawn up; the flags hold it until it
            // is looked at here.
            co_await link.flags().settled();
        }
        if (link.flags().state() != OperationState::Failed)
            break;
        if (isCancelled() || m_server + 1 >= m_servers.size()) {
            m_tally.connectFailed = true;
            if (isCancelled())
                link.connection->disconnectFromServer(); // a connect still under way ends here
            stepLine(QStringLiteral("Connection failed! Check config settings. ") +
                     errorText(link));
            co_return false;
        }
        ++m_server;
        // server(link) still means the server that failed, because link.server changes only at the
        // top of the loop.
        stepLine(QStringLiteral("Connection to %1 failed: %2 Going on with %3.")
                     .arg(server(link).Host, errorText(link), m_servers.at(m_server).Host));
    }
    link.connected = true;
    stepLine(QStringLiteral("Connected to newsgroup host!"));
    co_return true;
}

int PostingRun::connectionsFor(qsizetype posts) const {
    // No more connections than posts: 3 posts with a setting of 8 use 3, and an empty list still
    // uses 1. The setting must be at least 1, since std::clamp needs an upper bound that is not
    // below the lower.
    return int(std::clamp<qsizetype>(posts, 1, m_settings.connections));
}

// Starts the other connections' log-ons without waiting, so that they run beside the drawing up of
// articles and the first posts. connectFurther() waits for each later; logOnBegun keeps it from
// starting the log-on twice.
void PostingRun::beginFurtherLogOns(qsizetype posts) {
    const int wanted = connectionsFor(posts);
    m_severalLinks = wanted > 1; // a refused log-on's line names its connection
    // Numbering goes on after the links already there: with one link and four wanted, numbers 2, 3
    // and 4 are added.
    for (int number = int(m_links.size()) + 1; number <= wanted; ++number) {
        Link& link = addLink(std::make_unique<PostingConnection>(number, m_clientOptions));
        beginLogOn(link);
        link.logOnBegun = true;
    }
}

void PostingRun::beginLogOn(Link& link) {
    link.server = m_server;
    link.connection->setServer(server(link).Host, server(link).UserName, server(link).Password);
    if (link.flags().begin(OperationKind::Connect))
        link.connection->connectToServer();
}

Task<bool> PostingRun::connectFurther(Link& link) {
    // Begun early on the batch's first server; on a later one, begun now.
    if (!std::exchange(link.logOnBegun, false))
        beginLogOn(link);
    co_await link.flags().settled();
    if (link.flags().state() == OperationState::Failed) {
        // Marked before the links are counted, so that the line below gives the number without
        // this one: one refusal among four shows 3.
        link.dropped = true;
        if (isCancelled()) {
            link.connection->disconnectFromServer();
            co_return false;
        }
        // A server that takes fewer connections than asked for (502, 400, "too many
        // connections") still takes the posts over those it has.
        if (linksTakingPosts() > 0) {
            stepLine(link, QStringLiteral("Connection failed: %1 Going on with %2 connection(s).")
                               .arg(errorText(link))
                               .arg(linksTakingPosts()));
        } else {
            // No connection is left on this server. m_batchLost tells postEach() to try the next
            // server, if there is one.
            stepLine(link, QStringLiteral("Connection failed: ") + errorText(link));
            m_batchLost = true;
            stopBatch(link);
        }
        co_return false;
    }
    link.connected = true;
    stepLine(link, QStringLiteral("Connected to newsgroup host!"));
    co_return true;
}

// Posts what the request asks for. The articles were either prepared during the log-on or are
// prepared here, which is the case after a resume, after earlier posts had to be settled, or when
// the first server failed before they were ready.
Task<> PostingRun::postPlanned() {
    if (m_request.mode == PostingMode::Cancel) {
        co_await postCancel();
        co_return;
    }
    if (!m_prepared) {
        QList<PlannedPost> posts = postsToPlan();
        if (m_record->resumed()) {
            // Counted after settleUnknownPosts(), so that posts it found on the server or sent
            // again are taken off as well.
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
        if (m_request.mode != PostingMode::Single && !posts.isEmpty())
            beginFurtherLogOns(posts.size());
        m_prepared = co_await prepare(posts);
    } else if (m_request.mode != PostingMode::Single && *m_prepared &&
               !m_prepared->value.isEmpty()) {
        beginFurtherLogOns(m_prepared->value.size()); // drawn up during the first log-on
    }
    // Holds for both ways above. A failure means that an article could not be drawn up or signed,
    // or that the rows could not be written, and nothing new has gone out.
    const Result<QList<Outgoing>>& outgoing = *m_prepared;
    if (!outgoing) {
        failRun(outgoing.error);
        stepLine(QStringLiteral("Error during post! ") + errorText(firstLink()));
        co_return;
    }
    switch (m_request.mode) {
    case PostingMode::Single:
        // PostArticle() leaves a dropped post out of the tally, since in a batch another
        // connection takes it over. A single post has no other connection, so the run counts it as
        // failed here.
        if (co_await PostArticle(firstLink(), outgoing.value.first(), false) == Sent::Dropped)
            m_tally.failed = true;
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
        // Progress starts at the file's size less the parts still to go. For a file of 1000 bytes
        // with two parts of 100 left it starts at 800, so a resumed run does not begin again at
        // zero.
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

QList<PlannedPost> PostingRun::postsToPlan() const {
    // The skipped posts go after the occurrences were numbered, not before. So the keys match
    // those the user was shown, and the second copy of a message keeps occurrence 1, and with it
    // its id, when the first is left out.
    QList<PlannedPost> posts = plannedPosts(m_project, m_request);
    posts.removeIf(
        [this](const PlannedPost& post) { return m_request.skip.contains(entryKey(post)); });
    return posts;
}

Task<> PostingRun::prepareWhileConnecting() {
    // Most of a log-on is the server's own time (a new process, TLS, the password
    // check); a fresh run draws up and plans its articles meanwhile. Not a resumed
    // run, nor one with posts to look up: what the server has decides what they post.
    if (m_request.mode == PostingMode::Cancel || m_record->resumed())
        co_return;
    const Result<QList<PostRow>> unresolved =
        m_record->unresolved(m_project.Name, m_request.batchDay);
    // When the read fails, m_prepared stays empty and settleUnknownPosts() reads again, where a
    // failure ends the run with its reason.
    if (!unresolved || !unresolved.value.isEmpty())
        co_return;
    m_prepared = co_await prepare(postsToPlan());
}

// Draws up the articles and then plans their rows in one call, so that none goes out without its
// row. The list comes by value because the coroutine may pause, and a reference could outlive the
// caller's list.
Task<Result<QList<PostingRun::Outgoing>>> PostingRun::prepare(QList<PlannedPost> posts) {
    constexpr int PostsPerTurn = 64;
    QList<Outgoing> outgoing;
    QList<PostRow> rows;
    const QDateTime now = QDateTime::currentDateTime();
    for (const PlannedPost& post : posts) {
        // The pause falls before the 64th, the 128th article and so on; a run of up to 63 is drawn
        // up in one go.
        if (outgoing.size() % PostsPerTurn == PostsPerTurn - 1)
            co_await NextTurn{*this};
        Outgoing out{post, {}, 0};
        // A faulty batch entry gets neither an article nor a row, but stays in the list, where
        // postWorker() stops the batch on reaching it.
        if (post.error.isEmpty()) {
            Result<ArticleFields> drawn = drawUp(post, now);
            if (!drawn)
                co_return Result<QList<Outgoing>>::failure(drawn.error);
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
                // A part's body is a mere reference, so the key is taken from the part's identity.
                // isRunOfFile() compares against the same key when a later run wants to resume.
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
        co_return Result<QList<Outgoing>>::failure(RecordWriteFailedText(ids.error));
    // The ids come in the order of the rows, and only posts without an error can have a row, so
    // both lists are walked in step. Where no ids came back, rowId stays 0.
    auto id = ids.value.cbegin();
    for (Outgoing& out : outgoing)
        if (out.post.error.isEmpty() && id != ids.value.cend())
            out.rowId = *id++;
    co_return Result<QList<Outgoing>>::success(outgoing);
}

Result<ArticleFields> PostingRun::drawUp(const PlannedPost& post, const QDateTime& now) {
    const ArticleDrawing drawing{
        m_project,         m_request.batchDay, m_idKey,    m_runDate,
        m_record->runId(), m_request.repeat,   m_settings, m_cancelLock ? &*m_cancelLock : nullptr};
    // A part replaces no earlier post, and is signed when its body is made (sendArticle).
    if (m_request.mode == PostingMode::File)
        return Result<ArticleFields>::success(
            drawUpFilePart(drawing, m_request.file, post, now, m_draw ? &*m_draw : nullptr));
    // An empty id adds no Supersedes header. So a message with no accepted post before it goes out
    // as a plain post even when superseding is on.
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
    Link& link = firstLink();
    PostRow row = m_request.cancelRow;
    if (m_record->isKept() && row.id > 0) {
        const Result<std::optional<PostRow>> whole = m_record->post(row.id);
        if (whole && whole.value)
            row = *whole.value;
    }
    // This is checked before anything is sent, as the cancel is drawn up with the lock.
    if (!m_cancelLock) {
        failRun(QStringLiteral("Without the user's secret there is no Cancel-Key."));
        stepLine(QStringLiteral("Error during post! ") + errorText(link));
        co_return;
    }
    ArticleFields cancel = drawUpCancel(row, *m_cancelLock, m_idKey, QDateTime::currentDateTime());
    if (m_signer)
        if (const Result<void> signedNow = m_signer->sign(cancel, NewsClient::userAgent());
            !signedNow) {
            failRun(QStringLiteral("Signing failed: ") + signedNow.error);
            stepLine(QStringLiteral("Error during post! ") + errorText(link));
            co_return;
        }
    if (!AddStatusLine(QStringLiteral("Attempting to post article..."))) {
        failStep(link);
        m_tally.failed = true;
        co_return;
    }
    // Row id 0, because the cancel has no row of its own. What became of it is written below, on
    // the row of the article it cancels.
    const Sent sent = co_await sendArticle(link, cancel, 0);
    m_acceptedRows.clear(); // the cancel is no post of the record's to look for
    switch (sent) {
    case Sent::Accepted:
    // A duplicate is a success here: the cancel's id is the same each time, so an earlier attempt
    // must have reached the server.
    case Sent::AlreadyThere: {
        ++m_tally.accepted;
        // The article's own reply code and server id are passed on, so that the row still says how
        // it was accepted; the reply text now names the cancel.
        const Result<void> written =
            m_record->write(row.id, {PostOutcome::Cancelled,
                                     row.code,
                                     QStringLiteral("cancelled by ") + cancel.MessageId,
                                     row.serverId,
                                     {},
                                     {}});
        if (!written) {
            failRun(RecordWriteFailedText(written.error));
            stepLine(errorText(link));
            co_return;
        }
        stepLine(QStringLiteral("Article cancelled: ") + row.subject + u'<' + row.newsgroups +
                 u'>');
        break;
    }
    case Sent::Refused:
        ++m_tally.refused;
        stepLine(QStringLiteral("Error during post! ") + errorText(link));
        break;
    case Sent::Unknown:
        ++m_tally.unknown;
        stepLine(QStringLiteral("Error during post! ") + errorText(link));
        break;
    case Sent::NotSent:
    case Sent::Dropped:
        m_tally.failed = true;
        stepLine(QStringLiteral("Error during post! ") + errorText(link));
        break;
    }
}

// Sends the posts over as many connections as are wanted, one worker for each, and waits for the
// workers to end. Each round of the loop is one server: when it loses all connections, the posts
// still in m_queue go to the next.
Task<> PostingRun::postEach(QList<Outgoing> posts, QString errorText, QString completedText) {
    m_queue = std::move(posts);
    const int wanted = connectionsFor(m_queue.size());
    m_severalLinks = wanted > 1;
    // Links that beginFurtherLogOns() made are used again; only missing numbers are added.
    for (int number = int(m_links.size()) + 1; number <= wanted; ++number)
        addLink(std::make_unique<PostingConnection>(number, m_clientOptions));
    for (bool firstServer = true;; firstServer = false) {
        // The count is complete before the first worker starts. A worker can end within its
        // start(), and counting them one at a time could reach zero with others still to come.
        m_workersRunning = wanted;
        for (int i = 0; i < wanted; ++i) {
            // On the first server the first link is already logged on. After a change of server
            // each of them has to log on again.
            m_workers.push_back(postWorker(*m_links.at(i), !firstServer || i > 0));
            m_workers.back().start();
        }
        co_await WorkersEnded{*this};
        // Another round needs a lost server, a run neither cancelled nor failed, and a further
        // server. A batch stopped for another reason, such as a faulty entry, ends here.
        if (!m_batchLost || isCancelled() || !m_runError.isEmpty() ||
            m_server + 1 >= m_servers.size())
            break;
        // The server dropped every connection, or took none: the rest of the batch
        // goes to the next one, what may have gone out looked up there first.
        stepLine(QStringLiteral("Lost %1. Going on with %2.")
                     .arg(m_servers.at(m_server).Host, m_servers.at(m_server + 1).Host));
        ++m_server;
        // These would keep the new workers from taking posts. The queue is left as it is: it holds
        // the rest of the batch, with the interrupted posts put back at its front.
        m_batchLost = false;
        m_batchStopped = false;
        m_batchError.clear();
        for (const auto& link : m_links)
            link->dropped = false;
    }
    if (m_batchStopped || isCancelled()) {
        m_tally.failed = true;
        stepLine(errorText + (m_runError.isEmpty() ? m_batchError : m_runError));
        countLine();
        co_return;
    }
    stepLine(completedText);
    countLine();
}

int PostingRun::linksTakingPosts() const {
    // A link that is still logging on counts too, since it takes posts as soon as it is in.
    return int(std::count_if(m_links.cbegin(), m_links.cend(),
                             [](const auto& link) { return !link->dropped; }));
}

void PostingRun::stopBatch(Link& link) {
    // The first link to stop the batch gives the reason. The others finish the post they are at
    // and see the flag before they take another.
    if (!m_batchStopped)
        m_batchError = errorText(link);
    m_batchStopped = true;
}

void PostingRun::workerEnded() {
    // The last one goes on with the batch's end at once: a cancel ends the whole run
    // inside its call.
    if (--m_workersRunning == 0 && m_workersWaiting)
        std::exchange(m_workersWaiting, {}).resume();
}

// One connection's share of the batch. The workers run on the run's thread and change over only
// where they wait, so they take posts from the queue without a lock. Each way out leads to
// workerEnded(), without which postEach() would wait for ever.
Task<> PostingRun::postWorker(Link& link, bool logOn) {
    if (logOn && !isCancelled())
        co_await connectFurther(link);
    // Checked again before each post, as another worker may have stopped the batch meanwhile. A
    // failed log-on marks the link as dropped, so its worker takes nothing.
    while (link.connected && !link.dropped && !m_batchStopped && !isCancelled() &&
           !m_queue.isEmpty()) {
        Outgoing out = m_queue.takeFirst();
        if (!out.post.error.isEmpty()) {
            link.flags().LastReplyText = out.post.error;
            ++m_tally.refused;
            stopBatch(link);
            break;
        }
        Sent sent = Sent::NotSent;
        if (out.lookUp) {
            // It went out on a connection that dropped before the answer: sent again
            // only when this server does not have it.
            --m_tally.unknown;
            const Lookup found = co_await statArticle(link, out.article.MessageId);
            if (found == Lookup::Found) {
                // 223 is the NNTP reply for an article that STAT finds, recorded as if it had
                // answered the post.
                const Result<void> written =
                    m_record->write(out.rowId, {PostOutcome::Accepted,
                                                223,
                                                QStringLiteral("found on the server"),
                                                {},
                                                {},
                                                server(link).Host});
                if (!written) {
                    failRun(RecordWriteFailedText(written.error));
                    break;
                }
                m_acceptedRows.append({out.rowId, out.article.MessageId});
                ++m_tally.accepted;
                partAccepted(link, out);
                emit postFinished(out.article, true);
                stepLine(link, QStringLiteral("Found on the server: ") + out.article.Subject);
                continue;
            }
            // The look-up was lost as well, so the post is in doubt as before. Treated as dropped,
            // it goes back into the queue with lookUp still set.
            if (found == Lookup::Lost) {
                ++m_tally.unknown;
                sent = Sent::Dropped;
            }
        }
        // A post that is missing, or that the server would not look up, is sent with its old id.
        // If the server has it after all, it refuses the copy and the post counts as already
        // there.
        if (sent != Sent::Dropped)
            sent = co_await PostArticle(link, out, !m_queue.isEmpty());
        if (isCancelled())
            break;
        // An answered post, refused ones included, leaves the connection usable, and the next one
        // follows.
        if (link.flags().state() != OperationState::Failed)
            continue;
        // The connection failed under this post. Another connection takes the post
        // over, looking it up first when it may have gone out; without one, the batch
        // ends and the next run does the same.
        const bool lost = sent == Sent::Unknown || sent == Sent::Dropped;
        link.dropped = lost;
        if (lost) {
            // Once a post may have gone out it stays marked, even if the next connection drops
            // before sending anything. It goes to the front, so the next worker to look takes it
            // first.
            out.lookUp = out.lookUp || sent == Sent::Unknown;
            m_queue.prepend(out);
        }
        if (lost && linksTakingPosts() > 0) {
            stepLine(link, QStringLiteral("Connection lost: %1 Going on with %2 connection(s).")
                               .arg(errorText(link))
                               .arg(linksTakingPosts()));
            break;
        }
        // The reason gets its own line only when another server follows, because the line about
        // the change does not name it. On the last server the batch's error line does.
        if (lost && m_server + 1 < m_servers.size())
            stepLine(link, QStringLiteral("Connection lost: ") + errorText(link));
        // True only for a lost connection. A failure that came with a server's answer, or a post
        // that was not sent for another reason, stops the batch without trying the next server.
        m_batchLost = lost;
        stopBatch(link);
        break;
    }
    workerEnded();
}

void PostingRun::countLine() {
    stepLine(QStringLiteral("Articles accepted: %1, refused: %2, unknown: %3.")
                 .arg(m_tally.accepted)
                 .arg(m_tally.refused)
                 .arg(m_tally.unknown));
}

Task<PostingRun::Sent> PostingRun::PostArticle(Link& link, const Outgoing& out, bool more) {
    // With several connections each article gets one line, its outcome's.
    if (!m_severalLinks && !AddStatusLine(QStringLiteral("Attempting to post article..."))) {
        // An error inside the post abandons it before anything is sent.
        failStep(link);
        m_tally.failed = true;
        co_return Sent::NotSent;
    }
    const Sent sent = co_await sendArticle(link, out.article, out.rowId);
    const bool accepted = sent == Sent::Accepted || sent == Sent::AlreadyThere;
    // A dropped post is not over yet: whoever takes it from the queue reports it, so that it is
    // not announced twice.
    if (sent != Sent::Dropped)
        emit postFinished(out.article, accepted);
    switch (sent) {
    case Sent::Accepted: {
        ++m_tally.accepted;
        partAccepted(link, out);
        const QString line = QStringLiteral("Article posted: ") + out.article.Subject + u'<' +
                             out.article.Newsgroups + u'>';
        // Another article follows at once: its "Attempting" line (or the run's error
        // line) is the next line, and the two leave in one write to the log.
        if (more && !m_severalLinks)
            lineWithNext(line);
        else
            stepLine(link, line);
        break;
    }
    case Sent::AlreadyThere:
        ++m_tally.accepted;
        partAccepted(link, out);
        stepLine(link, QStringLiteral("Already on the server: ") + out.article.Subject);
        break;
    // No line here, as onErrorReply() has already written the server's answer.
    case Sent::Refused:
        ++m_tally.refused;
        break;
    case Sent::Unknown:
        ++m_tally.unknown;
        break;
    case Sent::NotSent:
        m_tally.failed = true;
        break;
    case Sent::Dropped:
        break;
    }
    co_return sent;
}

// Sends one article, waits for the answer and holds the outcome for its row. Dropped means that
// the connection failed before the article went out, Unknown that it failed afterwards with no
// answer, and NotSent that the run itself gave up.
Task<PostingRun::Sent> PostingRun::sendArticle(Link& link, const ArticleFields& article,
                                               qint64 rowId) {
    // What the last request left is cleared first, because the handlers fill these fields while
    // this step waits, and the checks below take them for answers to this article.
    link.postRefused = false;
    link.postCode = 0;
    link.postReply.clear();
    link.articleWentOut = false;
    OperationFlags& flags = link.flags();
    if (!flags.begin(OperationKind::Post))
        co_return Sent::NotSent;
    // Made only once the post has begun, so that a file's encoded block is in memory just for its
    // own sending.
    Result<ArticleFields> sendable = sendableArticle(article, m_signer ? &*m_signer : nullptr);
    if (!sendable) {
        flags.setState(OperationState::Failed);
        failRun(sendable.error);
        co_return Sent::NotSent;
    }
    link.lastBodyBytes = sendable.value.Body.size(); // a byte a character
    link.connection->post(std::move(sendable.value));
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    // POST is on its way: the outcomes held go to the record, when due, while the
    // server answers it.
    if (const Result<void> written = m_record->flushWhenDue(); !written) {
        link.connection->disconnectFromServer(); // the article must not go out now
        failRun(RecordWriteFailedText(written.error));
        co_return Sent::NotSent;
    }
    co_await flags.settled();

    // Hands the outcome to the record's held ones with the time the article was given to the
    // connection, not the time of the answer.
    const auto hold = [&](PostOutcome outcome, int code, const QString& reply,
                          const QString& serverId) {
        m_record->hold(rowId, {outcome, code, reply, serverId, sentAt, server(link).Host});
    };
    if (flags.state() == OperationState::Done && !link.postRefused) {
        const QString reply = flags.LastReplyText;
        const QString serverId = messageIdInReply(reply);
        // Drops the code and the blank after it: "240 Article received" is kept as "Article
        // received".
        hold(PostOutcome::Accepted, 240, reply.mid(4), serverId);
        // The arrival check looks for the id the server named, since a server may file the article
        // under its own.
        m_acceptedRows.append({rowId, serverId.isEmpty() ? article.MessageId : serverId});
        co_return Sent::Accepted;
    }
    // Looked at before the plain refusals, because a duplicate comes with a reply code too and
    // would be recorded as refused although the server has the article.
    if (link.postRefused && isDuplicateRefusal(link.postCode, link.postReply)) {
        // The id is ours alone: the server has this article from an earlier attempt.
        flags.setState(OperationState::Done);
        hold(PostOutcome::Accepted, link.postCode, link.postReply, QString());
        m_acceptedRows.append({rowId, article.MessageId});
        co_return Sent::AlreadyThere;
    }
    if (link.postCode != 0) {
        // Done means that the server turned down this article and the connection goes on. In any
        // other state the connection failed along with the reply: the row says Failed, and the
        // worker sees the state and ends the batch.
        const bool refused = flags.state() == OperationState::Done;
        hold(refused ? PostOutcome::Refused : PostOutcome::Failed, link.postCode, link.postReply,
             QString());
        co_return Sent::Refused;
    }
    if (!link.articleWentOut) // the row stays planned, for a later run or connection
        co_return isCancelled() || !m_runError.isEmpty() ? Sent::NotSent : Sent::Dropped;
    // No answer to the article: it may or may not have reached the server. The row
    // stays unknown until the next run, or another connection, looks for it.
    hold(PostOutcome::Unknown, 0, flags.LastReplyText, QString());
    co_return Sent::Unknown;
}

// Asks the server for one article. The wait runs as a Post operation, so that an error reply lands
// in postCode by way of onErrorReply(). A missing article is no such error: the request ends
// normally and statFound() is false.
Task<PostingRun::Lookup> PostingRun::statArticle(Link& link, QString messageId) {
    link.postRefused = false;
    link.postCode = 0;
    if (!link.flags().begin(OperationKind::Post))
        co_return Lookup::Lost;
    link.connection->stat(messageId);
    co_await link.flags().settled();
    if (link.postCode != 0)
        co_return Lookup::NotAsked; // the server answered, but not to STAT
    if (link.flags().state() != OperationState::Done)
        co_return Lookup::Lost;
    co_return link.connection->statFound() ? Lookup::Found : Lookup::Missing;
}

// Clears up what earlier runs of this day left in doubt, oldest first. A row found on the server
// becomes accepted, a planned one the server does not have is removed, and others go out again as
// they were. The order of posting after it relies on the record being right by then.
Task<> PostingRun::settleUnknownPosts() {
    Link& link = firstLink();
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
        const Lookup found = co_await statArticle(link, row.postedId());
        // Leaves before removeUnsent() below, which would delete planned rows that have not been
        // looked up and may have gone out.
        if (found == Lookup::Lost || isCancelled())
            co_return; // the rest stay as they are for the run after this one
        Result<void> written = Result<void>::success();
        if (found == Lookup::Found) {
            written = m_record->write(row.id, {PostOutcome::Accepted,
                                               223,
                                               QStringLiteral("found on the server"),
                                               {},
                                               {},
                                               server(link).Host});
            m_acceptedRows.append({row.id, row.postedId()});
            stepLine(QStringLiteral("Found on the server: ") + title);
        } else if (found == Lookup::Missing && row.outcome == PostOutcome::Planned) {
            written = m_record->remove(row.id); // it never went out
        } else if (const Result<ArticleFields> again = sendableArticle(row.article); !again) {
            // A part whose file has changed or gone cannot go out as it was: the server
            // does not have it, and the record says why it stays so.
            stepLine(QStringLiteral("Cannot post again: ") + title + QStringLiteral(": ") +
                     again.error);
            written = m_record->write(row.id, {PostOutcome::Failed, 0, again.error, {}, {}, {}});
        } else {
            // Sent again unchanged, Message-ID included, so that a server that did get
            // it after all refuses the copy.
            stepLine(QStringLiteral("Posting again: ") + title);
            const Sent sent = co_await sendArticle(link, row.article, row.id);
            if (sent == Sent::Accepted)
                stepLine(QStringLiteral("Article posted: ") + title);
            else if (sent == Sent::AlreadyThere)
                stepLine(QStringLiteral("Already on the server: ") + row.subject);
            // Each comparison adds 0 or 1, so just one of the three counts goes up for an article
            // that was answered or left unknown.
            m_tally.accepted += sent == Sent::Accepted || sent == Sent::AlreadyThere;
            m_tally.refused += sent == Sent::Refused;
            m_tally.unknown += sent == Sent::Unknown;
            if (sent == Sent::NotSent || sent == Sent::Dropped || sent == Sent::Unknown)
                co_return;
            // Written now, not held: what follows goes by the rows in the record, and
            // removeUnsent() takes those that still say planned.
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
    Link& link = mainLink();
    // Starts with what this run saw accepted, which includes earlier posts it settled, and adds
    // the run's accepted rows from the record that are not yet in the list, compared by row id.
    QList<QPair<qint64, QString>> rows = m_acceptedRows;
    for (const PostRow& row : m_record->acceptedInRun().value)
        if (std::none_of(rows.cbegin(), rows.cend(),
                         [&row](const auto& seen) { return seen.first == row.id; }))
            rows.append({row.id, row.postedId()});
    m_tally.arrivalTotal = int(rows.size());
    for (const auto& [rowId, postedId] : std::as_const(rows)) {
        const Lookup found = co_await statArticle(link, postedId);
        if (isCancelled())
            co_return;
        // One look-up without an answer ends the whole check, since the next would fare no better.
        // arrivalChecked stays false, and articles not reached keep their old state instead of
        // being marked missing.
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

void PostingRun::partAccepted(const Link& link, const Outgoing& out) {
    // Collects for writeFileIndex() what an accepted part adds to the NZB file, and moves the
    // progress on. Other kinds of run have no parts.
    if (m_request.mode != PostingMode::File)
        return;
    const int number = out.post.messageNumber;
    m_acceptedParts.insert(number, NzbSegment{link.lastBodyBytes, number, out.article.MessageId});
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
        // Parts this run sent itself come first, because their encoded length is known exactly.
        // Rows with a number the file does not have are passed over, as partOf() needs a valid
        // one.
        if (row.message < 1 || row.message > plan.partCount() || parts.contains(row.message))
            continue;
        parts.insert(row.message, NzbSegment{yencEstimatedLength(partOf(plan, row.message).size,
                                                                 plan.name().size()),
                                             row.message, row.postedId()});
        if (m_poster.isEmpty())
            m_poster = row.article.From;
    }
    // With nothing accepted there is no article to point to, and no NZB file is written.
    if (parts.isEmpty())
        return;
    NzbFile index;
    index.poster = m_poster;
    index.date = QDateTime::currentDateTime();
    // The index stands for the whole file under the subject of part 1, even when that part is not
    // among the accepted ones.
    index.subject = partSubject(m_request.message.Subject, plan, 1);
    for (const QString& group : m_request.message.Newsgroups.toString().split(u','))
        if (!group.trimmed().isEmpty())
            index.groups << group.trimmed();
    // A hash gives its keys in no set order; sorted, the segments follow the part numbers.
    QList<int> numbers = parts.keys();
    std::sort(numbers.begin(), numbers.end());
    for (const int number : numbers)
        index.segments << parts.value(number);
    const QString path = m_request.nzbPath.isEmpty() ? nzbPathBeside(plan.path) : m_request.nzbPath;
    const SafeWriteResult written = writeNzbFile(path, index);
    // An index with gaps is written too, and the line says so: "2 of 3 part(s)".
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
    // Whether the run ever logged on. If not, there is nothing to check, index or say goodbye to,
    // but the record is still closed and finished() still comes.
    const bool connected = firstLink().connected;
    if (connected && m_settings.checkArrival && !isCancelled())
        co_await checkArrivals();
    if (m_request.mode == PostingMode::File && connected)
        writeFileIndex();
    if (const Result<void> ended = m_record->end(); !ended) {
        m_tally.failed = true;
        stepLine(RecordWriteFailedText(ended.error));
    }
    if (connected) {
        stepLine(QStringLiteral("Disconnecting..."));
        // Every connection says goodbye at once; the run waits for each answer.
        std::vector<Link*> leaving;
        for (const auto& link : m_links) {
            if (!link->connected)
                continue;
            if (link->flags().begin(OperationKind::Disconnect))
                leaving.push_back(link.get());
            link->connection->disconnectFromServer(); // cancelled: no waiting for the answer
        }
        // Waiting starts only after each link has been told to leave, so that the goodbyes overlap
        // and the slowest sets the time.
        for (Link* link : leaving)
            co_await link->flags().settled();
        stepLine(QStringLiteral("Disconnected from newsgroup host."));
    }
    if (!m_signalName.isEmpty())
        AddStatusLine(QStringLiteral("Stopped by signal %1.").arg(m_signalName));
    // failRun() cancels the links too, so a cancel with a run error is a failure and not the
    // user's wish.
    m_tally.cancelled = isCancelled() && m_runError.isEmpty();
    setWorking(false);
    emit finished();
}

void PostingRun::stop() {
    if (!m_working)
        return;
    // The line comes before the cancel, which may carry the run to its end inside the call;
    // afterwards it would stand below the closing lines.
    AddStatusLine(QStringLiteral("User aborted!")); // a failed log write drops the line
    cancel();
}

void PostingRun::stopBySignal(const QString& signalName) {
    // The first signal's name is kept for the line endRun() writes; a second one only cancels
    // again.
    if (m_working && m_signalName.isEmpty())
        m_signalName = signalName;
    cancel();
}

void PostingRun::cancel() {
    if (!m_working)
        return;
    cancelLinks();
}

// Writes the server's error line and settles the operation it belongs to. An error during a log-on
// or a goodbye fails it, while one during a post concerns that article alone.
void PostingRun::onErrorReply(Link& link, int code, const QString& text) {
    const QString reply = QString::number(code) + u' ' + text;
    AddStatusLine(linkLine(link, isErrorReplyCode(code) ? QStringLiteral("Returned Error: ") + reply
                                                        : UnexpectedReplyText(reply)));
    OperationFlags& flags = link.flags();
    switch (flags.PendingOperation) {
    case OperationKind::Connect:
    case OperationKind::Disconnect:
        flags.setState(OperationState::Failed);
        break;
    case OperationKind::Post:
        // The server refused this article; the run goes on with the next one.
        link.postRefused = true;
        // Code and text are stored before the state changes, because the waiting step reads them
        // as soon as it goes on.
        link.postCode = code;
        link.postReply = text;
        flags.setState(OperationState::Done);
        break;
    default:
        break;
    }
}
