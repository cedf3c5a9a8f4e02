#include "PostingRun.h"

#include "editor/DayRules.h"

#include "common/TimeStamp.h"

QList<PlannedPost> PlannedPosts(const Project& project, const PostingRequest& request) {
    QList<PlannedPost> posts;
    switch (request.mode) {
    case PostingMode::Single:
        posts.append(PlannedPost{request.message, {}});
        break;
    case PostingMode::DayBatch: {
        if (request.batchDay < 0 || request.batchDay >= DayCount)
            break;
        const DaySlot& day = project.Days.at(request.batchDay);
        for (const QString& entry : day.Batch) {
            if (const int index = BatchEntryIndex(day, entry); index >= 0)
                posts.append(PlannedPost{day.Messages.at(index), {}});
            else
                posts.append(PlannedPost{
                    {}, QStringLiteral("The batch entry names no message of the day: ") + entry});
        }
        break;
    }
    case PostingMode::Bulk:
        for (const QString& group : project.WorkGroups)
            posts.append(PlannedPost{{group, request.message.Subject, request.message.Body}, {}});
        break;
    }
    return posts;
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
}

bool PostingRun::AddStatusLine(const QString& text) {
    emit statusLine(TimeStamped(text));
    m_lastLogWrite = m_log.append(text);
    return m_lastLogWrite.ok;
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
    m_working = working;
    emit workingChanged(working);
}

void PostingRun::RunPosting() {
    if (m_started)
        return;
    m_started = true;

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
    m_flags.begin(PendingOperation::Connect);
    m_client.setAction(NewsClient::Connect);
    m_flags.WaitWhilePending();

    if (m_flags.state() == OperationState::Failed) {
        m_connectFailed = true;
        stepLine(QStringLiteral("Connection failed! Check config settings. ") +
                 m_flags.LastReplyText);
        setWorking(false);
        return;
    }

    stepLine(QStringLiteral("Connected to newsgroup host!"));
    const QList<PlannedPost> posts = PlannedPosts(m_project, m_request);
    switch (m_request.mode) {
    case PostingMode::Single: {
        const Message& message = posts.first().message;
        PostArticle(message.Newsgroups, message.Subject, message.Body);
        break;
    }
    case PostingMode::DayBatch:
        postEach(posts, QStringLiteral("Error during post! "), QStringLiteral("Batch completed."));
        break;
    case PostingMode::Bulk:
        // No work groups: nothing is posted and no further line is shown.
        if (!posts.isEmpty())
            postEach(posts, QStringLiteral("Error during bulk post! "),
                     QStringLiteral("BULK POST COMPLETED!!!"));
        break;
    }

    stepLine(QStringLiteral("Disconnecting..."));
    m_flags.begin(PendingOperation::Disconnect);
    m_client.setAction(NewsClient::Disconnect);
    m_flags.WaitWhilePending();
    stepLine(QStringLiteral("Disconnected from newsgroup host."));
    setWorking(false);
}

void PostingRun::postEach(const QList<PlannedPost>& posts, const QString& errorText,
                          const QString& completedText) {
    for (const PlannedPost& post : posts) {
        if (post.error.isEmpty()) {
            PostArticle(post.message.Newsgroups, post.message.Subject, post.message.Body);
        } else {
            m_flags.LastReplyText = post.error;
            m_flags.setState(OperationState::Failed);
            ++m_refused;
        }
        if (m_flags.state() == OperationState::Failed) {
            stepLine(errorText + m_flags.LastReplyText);
            countLine();
            return;
        }
    }
    stepLine(completedText);
    countLine();
}

void PostingRun::countLine() {
    stepLine(QStringLiteral("Articles accepted: %1, refused: %2.").arg(m_accepted).arg(m_refused));
}

void PostingRun::PostArticle(const QString& newsgroups, const QString& subject,
                             const QString& body) {
    if (!AddStatusLine(QStringLiteral("Attempting to post article..."))) {
        // An error inside the post abandons it before anything is sent.
        failOnLog();
        ++m_refused;
        return;
    }
    m_client.Article = ComposeArticleFields(m_project, newsgroups, subject, body, m_draw,
                                            QDateTime::currentDateTime(), UniqueIdPart());
    m_postRefused = false;
    m_flags.begin(PendingOperation::Post);
    m_client.Post();
    m_flags.WaitWhilePending();

    const bool accepted = m_flags.state() == OperationState::Done && !m_postRefused;
    emit postFinished(m_client.Article, accepted);
    if (accepted) {
        ++m_accepted;
        stepLine(QStringLiteral("Article posted: ") + m_client.Article.Subject + u'<' +
                 m_client.Article.Newsgroups + u'>');
    } else {
        ++m_refused;
    }
}

void PostingRun::Stop() {
    m_flags.setState(OperationState::Failed);
    AddStatusLine(QStringLiteral("User aborted!")); // a failed log write drops the line
}

void PostingRun::onStatusText(const QString& text) {
    m_flags.LastReplyText = text;
}

void PostingRun::onErrorReply(int code, const QString& text) {
    AddStatusLine(QStringLiteral("Returned Error: ") + QString::number(code) + u' ' + text);
    switch (m_flags.pending) {
    case PendingOperation::Connect:
    case PendingOperation::Disconnect:
        m_flags.setState(OperationState::Failed);
        break;
    case PendingOperation::Post:
        // The server refused this article; the run goes on with the next one.
        m_postRefused = true;
        m_flags.setState(OperationState::Done);
        break;
    default:
        break;
    }
}

void PostingRun::onActionComplete(bool failed) {
    m_flags.setState(failed ? OperationState::Failed : OperationState::Done);
}
