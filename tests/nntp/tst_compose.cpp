/*
 * Composes articles with composeArticleFields, randomTrailer, messageIdFor, uniqueIdPart and
 * articleDateText and compares the results with written-out texts, with no server or network. Each
 * table pairs a _data function with the test of the same name, which runs once for each row.
 * Chance is kept under control in two ways: a RandomDraw built from a list plays back those values
 * in order, and one built from a number is a seeded generator whose results repeat. Scripted draws
 * pin the edges of a pick, while seeded loops show that the whole range is reached.
 */
#include "nntp/ArticleComposer.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

namespace {

// Sets only the choices that concern sender and organization. Everything else keeps Project's
// defaults, so a test that wants the random trailer switches AddRandomCharacters on afterwards.
Project projectWith(bool randomLists, const QString& sender, const QStringList& senders,
                    const QString& organization, const QStringList& organizations) {
    Project project;
    project.Config.UseRandomLists = randomLists ? 1 : 0;
    project.Config.SenderAddress = sender;
    project.Config.Organization = organization;
    project.Senders = senders;
    project.Organizations = organizations;
    return project;
}

// A fixed offset of -25200 seconds, not a named zone, so the expected text is the same on every
// machine.
const QDateTime sample(QDate(1997, 3, 15), QTime(14, 30, 12), QTimeZone(-7 * 3600));

} // namespace

class TestCompose : public QObject {
    Q_OBJECT
private slots:
    // Sender, id domain and Organization line; the draws are scripted so that each
    // row puts r where a pick has its edge (sender drawn first, organization second).
    void senderAndOrganization_data() {
        QTest::addColumn<bool>("randomLists");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QStringList>("organizations");
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("header");

        const QStringList three{"a@one.example", "b@two.example", "c@three.example"};
        const QStringList orgs{"Org One", "Org Two"};
        QTest::newRow("lists off: configured texts, lists ignored")
            << false << "me@home.example" << three << "Home" << orgs << QList<double>{0.9}
            << "me@home.example"
            << "home.example"
            << "Organization: Home";
        // The header line is still produced when its text is empty, down to the blank after the
        // colon.
        QTest::newRow("lists off, empty organization")
            << false << "me@home.example" << QStringList{} << "" << QStringList{}
            << QList<double>{0.0} << "me@home.example"
            << "home.example"
            << "Organization: ";
        // From may stay empty, but a Message-ID needs something after its @, so the fallback
        // domain steps in.
        QTest::newRow("lists off, empty sender stays empty")
            << false << "" << QStringList{} << "X" << QStringList{} << QList<double>{0.0} << ""
            << "tarnwell.invalid"
            << "Organization: X";
        QTest::newRow("nothing after @") << false << "me@" << QStringList{} << "X" << QStringList{}
                                         << QList<double>{0.0} << "me@"
                                         << "tarnwell.invalid"
                                         << "Organization: X";
        QTest::newRow("no @: taken whole") << false << "localhost" << QStringList{} << "X"
                                           << QStringList{} << QList<double>{0.0} << "localhost"
                                           << "localhost"
                                           << "Organization: X";
        // Unlike "localhost" above, this text holds a blank and cannot stand in a Message-ID, so
        // only From keeps it.
        QTest::newRow("no @ and a blank: no id domain")
            << false << "John Smith" << QStringList{} << "X" << QStringList{} << QList<double>{0.0}
            << "John Smith"
            << "tarnwell.invalid"
            << "Organization: X";
        // The domain ends before the closing bracket; taking all that follows the @ would give
        // "mail.example>" and break the id.
        QTest::newRow("display name form")
            << false << "Ann <ann@mail.example>" << QStringList{} << "X" << QStringList{}
            << QList<double>{0.0} << "Ann <ann@mail.example>"
            << "mail.example"
            << "Organization: X";
        // With the lists on, the configured sender and organization are not used even when the
        // lists have nothing to offer.
        QTest::newRow("lists on, both empty: placeholders")
            << true << "me@home.example" << QStringList{} << "Home" << QStringList{}
            << QList<double>{0.5} << "poster@tarnwell.invalid"
            << "tarnwell.invalid"
            << "Organization: <no organization>";
        QTest::newRow("lists on, r=0 picks the first")
            << true << "" << three << "" << orgs << QList<double>{0.0, 0.0} << "a@one.example"
            << "one.example"
            << "Organization: Org One";
        // Int(3*0.9999999+1) is Int(3.9999997), so 3, and Int(2*0.9999999+1) is 2: as r stays
        // below 1, a pick cannot run past the end of its list.
        QTest::newRow("lists on, r just under 1 picks the last")
            << true << "" << three << "" << orgs << QList<double>{0.9999999, 0.9999999}
            << "c@three.example"
            << "three.example"
            << "Organization: Org Two";
        QTest::newRow("lists on, Int(3*0.5+1)=2, Int(2*0.49+1)=1")
            << true << "" << three << "" << orgs << QList<double>{0.5, 0.49} << "b@two.example"
            << "two.example"
            << "Organization: Org One";
    }
    void senderAndOrganization() {
        QFETCH(bool, randomLists);
        QFETCH(QString, sender);
        QFETCH(QStringList, senders);
        QFETCH(QString, organization);
        QFETCH(QStringList, organizations);
        QFETCH(QList<double>, draws);
        QFETCH(QString, from);
        QFETCH(QString, domain);
        QFETCH(QString, header);

        const Project project =
            projectWith(randomLists, sender, senders, organization, organizations);
        // One draw object serves the whole article, so the order in which the composer asks for
        // values decides which pick gets which number.
        RandomDraw draw(draws);
        const ArticleFields a = composeArticleFields(project, "alt.test", "Subj", "Body\r\n", draw,
                                                     sample, "150397.uniq");
        QCOMPARE(a.From, from);
        QCOMPARE(a.Domain, domain);
        QCOMPARE(a.Header0, header);
        // The id joins the unique part passed in with the domain found for the sender, so a wrong
        // domain shows up here as well.
        QCOMPARE(a.MessageId, "<150397.uniq@" + domain + ">");
        QCOMPARE(a.Body, QStringLiteral("Body\r\n")); // trailer flag off: body unchanged
        QCOMPARE(a.Subject, QStringLiteral("Subj"));
        QCOMPARE(a.Newsgroups, QStringLiteral("alt.test"));
        QCOMPARE(a.Option, 0);
        QVERIFY(a.OptionText.isEmpty());
    }

