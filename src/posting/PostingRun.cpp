#include "PostingRun.h"

#include "editor/DayRules.h"

#include "common/TimeStamp.h"
#include "nntp/NntpReplies.h"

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
    }
    return posts;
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
    connect(&m_client, &NewsClient::StatusText, this, &PostingRun::onStatusText);
    connect(&m_client, &NewsClient::ErrorReply, this, &PostingRun::onErrorReply);
    connect(&m_client, &NewsClient::ActionComplete, this, &PostingRun::onActionComplete);
    connect(&m_client, &NewsClient::ArticleSent, this, &PostingRun::onArticleSent);
    connect(&m_shownLines, &LineBundler::lines, this, &PostingRun::statusLines);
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
        failOnLog();
}

void PostingRun::failOnLog() {
    m_flags.LastReplyText = LogFailureText(m_log.path(), m_lastLogWrite.error);
    m_flags.setState(OperationState::Failed);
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
    }
    setWorking(true);

    m_client.UserName = m_project.Config.UserName;
    m_client.Password = m_project.Config.Password;
    m_client.Host = m_project.Config.Host;

    stepLine(QStringLiteral("Logging on to newsgroup host."));
    m_flags.begin(OperationKind::Connect);
    m_client.setAction(NewsClient::Connect);
    co_await m_flags.settled();

    if (m_flags.state() == OperationState::Failed) {
        m_connectFailed = true;
        if (!m_stopped)
            stepLine(QStringLiteral("Connection failed! Check config settings. ") +
                     m_flags.LastReplyText);
        setWorking(false);
        emit finished();
        co_return;
    }

    stepLine(QStringLiteral("Connected to newsgroup host!"));
    openRecord();
    co_await settleUnknownPosts();
    QList<PlannedPost> posts = plannedPosts(m_project, m_request);
    const int day = m_request.batchDay;
    if (m_record && m_request.mode == PostingMode::DayBatch && m_request.resume) {
        // A resumed batch belongs to the run it finishes.
        if (const auto run = m_record->latestRun(m_project.Name, day, int(m_request.mode))) {
            m_runId = run->id;
            posts = postsLeft(posts, m_record->acceptedSince(m_project.Name, day, run->started));
        }
    }
    if (m_record && m_runId == 0)
        m_runId = m_record->startRun(m_project.Name, day, int(m_request.mode));

    if (m_request.resume && posts.isEmpty()) {
        stepLine(QStringLiteral("Nothing to resume."));
    } else {
        const QList<Outgoing> outgoing = prepare(posts);
        switch (m_request.mode) {
        case PostingMode::Single:
            co_await PostArticle(outgoing.first());
            break;
        case PostingMode::DayBatch:
            co_await postEach(outgoing, QStringLiteral("Error during post! "),
                              QStringLiteral("Batch completed."));
            break;
        case PostingMode::Bulk:
            // No work groups: nothing is posted and no further line is shown.
            if (!outgoing.isEmpty())
                co_await postEach(outgoing, QStringLiteral("Error during bulk post! "),
                                  QStringLiteral("BULK POST COMPLETED!!!"));
            break;
        }
    }
    writeOutcome(); // the last post's
    if (m_settings.checkArrival && !m_stopped)
        co_await checkArrivals();

    stepLine(QStringLiteral("Disconnecting..."));
    m_flags.begin(OperationKind::Disconnect);
    m_client.setAction(NewsClient::Disconnect);
    co_await m_flags.settled();
    stepLine(QStringLiteral("Disconnected from newsgroup host."));
    if (m_record && m_runId > 0)
        m_record->removePlanned(m_runId);
    // The record's connection belongs to the thread that ran the run.
    m_record.reset();
    setWorking(false);
    emit finished();
}

