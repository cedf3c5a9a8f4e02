/*
 * Drives one NewsClient through a ClientRecorder: each request starts in a lambda that the
 * recorder runs, and is then judged by what was recorded. The constructor sets log-on, host and CA
 * certificates, so they are in place before connect().
 */
#include "support/ServerSession.h"

#include "support/TestServer.h"

ServerSession::ServerSession()
    : m_recorder(m_client) {
    m_client.UserName = TestServer::userName();
    m_client.Password = TestServer::password();
    m_client.Host = TestServer::starttlsHost();
    m_client.addCaCertificates(TestServer::caCertificates());
    m_client.setServerSettingsReader([](const QString&) { return ServerSettings{}; });
}

bool ServerSession::connect() {
    return m_recorder.run([this] { m_client.setAction(NewsClient::Connect); }) &&
           m_recorder.completions == QList<bool>{false};
}

bool ServerSession::post(const ArticleFields& fields) {
    m_client.Article = fields;
    return m_recorder.run([this] { m_client.post(); }) && m_recorder.errors.isEmpty() &&
           m_recorder.completions == QList<bool>{false};
}

std::optional<bool> ServerSession::has(const QString& messageId) {
    // Exactly one completion, holding false, counts as an answer; an empty list, a true or a
    // second entry gives nullopt.
    if (!m_recorder.run([&] { m_client.stat(messageId); }) ||
        m_recorder.completions != QList<bool>{false})
        return std::nullopt;
    return m_client.statFound();
}

QString ServerSession::lastText() const {
    return m_recorder.allTexts().join(u'\n');
}
