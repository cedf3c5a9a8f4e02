<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AddressesWindow</name>
    <message>
        <source>FORMAT: %1</source>
        <translation>FORMAT: %1</translation>
    </message>
    <message>
        <source>Failure to format an address as shown could cause server errors and possible message cancellation.</source>
        <translation>Eine Adresse in anderer Form kann zu Serverfehlern und zur Löschung der Nachricht führen.</translation>
    </message>
    <message>
        <source>Email Addresses</source>
        <translation>E-Mail-Adressen</translation>
    </message>
    <message>
        <source>When a message is posted a random email address will be used as the sender of the post.</source>
        <translation>Beim Senden einer Nachricht wird eine zufällige E-Mail-Adresse als Absender benutzt.</translation>
    </message>
    <message>
        <source>Email addresses</source>
        <translation>E-Mail-Adressen</translation>
    </message>
    <message>
        <source>New email address</source>
        <translation>Neue E-Mail-Adresse</translation>
    </message>
    <message>
        <source>“%1” does not look like an email address (name@domain). Addresses in another form can cause server errors and message cancellation.

Add it anyway?</source>
        <translation>„%1“ sieht nicht wie eine E-Mail-Adresse aus (name@domain). Adressen in anderer Form können zu Serverfehlern und zur Löschung von Nachrichten führen.

Trotzdem hinzufügen?</translation>
    </message>
</context>
<context>
    <name>BulkPostConfirm</name>
    <message>
        <source>Warning! Bulk Post to Work Newsgroups</source>
        <translation>Achtung! Massenversand an die Arbeitsgruppen</translation>
    </message>
    <message>
        <source>You have selected the Bulk Post Option!</source>
        <translation>Sie haben den Massenversand gewählt!</translation>
    </message>
    <message>
        <source>This will attempt to post the currently selected message to all of your current Work Newsgroups!</source>
        <translation>Damit wird die gewählte Nachricht an alle Ihre derzeitigen Arbeitsgruppen gesendet!</translation>
    </message>
    <message>
        <source>Are you sure this is what you want to do?</source>
        <translation>Wollen Sie das wirklich?</translation>
    </message>
    <message>
        <source>Number of work newsgroups=%1</source>
        <translation>Anzahl der Arbeitsgruppen=%1</translation>
    </message>
    <message>
        <source>Breidbart index of this post: %1</source>
        <translation>Breidbart-Index dieses Versands: %1</translation>
    </message>
    <message>
        <source>Index of this message over the last 45 days: %1</source>
        <translation>Index dieser Nachricht in den letzten 45 Tagen: %1</translation>
    </message>
    <message>
        <source>Both together: %1 (the limit is %2)</source>
        <translation>Beide zusammen: %1 (die Grenze ist %2)</translation>
    </message>
    <message>
        <source>Posts whose Breidbart index exceeds 20 are commonly cancelled as spam.</source>
        <translation>Beiträge mit einem Breidbart-Index über 20 werden üblicherweise als Spam gelöscht.</translation>
    </message>
    <message>
        <source>&quot;Cross-post&quot; sends one article to all the work groups instead, with follow-ups to the first (index %1).</source>
        <translation>„Crossposting“ sendet stattdessen einen Artikel an alle Arbeitsgruppen, mit Antworten in die erste (Index %1).</translation>
    </message>
    <message>
        <source>&amp;Cross-post</source>
        <translation>&amp;Crossposting</translation>
    </message>
    <message>
        <source>Final check: Are you sure?</source>
        <translation>Letzte Frage: Sind Sie sicher?</translation>
    </message>
</context>
<context>
    <name>CertificateDialog</name>
    <message>
        <source>(not given)</source>
        <translation>(nicht angegeben)</translation>
    </message>
    <message>
        <source>Certificate changed</source>
        <translation>Zertifikat geändert</translation>
    </message>
    <message>
        <source>Certificate not trusted</source>
        <translation>Zertifikat nicht vertrauenswürdig</translation>
    </message>
    <message>
        <source>The server %1 presented a different certificate from the one you trusted for it. Someone may be in the way of the connection; trust the new one only if the server&apos;s owner says the certificate was replaced.</source>
        <translation>Der Server %1 hat ein anderes Zertifikat vorgelegt als das, dem Sie für ihn vertraut haben. Möglicherweise steht jemand zwischen Ihnen und dem Server; vertrauen Sie dem neuen nur, wenn der Betreiber des Servers bestätigt, dass das Zertifikat ersetzt wurde.</translation>
    </message>
    <message>
        <source>The certificate of the server %1 could not be verified, so the connection was refused. Trust it only if you know it is your server&apos;s certificate, for example because its fingerprint matches the one your provider gave you.</source>
        <translation>Das Zertifikat des Servers %1 konnte nicht geprüft werden, deshalb wurde die Verbindung abgelehnt. Vertrauen Sie ihm nur, wenn Sie wissen, dass es das Zertifikat Ihres Servers ist, etwa weil sein Fingerabdruck mit dem Ihres Anbieters übereinstimmt.</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Inhaber:</translation>
    </message>
    <message>
        <source>Issuer:</source>
        <translation>Aussteller:</translation>
    </message>
    <message>
        <source>Valid:</source>
        <translation>Gültig:</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint:</source>
        <translation>SHA-256-Fingerabdruck:</translation>
    </message>
    <message>
        <source>Trusted before:</source>
        <translation>Bisher vertraut:</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>Grund:</translation>
    </message>
    <message>
        <source>Trust this certificate for this server</source>
        <translation>Diesem Zertifikat für diesen Server vertrauen</translation>
    </message>
    <message>
        <source>Do not trust it</source>
        <translation>Nicht vertrauen</translation>
    </message>
    <message>
        <source>The certificate is not trusted: %1</source>
        <translation>Das Zertifikat ist nicht vertrauenswürdig: %1</translation>
    </message>
</context>
<context>
    <name>CodePageGuard</name>
    <message>
        <source>The project file cannot hold %1: it will keep &quot;?&quot; in its place. Posting sends the character itself.</source>
        <translation>Die Projektdatei kann %1 nicht speichern: Sie enthält stattdessen „?“. Beim Senden wird das Zeichen selbst gesendet.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help.</source>
        <translation>Diese Hilfe anzeigen.</translation>
    </message>
    <message>
        <source>Show the program&apos;s version.</source>
        <translation>Die Version des Programms anzeigen.</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>Aufruf: %1</translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation>%1: %2 (siehe --help)</translation>
    </message>
