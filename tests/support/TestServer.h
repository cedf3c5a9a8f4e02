#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <optional>

// The local INN instance that scripts/news-server runs for the tests. Ports come from
// TARNWELL_NNTP_PORT_BASE (default 11119): innd on the base, a plain reader (STARTTLS
// offered) on base + 1, an implicit-TLS reader on base + 2. Anyone on loopback may read
// and list; posting needs the log-on below. Tests that need the server fail when it
// is not running: they never skip.
namespace TestServer {

int portBase();
QString innRoot(); // INN_ROOT, or /tmp/tarnwell-inn-<base>
quint16 inndPort();
quint16 plainPort();
quint16 tlsPort();

QString plainHost();    // "127.0.0.1:<base+1>": the certificate also names 127.0.0.1
QString starttlsHost(); // "localhost:<base+1>"
QString tlsHost();      // "nntps://localhost:<base+2>"

QString userName();
QString password();

// The test CA that signed the server's certificate.
QList<QSslCertificate> caCertificates();

// Groups the server holds, with their active-file marks (LIST ACTIVE shows them as is).
// local.test, local.test2 and local.test3 take posts; local.noposting has flag n.
QStringList testGroups();

// Creates groups on the server with "ctlinnd newgroup" (flag y), as its operator
// would: they show in NEWGROUPS from now on. Fails the test when ctlinnd fails.
// removeGroups takes them away again ("ctlinnd rmgroup").
void createGroups(const QStringList& names);
void removeGroups(const QStringList& names);
// Group names no earlier run used: "local.new.<tag>.<time><random>.<i>".
QStringList uniqueGroupNames(const QString& tag, int count);

// True when the plain reader answers with a greeting; otherwise why not.
bool isRunning(QString* why = nullptr);

// A Message-ID no earlier run used: "<tag.time.random@tarnwell.test>".
QString uniqueMessageId(const QString& tag);

// "prefix-" and eight random hex digits: put into the subjects a test posts, it tells
// them from those of earlier runs on the same server.
QString uniqueTag(const QString& prefix);

// The article as stored, read with ARTICLE over a blocking socket: headers, blank line
// and body with CR LF line ends, dot-unstuffed, without the closing ".". Waits up to
// 30 seconds for it to show up; nullopt when it never does.
std::optional<QByteArray> readArticle(const QString& messageId);

// The reply to BODY for the article exactly as the server sent it: the status line,
// the dot-stuffed body and the closing "." line. Waits like readArticle.
std::optional<QByteArray> readRawBody(const QString& messageId);
// The value of one header of an article (first occurrence, unfolded), or a null
// QByteArray when it is missing.
QByteArray headerValue(const QByteArray& article, const QByteArray& name);

// The body of an article (after the first empty line).
QByteArray body(const QByteArray& article);

// Subject and Message-ID of the group's articles from number from on, in article-number
// order (the order the server took them in), read with OVER over a plain anonymous
// session. A test reads only what arrived after its start: the group keeps every
// article that the tests and benchmarks ever posted to it.
QList<QPair<QString, QString>> overview(const QString& group, qint64 from);
// The number the group's next article will get.
qint64 nextArticleNumber(const QString& group);

} // namespace TestServer