    // A seeded generator: a one-entry list always gives its entry, longer lists reach
    // every entry, and the same seed composes the same article.
    void seededPicks() {
        Project one = projectWith(true, "", {"only@one.example"}, "", {"Only Org"});
        Project many = projectWith(true, "", {"a@x.example", "b@x.example", "c@x.example"}, "",
                                   {"O1", "O2", "O3", "O4"});
        // Both projects share this generator and it is not restarted between rounds, so each
        // article gets fresh values.
        RandomDraw draw(42);
        QSet<QString> senders, orgs;
        for (int i = 0; i < 200; ++i) {
            const ArticleFields a = composeArticleFields(one, "g", "s", "b", draw, sample, "u");
            QCOMPARE(a.From, QStringLiteral("only@one.example"));
            QCOMPARE(a.Header0, QStringLiteral("Organization: Only Org"));
            const ArticleFields m = composeArticleFields(many, "g", "s", "b", draw, sample, "u");
            senders << m.From;
            orgs << m.Header0;
        }
        // An exact size checks two things: every entry was reached, and no other value, such as a
        // placeholder, slipped in.
        QCOMPARE(senders.size(), 3);
        QCOMPARE(orgs.size(), 4);

        // With the trailer on, the comparison of bodies covers its draws too, not just the two
        // list picks.
        many.Config.AddRandomCharacters = 1;
        // Two generators, since a second article from the same one would continue the sequence
        // instead of starting it again.
        RandomDraw first(7), second(7);
        const ArticleFields a = composeArticleFields(many, "g", "s", "b", first, sample, "u");
        const ArticleFields b = composeArticleFields(many, "g", "s", "b", second, sample, "u");
        QCOMPARE(a.From, b.From);
        QCOMPARE(a.Header0, b.Header0);
        QCOMPARE(a.Body, b.Body);
    }

    void trailerEdges() {
        // k draw first, then one draw per character.
        RandomDraw low(QList<double>{0.0, 0.0, 0.4, 0.9999});
        // The draw of 0.0 gives the fewest CRs, four. Then 0.0, 0.4 and 0.9999 fall in the first,
        // second and last third and give "<", "=" and ">". The script is used up by then, and its
        // last value repeats for the 17 characters that make up the 20.
        QCOMPARE(randomTrailer(low), QString(4, u'\r') + "<=>" + QString(17, u'>'));
        RandomDraw high(QList<double>{0.9999, 0.34});
        // 0.9999 gives the most CRs, eight, and 0.34 lies just above one third, so it already
        // yields "=" and not "<".
        QCOMPARE(randomTrailer(high), QString(8, u'\r') + QString(20, u'='));
    }

