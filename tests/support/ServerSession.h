#pragma once

#include "nntp/NewsClient.h"
#include "support/ClientRecorder.h"

#include <optional>

// A news client logged on to the test server (TestServer.h), for tests that post a few
// articles and look them up with STAT.
class ServerSession {
public:
    ServerSession();

    // Connects and logs on; true when that worked.
    bool connect();
    // True when the server accepted the article (240).
    bool post(const ArticleFields& fields);
    // STAT: true for 223, false for 430, nullopt when no answer came.
    std::optional<bool> has(const QString& messageId);
    // Everything the client said about the last request, for failure messages.
    QString lastText() const;

private:
    NewsClient m_client;
    ClientRecorder m_recorder;
};