QList<PostingRun::Outgoing> PostingRun::prepare(const QList<PlannedPost>& posts) {
    QList<Outgoing> outgoing;
    QList<PostRow> rows;
    const QDateTime now = QDateTime::currentDateTime();
    for (const PlannedPost& post : posts) {
        Outgoing out{post, {}, 0};
        if (post.error.isEmpty()) {
            // Everything drawn for the article, its Message-ID included; the body itself
            // joins it when it is sent (the trailer, if any, waits in Body).
            out.article =
                composeArticleFields(m_project, post.message.Newsgroups, post.message.Subject,
                                     QString(), m_draw, now, uniqueIdPart());
            if (m_record)
                rows.append(plannedRow(post, out.article.MessageId));
        }
        outgoing.append(out);
    }
    if (rows.isEmpty())
        return outgoing;
    const QList<qint64> ids = m_record->addPosts(rows);
    if (ids.isEmpty())
        return outgoing; // no record of this run: it posts all the same
    auto id = ids.cbegin();
    for (Outgoing& out : outgoing)
        if (out.post.error.isEmpty())
            out.rowId = *id++;
    return outgoing;
}

PostRow PostingRun::plannedRow(const PlannedPost& post, const QString& messageId) const {
    PostRow row;
    row.run = m_runId;
    row.project = m_project.Name;
    row.day = m_request.batchDay;
    row.message = post.messageNumber;
    row.newsgroups = post.message.Newsgroups;
    row.subject = post.message.Subject;
    row.messageId = messageId;
    row.outcome = PostOutcome::Planned;
    row.bodyKey = bodyKey(post.message.Body);
    return row;
}

Task<> PostingRun::postEach(QList<Outgoing> posts, QString errorText, QString completedText) {
    for (qsizetype i = 0; i < posts.size(); ++i) {
        const Outgoing& out = posts.at(i);
        if (out.post.error.isEmpty()) {
            co_await PostArticle(out, i + 1 < posts.size() ? &posts.at(i + 1) : nullptr);
        } else {
            m_flags.LastReplyText = out.post.error;
            m_flags.setState(OperationState::Failed);
            ++m_refused;
        }
        if (m_flags.state() == OperationState::Failed) {
            unmarkUnsent();
            stepLine(errorText + m_flags.LastReplyText);
            countLine();
            co_return;
        }
    }
    stepLine(completedText);
    countLine();
}

void PostingRun::countLine() {
    stepLine(QStringLiteral("Articles accepted: %1, refused: %2.").arg(m_accepted).arg(m_refused));
}

Task<> PostingRun::PostArticle(Outgoing out, const Outgoing* next) {
    if (!AddStatusLine(QStringLiteral("Attempting to post article..."))) {
        // An error inside the post abandons it before anything is sent.
        failOnLog();
        ++m_refused;
        co_return;
    }
    const bool marked = m_marked && m_marked->rowId == out.rowId;
    if (marked) {
        m_client.Article = std::exchange(m_marked, std::nullopt)->article;
    } else {
        QString superseded;
        if (m_settings.supersede && m_record) {
            writeOutcome(); // the article before may be the one superseded
            superseded =
                m_record->lastAcceptedId(m_project.Name, m_request.batchDay, out.post.messageNumber,
                                         out.post.message.Newsgroups);
        }
        m_client.Article = articleToSend(out, superseded, QDateTime::currentDateTime());
    }
    // The next article can be drawn up and marked while the server takes this one,
    // unless it names the article it supersedes, which may be this one.
    const bool markNext =
        next && next->rowId > 0 && next->post.error.isEmpty() && !m_settings.supersede && m_record;
    m_markWhenSent = markNext ? next : nullptr;
    const bool accepted = co_await sendArticle(out.rowId, true, marked);
    m_markWhenSent = nullptr;
    emit postFinished(m_client.Article, accepted);
    if (accepted) {
        ++m_accepted;
        const QString line = QStringLiteral("Article posted: ") + m_client.Article.Subject + u'<' +
                             m_client.Article.Newsgroups + u'>';
        // Another article follows at once: its "Attempting" line (or the run's error
        // line) is the next line, and the two leave in one write to the log.
        if (next)
            lineWithNext(line);
        else
            stepLine(line);
    } else {
        ++m_refused;
    }
}