</context>
<context>
    <name>ConfigWindow</name>
    <message>
        <source>Configure Options</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Newsgroup &amp;Host</source>
        <translation>News-&amp;Server</translation>
    </message>
    <message>
        <source>Por&amp;t</source>
        <translation>Por&amp;t</translation>
    </message>
    <message>
        <source>&amp;Security</source>
        <translation>Si&amp;cherheit</translation>
    </message>
    <message>
        <source>&amp;User Name (Some servers require a user name)</source>
        <translation>&amp;Benutzername (manche Server verlangen einen)</translation>
    </message>
    <message>
        <source>&amp;Password (Some servers require a password)</source>
        <translation>&amp;Passwort (manche Server verlangen eines)</translation>
    </message>
    <message>
        <source>Allow &amp;log-on without encryption</source>
        <translation>Unverschlüsselt anme&amp;lden</translation>
    </message>
    <message>
        <source>&amp;Email Address (Used when not using random email lists)</source>
        <translation>&amp;E-Mail-Adresse (ohne Zufallsliste benutzt)</translation>
    </message>
    <message>
        <source>Or&amp;ganization (Used when not using random organization lists)</source>
        <translation>Or&amp;ganisation (ohne Zufallsliste benutzt)</translation>
    </message>
    <message>
        <source>&amp;Add random characters to the end of each message posted</source>
        <translation>Jeder gesendeten Nachricht zufällige Zeichen &amp;anhängen</translation>
    </message>
    <message>
        <source>Use &amp;random email &amp;&amp; organization lists when posting</source>
        <translation>Beim Senden Zufallslisten für E-Mail &amp;&amp; Organisation &amp;verwenden</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Ca&amp;ncel</source>
        <translation>Abbreche&amp;n</translation>
    </message>
    <message>
        <source>The server&apos;s security choices were not kept: %1</source>
        <translation>Die Sicherheitseinstellungen des Servers wurden nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>TLS from the start</source>
        <translation>TLS von Anfang an</translation>
    </message>
    <message>
        <source>STARTTLS when offered</source>
        <translation>STARTTLS, wenn angeboten</translation>
    </message>
    <message>
        <source>STARTTLS required</source>
        <translation>STARTTLS verlangt</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Further ser&amp;vers...</source>
        <translation>&amp;Weitere Server...</translation>
    </message>
    <message>
        <source>The servers a run goes on with, in order, when this one cannot be reached, refuses the log-on or drops the connection.</source>
        <translation>Die Server, mit denen ein Lauf der Reihe nach weitermacht, wenn dieser nicht erreichbar ist, die Anmeldung ablehnt oder die Verbindung abbricht.</translation>
    </message>
    <message>
        <source>The further servers were not kept: %1</source>
        <translation>Die weiteren Server wurden nicht gespeichert: %1</translation>
    </message>
</context>
<context>
    <name>DayName</name>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
</context>
<context>
    <name>DayTab</name>
    <message>
        <source>Message number</source>
        <translation>Nachrichtennummer</translation>
    </message>
    <message>
        <source>Message:%1</source>
        <translation>Nachricht:%1</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>L&amp;öschen</translation>
    </message>
    <message>
        <source>Choose newsgroups</source>
        <translation>Newsgroups wählen</translation>
    </message>
    <message>
        <source>Choose a recent subject</source>
        <translation>Einen früheren Betreff wählen</translation>
    </message>
    <message>
        <source>Newsgroup(&amp;s):</source>
        <translation>Newsgro&amp;up(s):</translation>
    </message>
    <message>
        <source>Sub&amp;ject:</source>
        <translation>&amp;Betreff:</translation>
    </message>
    <message>
        <source>&amp;Message:</source>
        <translation>Na&amp;chricht:</translation>
    </message>
    <message>
        <source>&amp;Post this message</source>
        <translation>Diese Nach&amp;richt senden</translation>
    </message>
    <message>
        <source>Add this message &amp;to batch</source>
        <translation>Zum Stapel hin&amp;zufügen</translation>
    </message>
    <message>
        <source>Remo&amp;ve</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Post &amp;Batch</source>
        <translation>S&amp;tapel senden</translation>
    </message>
    <message>
        <source>Message batch for %1 (These messages will be posted on %1)</source>
        <translation>Nachrichtenstapel für %1 (diese Nachrichten werden am %1 gesendet)</translation>
    </message>
    <message>
        <source>Message batch for %1</source>
        <translation>Nachrichtenstapel für %1</translation>
    </message>
</context>
<context>
    <name>FilePaste</name>
    <message>
        <source>All Files (*.*)|*.*|Executable Files (*.exe)|*.exe|Batch Files (*.bat)|*.bat|Text Files (*.txt, *.doc)|*.txt; *.doc|Picture Files (*.bmp,*.jpg,*.gif,*.tif,*.mic)|*.jpg; *.gif; *.bmp; *.tif; *.mic|Audio Files (*.wav,*.mid,*.rmi)|*.wav; *.mid; *.rmi|Movie Files (*.avi,*.mov)|*.avi; *.mov|HTML Files (*.htm,*.html)|*.htm; *.html</source>
        <translation>Alle Dateien (*.*)|*.*|Programmdateien (*.exe)|*.exe|Stapeldateien (*.bat)|*.bat|Textdateien (*.txt, *.doc)|*.txt; *.doc|Bilddateien (*.bmp,*.jpg,*.gif,*.tif,*.mic)|*.jpg; *.gif; *.bmp; *.tif; *.mic|Audiodateien (*.wav,*.mid,*.rmi)|*.wav; *.mid; *.rmi|Filmdateien (*.avi,*.mov)|*.avi; *.mov|HTML-Dateien (*.htm,*.html)|*.htm; *.html</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hm ...</translation>
    </message>
    <message>
        <source>File not found!</source>
        <translation>Datei nicht gefunden!</translation>
    </message>
    <message>
        <source>about %1 MB</source>
        <translation>etwa %1 MB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>The encoded file is %1 long. Most news servers refuse articles of that size.

</source>
        <translation>Die kodierte Datei ist %1 lang. Die meisten News-Server lehnen Artikel dieser Größe ab.

</translation>
    </message>
    <message>
        <source>Post it as a file in parts instead?</source>
        <translation>Stattdessen als Datei in Teilen senden?</translation>
    </message>
    <message>
        <source>&amp;Post File…</source>
        <translation>Als &amp;Datei senden …</translation>
    </message>
    <message>
        <source>P&amp;aste Anyway</source>
        <translation>&amp;Trotzdem einfügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Paste it anyway?</source>
        <translation>Trotzdem einfügen?</translation>
    </message>