    void trailerSeeded() {
        Project project = projectWith(false, "me@h.example", {}, "", {});
        project.Config.AddRandomCharacters = 1;
        RandomDraw draw(2024);
        const QRegularExpression shape(QStringLiteral("^Body\\r\\n(\\r{4,8})([<=>]{20})$"));
        QSet<int> crCounts;
        QSet<QChar> chars;
        for (int i = 0; i < 300; ++i) {
            const ArticleFields a =
                composeArticleFields(project, "g", "s", "Body\r\n", draw, sample, "u");
            const QRegularExpressionMatch m = shape.match(a.Body);
            // Percent-encoding makes the CRs visible in the failure message, where a terminal
            // would swallow them.
            QVERIFY2(m.hasMatch(), qPrintable(a.Body.toUtf8().toPercentEncoding()));
            crCounts << int(m.capturedLength(1));
            for (QChar c : m.captured(2))
                chars << c;
        }
        // 300 articles are plenty for five counts and three characters. The exact sets also fail
        // on a value outside the range.
        QCOMPARE(crCounts, (QSet<int>{4, 5, 6, 7, 8}));
        QCOMPARE(chars, (QSet<QChar>{u'<', u'=', u'>'}));
    }

    void messageId() {
        QCOMPARE(messageIdFor("150397.abc", "example.org"),
                 QStringLiteral("<150397.abc@example.org>"));
        // A domain that would pass 250 characters gives way to the fallback.
        const QString longDomain = QString(240, u'a') + ".example";
        // The domain has 240 + 8 = 248 characters and would fit alone; with "150397.abc", the @
        // and the brackets the id would reach 261.
        QCOMPARE(messageIdFor("150397.abc", longDomain),
                 QStringLiteral("<150397.abc@tarnwell.invalid>"));

        // Ids of their own (a cancel's) are drawn from the secure generator.
        QSet<QString> parts;
        // 13 characters out of 32 make 65 bits, so a repeat among 1000 parts is practically ruled
        // out and would point to a broken generator.
        const QRegularExpression part(QStringLiteral("^[a-z2-7]{13}$"));
        for (int i = 0; i < 1000; ++i) {
            const QString unique = uniqueIdPart();
            QVERIFY(part.match(unique).hasMatch());
            parts << unique;
        }
        QCOMPARE(parts.size(), 1000);
    }

    void date_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("-0700") << sample << "Sat, 15 Mar 1997 14:30:12 -0700";
        QTest::newRow("+0530") << QDateTime(QDate(2026, 1, 5), QTime(9, 5, 7),
                                            QTimeZone(5 * 3600 + 1800))
                               << "Mon, 05 Jan 2026 09:05:07 +0530";
        // A negative offset with a half hour: -12600 seconds are -210 minutes, and the sign must
        // appear once, before the hours, not again on the 30 minutes.
        QTest::newRow("-0330") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59),
                                            QTimeZone(-(3 * 3600 + 1800)))
                               << "Wed, 31 Dec 2025 23:59:59 -0330";
        QTest::newRow("UTC") << QDateTime(QDate(2025, 7, 4), QTime(0, 0, 0), QTimeZone::utc())
                             << "Fri, 04 Jul 2025 00:00:00 +0000";
    }
    void date() {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German)); // names stay English
        const QString got = articleDateText(when);
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run with German as the default.
        QLocale::setDefault(before);
        QCOMPARE(got, text);
        // And it reads back as the same instant.
        QCOMPARE(QDateTime::fromString(got, Qt::RFC2822Date), when);
    }
    void dateCarriesTheLocalZone() {
        const QDateTime now = QDateTime::currentDateTime();
        const int offset = now.offsetFromUtc() / 60;
        // The sign is taken from the whole offset and the digits from absolute values. At -30
        // minutes the hour part alone is 0 and would lose the minus; this way the text is "-0030".
        const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+',
                                               std::abs(offset) / 60, std::abs(offset) % 60);
        QVERIFY(articleDateText(now).endsWith(u' ' + zone));
    }
};

QTEST_GUILESS_MAIN(TestCompose)
#include "tst_compose.moc"