ArticleFields PostingRun::articleToSend(const Outgoing& out, const QString& superseded,
                                        const QDateTime& now) const {
    ArticleFields article = out.article;
    article.Body.prepend(out.post.message.Body.toString());
    article.Date = articleDateText(now);
    addSendHeaders(article, m_settings, superseded, out.post, now);
    return article;
}

Task<bool> PostingRun::sendArticle(qint64 rowId, bool planned, bool marked) {
    m_postRefused = false;
    m_postCode = 0;
    m_postReply.clear();
    m_flags.begin(OperationKind::Post);
    m_client.post();
    QDateTime sentAt; // a resent row keeps the time it was first sent
    if (planned && m_record && rowId > 0) {
        sentAt = QDateTime::currentDateTimeUtc();
        // POST is on its way; the article follows the server's go-ahead, which this
        // thread reads only after the row says the article is sent: a run that dies
        // from here on leaves an unknown outcome behind, which the next run looks up.
        // A row marked while the article before it was with the server says so
        // already; otherwise it is marked now.
        if (!marked)
            markSent(rowId, m_client.Article);
    }
    co_await m_flags.settled();

    const QString sentId = m_client.Article.MessageId;
    auto record = [this, rowId, sentAt](PostOutcome outcome, int code, const QString& reply,
                                        const QString& serverId) {
        recordOutcome(rowId, {outcome, code, reply, serverId, sentAt});
    };
    auto accept = [this, rowId](const QString& postedId) {
        if (rowId > 0)
            m_acceptedRows.append({rowId, postedId});
    };

    if (m_flags.state() == OperationState::Done && !m_postRefused) {
        const QString reply = m_flags.LastReplyText;
        const QString serverId = messageIdInReply(reply);
        record(PostOutcome::Accepted, 240, reply.mid(4), serverId);
        accept(serverId.isEmpty() ? sentId : serverId);
        co_return true;
    }
    if (m_flags.state() == OperationState::Done && isDuplicateRefusal(m_postCode, m_postReply)) {
        // The server has an article of this id: ours, sent before, when it is there.
        const int code = m_postCode;
        const QString reply = m_postReply;
        const std::optional<bool> found = co_await statArticle(sentId);
        if (found && *found) {
            m_flags.setState(OperationState::Done);
            record(PostOutcome::Accepted, code, reply, sentId);
            accept(sentId);
            co_return true;
        }
        if (found)
            m_flags.setState(OperationState::Done);
        record(PostOutcome::Refused, code, reply, QString());
        co_return false;
    }
    if (m_postCode != 0) {
        const bool refused = m_flags.state() == OperationState::Done;
        record(refused ? PostOutcome::Refused : PostOutcome::Failed, m_postCode, m_postReply,
               QString());
        co_return false;
    }
    // No answer to the article: it may or may not have reached the server. The row
    // stays unknown until the next run looks for it.
    record(PostOutcome::Unknown, 0, m_flags.LastReplyText, QString());
    co_return false;
}

void PostingRun::recordOutcome(qint64 rowId, const Outcome& outcome) {
    writeOutcome();
    if (m_record && rowId > 0)
        m_unwrittenOutcome = {rowId, outcome};
}

void PostingRun::onArticleSent() {
    const Outgoing* next = std::exchange(m_markWhenSent, nullptr);
    if (!next) {
        writeOutcome();
        return;
    }
    // A run that dies from here on leaves the next row unknown although its article
    // may not have gone out: the next run looks it up, and sends it when the server
    // does not have it.
    Marked marked{next->rowId, articleToSend(*next, QString(), QDateTime::currentDateTime())};
    if (markSent(marked.rowId, marked.article))
        m_marked = std::move(marked);
}

bool PostingRun::markSent(qint64 rowId, const ArticleFields& article) {
    // With the outcome of the article before, if it is still held: one commit, and
    // the two rows most often share a page.
    return m_record->writeTogether([&] {
        writeOutcome();
        return m_record->markSent(rowId, article);
    });
}

void PostingRun::unmarkUnsent() {
    if (const auto marked = std::exchange(m_marked, std::nullopt); marked && m_record)
        m_record->unmarkSent(marked->rowId);
}