</context>
<context>
    <name>FurtherServersWindow</name>
    <message>
        <source>Further Servers</source>
        <translation>Weitere Server</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Host (host:port, nntps://host):</source>
        <translation>&amp;Server (Server:Port, nntps://Server):</translation>
    </message>
    <message>
        <source>User &amp;name:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
</context>
<context>
    <name>GroupDownload</name>
    <message>
        <source>No newsgroup has at least %1 and no more than %2 messages: make the first number the smaller one, then press Get Newsgroups again.</source>
        <translation>Keine Newsgroup hat mindestens %1 und höchstens %2 Nachrichten: Machen Sie die erste Zahl zur kleineren und wählen Sie dann erneut „Newsgroups abrufen“.</translation>
    </message>
</context>
<context>
    <name>HelpAbout</name>
    <message>
        <source>Tarnwell Help</source>
        <translation>Tarnwell-Hilfe</translation>
    </message>
    <message>
        <source>Help text</source>
        <translation>Hilfetext</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Tarnwell&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Weekly posting to Usenet newsgroups.&lt;/p&gt;&lt;p&gt;Licence: %2&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Tarnwell&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Wöchentliches Senden in Usenet-Newsgroups.&lt;/p&gt;&lt;p&gt;Lizenz: %2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>About Tarnwell</source>
        <translation>Über Tarnwell</translation>
    </message>
    <message>
        <source>No web browser could be opened. The address of Tarnwell&apos;s web page is:

%1

Copy it into a browser to visit the page.</source>
        <translation>Es konnte kein Webbrowser geöffnet werden. Die Adresse der Webseite von Tarnwell lautet:

%1

Kopieren Sie sie in einen Browser, um die Seite zu besuchen.</translation>
    </message>
    <message>
        <source>Tarnwell on the web</source>
        <translation>Tarnwell im Web</translation>
    </message>
    <message>
        <source>&amp;Copy Address</source>
        <translation>Adresse &amp;kopieren</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Cancel Article</source>
        <translation>Artikel &amp;zurückziehen</translation>
    </message>
    <message>
        <source>Post History</source>
        <translation>Sendeverlauf</translation>
    </message>
    <message>
        <source>All projects</source>
        <translation>Alle Projekte</translation>
    </message>
    <message>
        <source>All days</source>
        <translation>Alle Tage</translation>
    </message>
    <message>
        <source>&amp;Project:</source>
        <translation>&amp;Projekt:</translation>
    </message>
    <message>
        <source>&amp;Day:</source>
        <translation>&amp;Tag:</translation>
    </message>
    <message>
        <source>De&amp;tails</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Cancel Article</source>
        <translation>Artikel zurückziehen</translation>
    </message>
    <message>
        <source>Withdraw &quot;%1&quot; (%2) from the server?

A cancel with this article&apos;s Cancel-Key goes to %3; readers who already have the article may keep it.</source>
        <translation>„%1“ (%2) vom Server zurückziehen?

Ein Cancel mit dem Cancel-Key dieses Artikels geht an %3; Leser, die den Artikel schon haben, behalten ihn vielleicht.</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
</context>
<context>
    <name>ListWindowSupport</name>
    <message>
        <source>No newsgroup is selected. Select the newsgroups to copy first.</source>
        <translation>Keine Newsgroup ausgewählt. Wählen Sie zuerst die Newsgroups zum Kopieren aus.</translation>
    </message>
</context>
<context>
    <name>LoadProjectDialog</name>
    <message>
        <source>Load Project</source>
        <translation>Projekt laden</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Projects:</source>
        <translation>&amp;Projekte:</translation>
    </message>
</context>
<context>
    <name>LogWindow</name>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>This is the action log. Each time any actions are taken with the news server it will be recorded in this log. You can manually add or delete entries if desired.</source>
        <translation>Dies ist das Aktionsprotokoll. Jede Aktion mit dem News-Server wird hier festgehalten. Sie können Einträge auch selbst hinzufügen oder löschen.</translation>
    </message>
    <message>
        <source>Log entries</source>
        <translation>Protokolleinträge</translation>
    </message>
    <message>
        <source>New log entry</source>
        <translation>Neuer Protokolleintrag</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Reset Log</source>
        <translation>Protokoll &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>The log could not be saved to &quot;%1&quot;.

%2</source>
        <translation>Das Protokoll konnte nicht in „%1“ gespeichert werden.

%2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>Conf&amp;ig</source>
        <translation>Kon&amp;figuration</translation>
    </message>
    <message>
        <source>N&amp;ewsgroups</source>
        <translation>New&amp;sgroups</translation>
    </message>
    <message>
        <source>Organi&amp;zations</source>
        <translation>Or&amp;ganisationen</translation>
    </message>
    <message>
        <source>&amp;Addresses</source>
        <translation>&amp;Adressen</translation>
    </message>
    <message>
        <source>N&amp;otes</source>
        <translation>N&amp;otizen</translation>
    </message>
    <message>
        <source>Lo&amp;g</source>
        <translation>&amp;Protokoll</translation>
    </message>
    <message>
        <source>Paste &amp;UUE</source>
        <translation>UUE einf&amp;ügen</translation>
    </message>
    <message>
        <source>Paste &amp;yEnc</source>
        <translation>&amp;yEnc einfügen</translation>
    </message>
    <message>
        <source>Bul&amp;k Post</source>
        <translation>&amp;Massenversand</translation>
    </message>
    <message>
        <source>P&amp;rint</source>
        <translation>Druc&amp;ken</translation>
    </message>
    <message>
        <source>He&amp;lp</source>
        <translation>H&amp;ilfe</translation>
    </message>
    <message>
        <source>Days of the week</source>
        <translation>Wochentage</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop the paste</source>
        <translation>Einfügen anhalten</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New Project</source>
        <translation>&amp;Neues Projekt</translation>
    </message>
    <message>
        <source>&amp;Open Project…</source>
        <translation>Projekt &amp;öffnen …</translation>
    </message>
    <message>
        <source>&amp;Save Project</source>
        <translation>Projekt &amp;speichern</translation>
    </message>
    <message>
        <source>Save Project &amp;As…</source>
        <translation>Projekt speichern &amp;unter …</translation>
    </message>
    <message>
        <source>Post &amp;History</source>
        <translation>Sende&amp;verlauf</translation>
    </message>
    <message>
        <source>S&amp;chedule…</source>
        <translation>&amp;Zeitplan …</translation>
    </message>
    <message>
        <source>&amp;Resume Batch</source>
        <translation>Stapel &amp;fortsetzen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Web</source>
        <translation>&amp;Web</translation>
    </message>
    <message>
        <source>Tarnwell on the &amp;web</source>
        <translation>Tarnwell im &amp;Web</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Caps Lock</source>
        <translation>Feststelltaste</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Tarnwell cannot prepare its data folder, so it cannot start.

%1

The folder is set under [data] path in the TWL settings file.</source>
        <translation>Tarnwell kann seinen Datenordner nicht anlegen und deshalb nicht starten.

%1

Der Ordner wird in der TWL-Einstellungsdatei unter [data] path festgelegt.</translation>
    </message>
    <message>
        <source>The project could not be saved, so Tarnwell has not closed.

%1</source>
        <translation>Das Projekt konnte nicht gespeichert werden, deshalb wurde Tarnwell nicht beendet.

%1</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter ...</translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation>Beenden ohne Speichern</translation>
    </message>
    <message>
        <source>Keep Working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>The project could not be saved.

%1</source>
        <translation>Das Projekt konnte nicht gespeichert werden.

%1</translation>
    </message>
    <message>
        <source>Posted Already</source>
        <translation>Schon gesendet</translation>
    </message>
    <message>
        <source>Post &amp;File…</source>
        <translation>Datei &amp;posten …</translation>
    </message>
</context>
<context>
    <name>NewsgroupPicker</name>
    <message>
        <source>Post message to which newsgroup(s)?</source>
        <translation>Nachricht an welche Newsgroup(s) senden?</translation>
    </message>
    <message>
        <source>Work groups</source>
        <translation>Arbeitsgruppen</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Add newsgroup</source>
        <translation>Newsgroup hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>%1 Group(s)</source>
        <translation>%1 Gruppe(n)</translation>
    </message>
</context>
<context>
    <name>NewsgroupWindow</name>
    <message>
        <source>Newsgroups</source>
        <translation>Newsgroups</translation>
    </message>
    <message>
        <source>&amp;Master list of all newsgroups</source>
        <translation>Gesamt&amp;liste aller Newsgroups</translation>
    </message>
    <message>
        <source>Wo&amp;rk Groups (Used during message editing)</source>
        <translation>&amp;Arbeitsgruppen (beim Bearbeiten von Nachrichten)</translation>
    </message>
    <message>
        <source>Master list of all newsgroups</source>
        <translation>Gesamtliste aller Newsgroups</translation>
    </message>
    <message>
        <source>Work Groups (Used during message editing)</source>
        <translation>Arbeitsgruppen (beim Bearbeiten von Nachrichten)</translation>
    </message>
    <message>
        <source>&amp;Delete newsgroup(s)</source>
        <translation>Newsgroup(s) &amp;entfernen</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Copy to work groups</source>
        <translation>In Arbeitsgruppen &amp;kopieren</translation>
    </message>
    <message>
        <source>Delete &amp;all work groups</source>
        <translation>Alle Arbeitsgruppen l&amp;öschen</translation>
    </message>
    <message>
        <source>Delete se&amp;lected work groups</source>
        <translation>&amp;Markierte Arbeitsgruppen löschen</translation>
    </message>
    <message>
        <source>&amp;When getting newsgroups, get newsgroups that contain at least</source>
        <translation>&amp;Beim Abrufen nur Newsgroups holen mit mindestens</translation>
    </message>
    <message>
        <source>message(s) and &amp;no more than</source>
        <translation>Nachricht(en) und &amp;nicht mehr als</translation>
    </message>
    <message>
        <source>When getting newsgroups, get newsgroups that contain at least</source>
        <translation>Beim Abrufen nur Newsgroups holen mit mindestens</translation>
    </message>
    <message>
        <source>message(s) and no more than</source>
        <translation>Nachricht(en) und nicht mehr als</translation>
    </message>
    <message>
        <source>&amp;Get Newsgroups</source>
        <translation>News&amp;groups abrufen</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;topp</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>The master list could not be saved to %1: %2</source>
        <translation>Die Gesamtliste konnte nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>message(s).</source>
        <translation>Nachricht(en).</translation>
    </message>
    <message>
        <source>Get N&amp;ew Groups</source>
        <translation>Neue Gruppen &amp;holen</translation>
    </message>
</context>
<context>
    <name>NotepadWindow</name>
    <message>
        <source>Note Pad</source>
        <translation>Notizblock</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source> Use this as a quick source for important notes.</source>
        <translation> Hier haben Sie wichtige Notizen schnell zur Hand.</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Font &amp;size</source>
        <translation>Schrift&amp;größe</translation>
    </message>
    <message>
        <source>The notes could not be saved to &quot;%1&quot;.

%2</source>
        <translation>Die Notizen konnten nicht in „%1“ gespeichert werden.

%2</translation>
    </message>
</context>
<context>
    <name>OrganizationsWindow</name>
    <message>
        <source>Organizations</source>
        <translation>Organisationen</translation>
    </message>
    <message>
        <source>When a message is posted a random organization will be added in the message headers.</source>
        <translation>Beim Senden einer Nachricht wird eine zufällige Organisation in die Kopfzeilen eingetragen.</translation>
    </message>
    <message>
        <source>New organization</source>
        <translation>Neue Organisation</translation>
    </message>
</context>
<context>
    <name>PeriodicPostingBox</name>
    <message>
        <source>Periodic posting (this project, this user)</source>
        <translation>Regelmäßiges Senden (dieses Projekt, dieser Benutzer)</translation>
    </message>
    <message>
        <source>Replace the last accepted &amp;copy (Supersedes)</source>
        <translation>Letzte angenommene Kopie e&amp;rsetzen (Supersedes)</translation>
    </message>
    <message>
        <source>After posting, chec&amp;k that each accepted article arrived</source>
        <translation>Nach dem Senden die An&amp;kunft jedes Artikels prüfen</translation>
    </message>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source> days</source>
        <translation> Tage</translation>
    </message>
    <message>
        <source>nothing: post unsigned</source>
        <translation>nichts: unsigniert senden</translation>
    </message>
    <message>
        <source>E&amp;xpire after:</source>
        <translation>Ver&amp;fall nach:</translation>
    </message>
    <message>
        <source>S&amp;ign with:</source>
        <translation>S&amp;ignieren mit:</translation>
    </message>
    <message>
        <source>The keyring&apos;s keys cannot be listed: %1</source>
        <translation>Die Schlüssel des Schlüsselbunds können nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>%1 (not in the keyring)</source>
        <translation>%1 (nicht im Schlüsselbund)</translation>
    </message>
    <message>
        <source>The periodic posting choices were not kept: %1</source>
        <translation>Die Einstellungen zum regelmäßigen Senden wurden nicht gespeichert: %1</translation>
    </message>
    <message>
        <source> KiB</source>
        <translation> KiB</translation>
    </message>
    <message>
        <source>Post File parts o&amp;f:</source>
        <translation>Teilgröße für &amp;Dateien:</translation>
    </message>
    <message>
        <source>Connections per &amp;batch:</source>
        <translation>Verbindungen &amp;zugleich:</translation>
    </message>
</context>
<context>
    <name>PostCommand</name>
    <message>
        <source>%1 (see --help)</source>
        <translation>%1 (siehe --help)</translation>
    </message>
    <message>
        <source>The data folder (default: the program&apos;s setting).</source>
        <translation>Der Datenordner (Vorgabe: die Einstellung des Programms).</translation>
    </message>
    <message>
        <source>--data-dir needs a folder</source>
        <translation>--data-dir braucht einen Ordner</translation>
    </message>
    <message>
        <source>The project to post from (default: default).</source>
        <translation>Das Projekt, aus dem gesendet wird (Vorgabe: default).</translation>
    </message>
    <message>
        <source>The day whose batch to post: mon, tue, wed, thu, fri, sat, sun or today (default: today).</source>
        <translation>Der Tag, dessen Stapel gesendet wird: mon, tue, wed, thu, fri, sat, sun oder today (Vorgabe: today).</translation>
    </message>
    <message>
        <source>bad day &quot;%1&quot;: use mon, tue, wed, thu, fri, sat, sun or today</source>
        <translation>ungültiger Tag „%1“: mon, tue, wed, thu, fri, sat, sun oder today angeben</translation>
    </message>
    <message>
        <source>Post only message N of that day.</source>
        <translation>Nur Nachricht N dieses Tages senden.</translation>
    </message>
    <message>
        <source>bad message number &quot;%1&quot;</source>
        <translation>ungültige Nachrichtennummer „%1“</translation>
    </message>
    <message>
        <source>Print each article as it would go to the server (line breaks shown as such, no dot-stuffing), with --resume, --supersede and --expires applied as a run would; connect to nothing.</source>
        <translation>Jeden Artikel so ausgeben, wie er an den Server ginge (Zeilenumbrüche als solche, ohne Punkt-Verdopplung), mit --resume, --supersede und --expires wie bei einem Lauf angewandt; keine Verbindung.</translation>
    </message>
    <message>
        <source>Post only the entries of the day&apos;s batch that have no accepted article since its last run began; &quot;Nothing to resume.&quot; when none.</source>
        <translation>Nur die Einträge des Tagesstapels senden, die seit Beginn seines letzten Laufs keinen angenommenen Artikel haben; „Nothing to resume.“, wenn es keine gibt.</translation>
    </message>
    <message>
        <source>Each article replaces (Supersedes:) the last accepted copy of its message.</source>
        <translation>Jeder Artikel ersetzt (Supersedes:) die letzte angenommene Kopie seiner Nachricht.</translation>
    </message>
    <message>
        <source>Each article expires (Expires:) DAYS days from now.</source>
        <translation>Jeder Artikel verfällt (Expires:) in DAYS Tagen.</translation>
    </message>
    <message>
        <source>bad number of days &quot;%1&quot;</source>
        <translation>ungültige Anzahl Tage „%1“</translation>
    </message>
    <message>
        <source>Afterwards, ask the server for every accepted article of the run: &quot;Arrived: N of M.&quot;</source>
        <translation>Danach den Server nach jedem angenommenen Artikel des Laufs fragen: „Arrived: N of M.“</translation>
    </message>
    <message>
        <source>Sign each article (X-PGP-Sig) with this secret key of the GnuPG keyring (a fingerprint, key id or user id); gpg-agent asks for its passphrase.</source>
        <translation>Jeden Artikel (X-PGP-Sig) mit diesem geheimen Schlüssel des GnuPG-Schlüsselbunds signieren (Fingerabdruck, Schlüssel-ID oder Benutzer-ID); gpg-agent fragt nach der Passphrase.</translation>
    </message>
    <message>
        <source>--sign needs a key</source>
        <translation>--sign braucht einen Schlüssel</translation>
    </message>
    <message>
        <source>Withdraw the accepted article with this Message-ID, kept in the post record, with a cancel that carries its Cancel-Key; nothing else is posted.</source>
        <translation>Den angenommenen Artikel mit dieser Message-ID aus dem Sendeverlauf mit einem Cancel zurückziehen, der seinen Cancel-Key trägt; sonst wird nichts gesendet.</translation>
    </message>
    <message>
        <source>--cancel needs a Message-ID</source>
        <translation>--cancel braucht eine Message-ID</translation>
    </message>
    <message>
        <source>Also trust the certificate authorities in FILE (PEM).</source>
        <translation>Auch den Zertifizierungsstellen in FILE (PEM) vertrauen.</translation>
    </message>
    <message>
        <source>Trust the server certificate with this SHA-256 fingerprint (64 hex digits, colons allowed) even though it does not verify; a certificate trusted in the program counts too.</source>
        <translation>Dem Serverzertifikat mit diesem SHA-256-Fingerabdruck (64 Hexziffern, Doppelpunkte erlaubt) vertrauen, auch wenn es sich nicht prüfen lässt; ein im Programm vertrautes Zertifikat gilt ebenso.</translation>
    </message>
    <message>
        <source>bad fingerprint &quot;%1&quot;: give the 64 hex digits of the certificate&apos;s SHA-256 fingerprint</source>
        <translation>ungültiger Fingerabdruck „%1“: die 64 Hexziffern des SHA-256-Fingerabdrucks des Zertifikats angeben</translation>
    </message>
    <message>
        <source>Post even when the post record cannot be opened or written; nothing is then looked up, resumed or superseded, and an interrupted run cannot be resumed.</source>
        <translation>Auch senden, wenn der Sendeverlauf nicht geöffnet oder geschrieben werden kann; dann wird nichts nachgeschlagen, fortgesetzt oder ersetzt, und ein abgebrochener Lauf lässt sich nicht fortsetzen.</translation>
    </message>
    <message>
        <source>Post nothing; print each day of the project&apos;s schedule with its last run (when, accepted, refused or unknown) and &quot;OVERDUE&quot; where a run is missing.</source>
        <translation>Nichts senden; jeden Tag des Zeitplans des Projekts mit seinem letzten Lauf ausgeben (wann, angenommen, abgelehnt oder unbekannt) und „OVERDUE“, wo ein Lauf fehlt.</translation>
    </message>
    <message>
        <source>Send the user name and password even when the connection is not encrypted (refused by default).</source>
        <translation>Benutzername und Passwort auch über eine unverschlüsselte Verbindung senden (standardmäßig abgelehnt).</translation>
    </message>
    <message>
        <source>Posts a day&apos;s batch of a project to its news server, the way &quot;Post Batch&quot; does.</source>
        <translation>Sendet den Stapel eines Tages eines Projekts an dessen News-Server, wie es „Stapel senden“ tut.</translation>
    </message>
    <message>
        <source>--resume posts a day&apos;s batch, not --message</source>
        <translation>--resume sendet den Stapel eines Tages, nicht --message</translation>
    </message>
    <message>
        <source>--cancel withdraws one article of the post record: not with --resume, --message or --no-record</source>
        <translation>--cancel zieht einen Artikel des Sendeverlaufs zurück: nicht mit --resume, --message oder --no-record</translation>
    </message>
    <message>
        <source>cannot sign with key %1: %2</source>
        <translation>Signieren mit Schlüssel %1 nicht möglich: %2</translation>
    </message>
    <message>
        <source>signing failed: %1</source>
        <translation>Signieren gescheitert: %1</translation>
    </message>
    <message>
        <source>A copy was kept as %1.</source>
        <translation>Eine Kopie wurde als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>%1 (Message-IDs cannot be made again after this run, and its articles carry no Cancel-Lock)</source>
        <translation>%1 (die Message-IDs lassen sich nach diesem Lauf nicht erneut bilden, und seine Artikel tragen kein Cancel-Lock)</translation>
    </message>
    <message>
        <source>no accepted article %1 in the post record; nothing was cancelled.</source>
        <translation>kein angenommener Artikel %1 im Sendeverlauf; nichts wurde zurückgezogen.</translation>
    </message>
    <message>
        <source>no project named &quot;%1&quot; in %2</source>
        <translation>kein Projekt namens „%1“ in %2</translation>
    </message>
    <message>
        <source>cannot post project &quot;%1&quot;: %2 Nothing was posted.</source>
        <translation>Projekt „%1“ kann nicht gesendet werden: %2 Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>message %1 is out of range: %2 has %3 message(s)</source>
        <translation>Nachricht %1 gibt es nicht: %2 hat %3 Nachricht(en)</translation>
    </message>
    <message>
        <source>no news server host is configured in project &quot;%1&quot;</source>
        <translation>im Projekt „%1“ ist kein News-Server eingestellt</translation>
    </message>
    <message>
        <source>no sender address is configured in project &quot;%1&quot;</source>
        <translation>im Projekt „%1“ ist keine Absenderadresse eingestellt</translation>
    </message>
    <message>
        <source>without the user&apos;s secret there is no Cancel-Key; nothing was cancelled.</source>
        <translation>ohne das Geheimnis des Benutzers gibt es keinen Cancel-Key; nichts wurde zurückgezogen.</translation>
    </message>
    <message>
        <source>no certificate in %1</source>
        <translation>kein Zertifikat in %1</translation>
    </message>
    <message>
        <source>Post FILE in yEnc parts, one article each, with the subject TEXT &quot;name&quot; yEnc (p/N), in place of a day&apos;s batch; with --resume, only the parts that the latest run of this file did not get accepted. Needs --subject and --newsgroups.</source>
        <translation>DATEI in yEnc-Teilen senden, je einen Artikel, mit dem Betreff TEXT &quot;name&quot; yEnc (p/N), anstelle des Stapels eines Tages; mit --resume nur die Teile, die der letzte Lauf dieser Datei nicht angenommen bekam. Braucht --subject und --newsgroups.</translation>
    </message>
    <message>
        <source>--file needs a file</source>
        <translation>--file braucht eine Datei</translation>
    </message>
    <message>
        <source>With --file: the text that leads each part&apos;s subject.</source>
        <translation>Mit --file: der Text am Anfang des Betreffs jedes Teils.</translation>
    </message>
    <message>
        <source>With --file: the newsgroups, separated by commas.</source>
        <translation>Mit --file: die Newsgroups, durch Kommas getrennt.</translation>
    </message>
    <message>
        <source>With --file: KIB kibibytes of the file in each part (default: the project&apos;s choice, 700).</source>
        <translation>Mit --file: KIB Kibibyte der Datei in jedem Teil (Vorgabe: die Wahl des Projekts, 700).</translation>
    </message>
    <message>
        <source>bad part size &quot;%1&quot;: give %2 to %3 KiB</source>
        <translation>ungültige Teilgröße „%1“: %2 bis %3 KiB angeben</translation>
    </message>
    <message>
        <source>With --file: write the NZB index of the accepted parts to PATH (default: beside the file, its name and .nzb).</source>
        <translation>Mit --file: den NZB-Index der angenommenen Teile nach PFAD schreiben (Vorgabe: neben die Datei, ihr Name mit .nzb).</translation>
    </message>
    <message>
        <source>--nzb needs a path</source>
        <translation>--nzb braucht einen Pfad</translation>
    </message>
    <message>
        <source>With --file, posts a file in yEnc parts and writes their NZB index.

Every article sent is kept in the post record, posts.sqlite in the data folder.

Exit status: 0 every article accepted, 1 an article refused or left unknown,
the connection failed, an article did not arrive, the run was stopped, the
record or the project could not be read, 2 a usage error.</source>
        <translation>Mit --file wird eine Datei in yEnc-Teilen gesendet und ihr NZB-Index geschrieben.

Jeder gesendete Artikel wird im Sendeverlauf festgehalten, posts.sqlite im Datenordner.

Rückgabewert: 0 jeder Artikel angenommen, 1 ein Artikel abgelehnt oder unbekannt,
die Verbindung scheiterte, ein Artikel kam nicht an, der Lauf wurde angehalten,
der Verlauf oder das Projekt war nicht lesbar, 2 ein Aufruffehler.</translation>
    </message>
    <message>
        <source>--subject, --newsgroups, --part-size and --nzb go with --file</source>
        <translation>--subject, --newsgroups, --part-size und --nzb gehören zu --file</translation>
    </message>
    <message>
        <source>--file posts a file, not a day&apos;s --day or --message</source>
        <translation>--file sendet eine Datei, nicht --day oder --message eines Tages</translation>
    </message>
    <message>
        <source>--file posts a file, not with --cancel</source>
        <translation>--file sendet eine Datei, nicht zusammen mit --cancel</translation>
    </message>
    <message>
        <source>--dry-run shows a day&apos;s batch, not --file</source>
        <translation>--dry-run zeigt den Stapel eines Tages, nicht --file</translation>
    </message>
    <message>
        <source>--file needs --newsgroups</source>
        <translation>--file braucht --newsgroups</translation>
    </message>
    <message>
        <source>--file needs --subject</source>
        <translation>--file braucht --subject</translation>
    </message>
    <message>
        <source>cannot post %1: %2 Nothing was posted.</source>
        <translation>%1 kann nicht gesendet werden: %2 Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Post a batch, a bulk post or a file over N connections at once, %1 to %2 (default: the project&apos;s choice, 1).</source>
        <translation>Einen Stapel, eine Massensendung oder eine Datei über N Verbindungen zugleich senden, %1 bis %2 (Vorgabe: die Wahl des Projekts, 1).</translation>
    </message>
    <message>
        <source>bad number of connections &quot;%1&quot;: give %2 to %3</source>
        <translation>ungültige Anzahl Verbindungen „%1“: %2 bis %3 angeben</translation>
    </message>
    <message>
        <source>When the servers of the project cannot take the posts (unreachable, log-on refused, connection dropped, no answer), go on with HOST (HOST:PORT, nntps://HOST); may be given more than once.</source>
        <translation>Wenn die Server des Projekts die Artikel nicht annehmen können (nicht erreichbar, Anmeldung abgelehnt, Verbindung abgebrochen, keine Antwort), mit HOST weitermachen (HOST:PORT, nntps://HOST); darf mehrmals angegeben werden.</translation>
    </message>
    <message>
        <source>bad server &quot;%1&quot;</source>
        <translation>ungültiger Server „%1“</translation>
    </message>
</context>
<context>
    <name>PostFileWindow</name>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Wählen …</translation>
    </message>
    <message>
        <source>&amp;Post</source>
        <translation>&amp;Senden</translation>
    </message>
    <message>
        <source>Post File</source>
        <translation>Datei posten</translation>
    </message>
    <message>
        <source>beside the file</source>
        <translation>neben der Datei</translation>
    </message>
    <message>
        <source>Reading the file</source>
        <translation>Die Datei wird gelesen</translation>
    </message>
    <message>
        <source>In yEnc parts of %1 KiB (Config), subject TEXT &quot;name&quot; yEnc (p/N).</source>
        <translation>In yEnc-Teilen zu %1 KiB (Konfiguration), Betreff TEXT &quot;name&quot; yEnc (p/N).</translation>
    </message>
    <message>
        <source>&amp;File:</source>
        <translation>&amp;Datei:</translation>
    </message>
    <message>
        <source>&amp;Subject:</source>
        <translation>&amp;Betreff:</translation>
    </message>
    <message>
        <source>&amp;Newsgroups:</source>
        <translation>&amp;Gruppen:</translation>
    </message>
    <message>
        <source>N&amp;ZB index:</source>
        <translation>N&amp;ZB-Index:</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;topp</translation>
    </message>
    <message>
        <source>Reading %1…</source>
        <translation>%1 wird gelesen …</translation>
    </message>
    <message>
        <source>The file cannot be posted: %1</source>
        <translation>Die Datei kann nicht gesendet werden: %1</translation>
    </message>
    <message>
        <source>%1 bytes in %2 part(s).</source>
        <translation>%1 Byte in %2 Teil(en).</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
</context>
<context>
    <name>PostHistoryModel</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Newsgroups</source>
        <translation>Newsgroups</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Message-ID</source>
        <translation>Message-ID</translation>
    </message>
    <message>
        <source>Server&apos;s Message-ID</source>
        <translation>Message-ID des Servers</translation>
    </message>
    <message>
        <source>Arrival</source>
        <translation>Ankunft</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Zeit: %1</translation>
    </message>
    <message>
        <source>Project: %1</source>
        <translation>Projekt: %1</translation>
    </message>
    <message>
        <source>Day: %1</source>
        <translation>Tag: %1</translation>
    </message>
    <message>
        <source>Message: %1</source>
        <translation>Nachricht: %1</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>Newsgroups: %1</source>
        <translation>Newsgroups: %1</translation>
    </message>
    <message>
        <source>Subject: %1</source>
        <translation>Betreff: %1</translation>
    </message>
    <message>
        <source>Outcome: %1</source>
        <translation>Ergebnis: %1</translation>
    </message>
    <message>
        <source>Reply: %1</source>
        <translation>Antwort: %1</translation>
    </message>
    <message>
        <source>Message-ID: %1</source>
        <translation>Message-ID: %1</translation>
    </message>
    <message>
        <source>Server&apos;s Message-ID: %1</source>
        <translation>Message-ID des Servers: %1</translation>
    </message>
    <message>
        <source>Arrival: %1</source>
        <translation>Ankunft: %1</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>nicht geprüft</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>Von: %1</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>Datum: %1</translation>
    </message>
    <message>
        <source>Signed: %1</source>
        <translation>Signiert: %1</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>yes, with key %1</source>
        <translation>ja, mit Schlüssel %1</translation>
    </message>
    <message>
        <source>Run: %1</source>
        <translation>Lauf: %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>accepted</source>
        <translation>angenommen</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>planned</source>
        <translation>geplant</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>zurückgezogen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>arrived</source>
        <translation>angekommen</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>News-Server</translation>
    </message>
    <message>
        <source>Server: %1</source>
        <translation>News-Server: %1</translation>
    </message>
</context>
<context>
    <name>PostingRun</name>
    <message>
        <source>Already accepted by the server today:</source>
        <translation>Heute schon vom Server angenommen:</translation>
    </message>
    <message>
        <source>Post it again? No posts only what was not posted today.</source>
        <translation>Noch einmal senden? „Nein“ sendet nur, was heute noch nicht gesendet wurde.</translation>
    </message>
    <message>
        <source>Post them again? No posts only what was not posted today.</source>
        <translation>Noch einmal senden? „Nein“ sendet nur, was heute noch nicht gesendet wurde.</translation>
    </message>
</context>
<context>
    <name>PostingWindow</name>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;topp</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>Newgroup Posting Status:</source>
        <translation>Sendestatus:</translation>
    </message>
    <message>
        <source>&amp;Status:</source>
        <translation>&amp;Status:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Post without a record? Nothing is then looked up, resumed or superseded, and a run that breaks off cannot be resumed.</source>
        <translation>Ohne Sendeverlauf senden? Dann wird nichts nachgeschlagen, fortgesetzt oder ersetzt, und ein abgebrochener Lauf lässt sich nicht fortsetzen.</translation>
    </message>
    <message>
        <source>The file&apos;s bytes posted</source>
        <translation>Gesendete Bytes der Datei</translation>
    </message>
    <message>
        <source>%1 of %2, %3/s</source>
        <translation>%1 von %2, %3/s</translation>
    </message>
</context>
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print Data</source>
        <translation>Daten drucken</translation>
    </message>
    <message>
        <source>What day of the week would you like to print?</source>
        <translation>Welchen Wochentag möchten Sie drucken?</translation>
    </message>
    <message>
        <source>&amp;Mon</source>
        <translation>&amp;Mo</translation>
    </message>
    <message>
        <source>&amp;Tue</source>
        <translation>&amp;Di</translation>
    </message>
    <message>
        <source>&amp;Wed</source>
        <translation>M&amp;i</translation>
    </message>
    <message>
        <source>T&amp;hu</source>
        <translation>D&amp;o</translation>
    </message>
    <message>
        <source>&amp;Fri</source>
        <translation>&amp;Fr</translation>
    </message>
    <message>
        <source>&amp;Sat</source>
        <translation>S&amp;a</translation>
    </message>
    <message>
        <source>S&amp;un</source>
        <translation>&amp;So</translation>
    </message>
    <message>
        <source>Print data for &amp;every day of the week</source>
        <translation>Daten für &amp;jeden Wochentag drucken</translation>
    </message>
    <message>
        <source>What would you like to print?</source>
        <translation>Was möchten Sie drucken?</translation>
    </message>
    <message>
        <source>Print &amp;batch data only</source>
        <translation>&amp;Nur Stapeldaten drucken</translation>
    </message>
    <message>
        <source>Print message data &amp;only</source>
        <translation>Nur Nach&amp;richtendaten drucken</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>Dr&amp;ucken</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Print Error!</source>
        <translation>Druckfehler!</translation>
    </message>
</context>
<context>
    <name>ProjectLife</name>
    <message>
        <source>Save project before New Project?</source>
        <translation>Projekt vor „Neues Projekt“ speichern?</translation>
    </message>
    <message>
        <source>Save project before Open Project?</source>
        <translation>Projekt vor „Projekt öffnen“ speichern?</translation>
    </message>
    <message>
        <source>Save project</source>
        <translation>Projekt speichern</translation>
    </message>
    <message>
        <source>Save project as</source>
        <translation>Projekt speichern unter</translation>
    </message>
    <message>
        <source>Save project before exiting?</source>
        <translation>Projekt vor dem Beenden speichern?</translation>
    </message>
</context>
<context>
    <name>ProjectNameDialog</name>
    <message>
        <source>&amp;Please enter a project name:</source>
        <translation>&amp;Bitte einen Projektnamen eingeben:</translation>
    </message>
    <message>
        <source>Project name</source>
        <translation>Projektname</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>By naming the project (default) it will be loaded automatically when the program is run.</source>
        <translation>Ein Projekt namens (default) wird beim Programmstart automatisch geladen.</translation>
    </message>
    <message>
        <source>This name cannot be used for a project.

%1</source>
        <translation>Dieser Name kann nicht für ein Projekt verwendet werden.

%1</translation>
    </message>
</context>
<context>
    <name>ReportPrinter</name>
    <message>
        <source>Error %1: %2.</source>
        <translation>Fehler %1: %2.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not start the document</source>
        <translation>Der Drucker „%1“ konnte das Dokument nicht beginnen</translation>
    </message>
    <message>
        <source>The printer could not start a new page</source>
        <translation>Der Drucker konnte keine neue Seite beginnen</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not finish the document</source>
        <translation>Der Drucker „%1“ konnte das Dokument nicht abschließen</translation>
    </message>
</context>
<context>
    <name>ScheduleWindow</name>
    <message>
        <source>&amp;Monday</source>
        <translation>&amp;Montag</translation>
    </message>
    <message>
        <source>&amp;Tuesday</source>
        <translation>&amp;Dienstag</translation>
    </message>
    <message>
        <source>&amp;Wednesday</source>
        <translation>Mi&amp;ttwoch</translation>
    </message>
    <message>
        <source>T&amp;hursday</source>
        <translation>D&amp;onnerstag</translation>
    </message>
    <message>
        <source>&amp;Friday</source>
        <translation>&amp;Freitag</translation>
    </message>
    <message>
        <source>&amp;Saturday</source>
        <translation>&amp;Samstag</translation>
    </message>
    <message>
        <source>S&amp;unday</source>
        <translation>So&amp;nntag</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>The days of project %1 that have a batch. The system posts each chosen day&apos;s batch at its time, even while Tarnwell is closed; a run missed while the computer was off follows at its next start.</source>
        <translation>Die Tage des Projekts %1, die einen Stapel haben. Das System sendet den Stapel jedes gewählten Tages zu seiner Zeit, auch wenn Tarnwell geschlossen ist; ein Lauf, der verpasst wurde, während der Rechner aus war, folgt beim nächsten Start.</translation>
    </message>
    <message>
        <source>Time on %1</source>
        <translation>Uhrzeit am %1</translation>
    </message>
    <message>
        <source>(no batch)</source>
        <translation>(kein Stapel)</translation>
    </message>
    <message>
        <source>No systemd user manager runs here. To post on schedule, add these &amp;lines with crontab -e:</source>
        <translation>Hier läuft kein systemd-Benutzerdienst. Um nach Zeitplan zu senden, fügen Sie diese &amp;Zeilen mit crontab -e hinzu:</translation>
    </message>
    <message>
        <source>Lines for crontab -e</source>
        <translation>Zeilen für crontab -e</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Anwenden</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>Last run %1: %2</source>
        <translation>Letzter Lauf %1: %2</translation>
    </message>
    <message>
        <source>Never run</source>
        <translation>Noch nie gelaufen</translation>
    </message>
    <message>
        <source> — overdue since %1</source>
        <translation> – überfällig seit %1</translation>
    </message>
    <message>
        <source>Copy the lines below into your crontab.</source>
        <translation>Kopieren Sie die Zeilen unten in Ihre crontab.</translation>
    </message>
    <message>
        <source>The schedule is set.</source>
        <translation>Der Zeitplan ist eingerichtet.</translation>
    </message>
    <message>
        <source>The schedule is removed.</source>
        <translation>Der Zeitplan ist entfernt.</translation>
    </message>
    <message>
        <source>accepted</source>
        <translation>angenommen</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>never run</source>
        <translation>nie gelaufen</translation>
    </message>
</context>
<context>
    <name>SearchResultsWindow</name>
    <message>
        <source>Search Results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>&amp;Copy to work groups</source>
        <translation>In Arbeitsgruppen &amp;kopieren</translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>SearchWindow</name>
    <message>
        <source>Search Newsgroups</source>
        <translation>Newsgroups suchen</translation>
    </message>
    <message>
        <source>Enter string to search newsgroups on</source>
        <translation>Suchbegriff für die Newsgroups eingeben</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>S&amp;chließen</translation>
    </message>
</context>
<context>
    <name>SingleByteText</name>
    <message>
        <source>Tarnwell&apos;s files cannot hold these characters: %1.

Please use other characters.</source>
        <translation>Die Dateien von Tarnwell können diese Zeichen nicht speichern: %1.

Bitte verwenden Sie andere Zeichen.</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>Welcome!</source>
        <translation>Willkommen!</translation>
    </message>
    <message>
        <source>Loading please wait...</source>
        <translation>Wird geladen, bitte warten ...</translation>
    </message>
</context>
<context>
    <name>SubjectPicker</name>
    <message>
        <source>Recently used subjects:</source>
        <translation>Zuletzt verwendete Betreffzeilen:</translation>
    </message>
    <message>
        <source>Recently used subjects</source>
        <translation>Zuletzt verwendete Betreffzeilen</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>UserListWindow</name>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>“%1” is already in the list.</source>
        <translation>„%1“ steht schon in der Liste.</translation>
    </message>
    <message>
        <source>The list holds %1 entries, as many as a project can keep.</source>
        <translation>Die Liste hat %1 Einträge, so viele, wie ein Projekt aufnehmen kann.</translation>
    </message>
</context>
<context>
    <name>UuePaste</name>
    <message>
        <source>Paste UUE</source>
        <translation>UUE einfügen</translation>
    </message>
</context>
<context>
    <name>WorkGroupCopy</name>
    <message>
        <source>The work groups are full: they hold at most %1 newsgroups.

%2 newsgroup(s) were not copied.</source>
        <translation>Die Arbeitsgruppen sind voll: Sie fassen höchstens %1 Newsgroups.

%2 Newsgroup(s) wurden nicht kopiert.</translation>
    </message>
</context>
<context>
    <name>YencPaste</name>
    <message>
        <source>Paste yEnc</source>
        <translation>yEnc einfügen</translation>
    </message>
</context>
<context>
    <name>tarnwell</name>
    <message>
        <source>Composes a week of Usenet messages and posts them day by day. Opens the project
&quot;default&quot; from the data folder; see tarnwell(1).</source>
        <translation>Verfasst eine Woche Usenet-Nachrichten und sendet sie Tag für Tag. Öffnet das Projekt
„default“ aus dem Datenordner; siehe tarnwell(1).</translation>
    </message>
    <message>
        <source>Also takes the options of Qt applications, such as -platform and -style.</source>
        <translation>Versteht auch die Optionen von Qt-Programmen, etwa -platform und -style.</translation>
    </message>
</context>
</TS>