void PostingRun::writeOutcome() {
    if (!m_unwrittenOutcome)
        return;
    const auto [rowId, o] = *std::exchange(m_unwrittenOutcome, std::nullopt);
    if (m_record)
        m_record->setOutcome(rowId, o.outcome, o.code, o.reply, o.serverId, o.sentAt);
}

Task<std::optional<bool>> PostingRun::statArticle(QString messageId) {
    m_postRefused = false;
    m_flags.begin(OperationKind::Post);
    m_client.stat(messageId);
    co_await m_flags.settled();
    if (m_flags.state() != OperationState::Done || m_postRefused)
        co_return std::nullopt;
    co_return m_client.statFound();
}

void PostingRun::openRecord() {
    if (m_recordPath.isEmpty())
        return;
    m_record = std::make_unique<PostRecord>(m_recordPath);
    if (!m_record->isOpen()) {
        stepLine(QStringLiteral("The post record cannot be opened: ") + m_record->error());
        m_record.reset();
        return;
    }
    if (const int keepDays = recordKeepDays(); keepDays > 0)
        m_record->prune(keepDays);
}

Task<> PostingRun::settleUnknownPosts() {
    if (!m_record)
        co_return;
    const QList<PostRow> rows = m_record->unresolved(m_project.Name, m_request.batchDay);
    if (rows.isEmpty())
        co_return;
    stepLine(QStringLiteral("Looking up %1 earlier article(s) whose posting was not confirmed.")
                 .arg(rows.size()));
    for (const PostRow& row : rows) {
        const QString title = row.subject + u'<' + row.newsgroups + u'>';
        const std::optional<bool> found = co_await statArticle(row.messageId);
        if (!found || m_stopped)
            co_return; // the rest stay unknown for the run after this one
        if (*found) {
            m_record->setOutcome(row.id, PostOutcome::Accepted, 223,
                                 QStringLiteral("found on the server"), QString());
            m_acceptedRows.append({row.id, row.messageId});
            stepLine(QStringLiteral("Found on the server: ") + title);
            continue;
        }
        if (row.outcome == PostOutcome::Planned) {
            // Its run ended before sending it (or a power cut took back its mark of
            // being sent, and it did not arrive): there is nothing to settle.
            m_record->removePost(row.id);
            continue;
        }
        // Sent again unchanged, Message-ID included, so that a server that did get it
        // after all refuses the copy.
        stepLine(QStringLiteral("Posting again: ") + title);
        m_client.Article = row.article;
        if (co_await sendArticle(row.id, false)) {
            ++m_accepted;
            stepLine(QStringLiteral("Article posted: ") + title);
        } else {
            ++m_refused;
        }
        if (m_flags.state() == OperationState::Failed)
            co_return;
    }
}

Task<> PostingRun::checkArrivals() {
    m_arrivalChecked = true;
    // A resumed batch is checked whole: what its earlier part posted too.
    QList<QPair<qint64, QString>> rows = m_acceptedRows;
    if (m_record && m_runId > 0) {
        for (const PostRow& row : m_record->acceptedInRun(m_runId))
            if (std::none_of(rows.cbegin(), rows.cend(),
                             [&row](const auto& seen) { return seen.first == row.id; }))
                rows.append({row.id, row.postedId()});
    }
    m_arrivalTotal = int(rows.size());
    for (const auto& [rowId, postedId] : std::as_const(rows)) {
        const std::optional<bool> found = co_await statArticle(postedId);
        if (!found)
            break; // what could not be asked counts as not arrived
        if (m_record)
            m_record->setArrival(rowId, *found ? Arrival::Arrived : Arrival::Missing);
        if (*found)
            ++m_arrived;
    }
    stepLine(QStringLiteral("Arrived: %1 of %2.").arg(m_arrived).arg(m_arrivalTotal));
}

void PostingRun::stop() {
    if (!m_working || m_stopped)
        return;
    m_stopped = true;
    m_flags.stop(OperationState::Failed);
    AddStatusLine(QStringLiteral("Stopped by the user.")); // a failed log write drops the line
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
