<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AddressesWindow</name>
    <message>
        <source>FORMAT: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failure to format an address as shown could cause server errors and possible message cancellation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email Addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When a message is posted a random email address will be used as the sender of the post.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New email address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” does not look like an email address (name@domain). Addresses in another form can cause server errors and message cancellation.

Add it anyway?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BulkPostConfirm</name>
    <message>
        <source>Warning! Bulk Post to Work Newsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have selected the Bulk Post Option!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will attempt to post the currently selected message to all of your current Work Newsgroups!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure this is what you want to do?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of work newsgroups=%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Breidbart index of this post: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index of this message over the last 45 days: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both together: %1 (the limit is %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Posts whose Breidbart index exceeds 20 are commonly cancelled as spam.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;Cross-post&quot; sends one article to all the work groups instead, with follow-ups to the first (index %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cross-post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Final check: Are you sure?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CertificateDialog</name>
    <message>
        <source>(not given)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Certificate changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Certificate not trusted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server %1 presented a different certificate from the one you trusted for it. Someone may be in the way of the connection; trust the new one only if the server&apos;s owner says the certificate was replaced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of the server %1 could not be verified, so the connection was refused. Trust it only if you know it is your server&apos;s certificate, for example because its fingerprint matches the one your provider gave you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Issuer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Valid:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHA-256 fingerprint:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trusted before:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trust this certificate for this server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not trust it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate is not trusted: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CodePageGuard</name>
    <message>
        <source>The project file cannot hold %1: it will keep &quot;?&quot; in its place. Posting sends the character itself.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the program&apos;s version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigWindow</name>
    <message>
        <source>Configure Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Newsgroup &amp;Host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Por&amp;t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Security</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User Name (Some servers require a user name)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password (Some servers require a password)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow &amp;log-on without encryption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Email Address (Used when not using random email lists)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or&amp;ganization (Used when not using random organization lists)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add random characters to the end of each message posted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use &amp;random email &amp;&amp; organization lists when posting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ca&amp;ncel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s security choices were not kept: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DayName</name>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DayTab</name>
    <message>
        <source>Message number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose newsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a recent subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Newsgroup(&amp;s):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub&amp;ject:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Message:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Post this message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add this message &amp;to batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remo&amp;ve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post &amp;Batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message batch for %1 (These messages will be posted on %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message batch for %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FilePaste</name>
    <message>
        <source>All Files (*.*)|*.*|Executable Files (*.exe)|*.exe|Batch Files (*.bat)|*.bat|Text Files (*.txt, *.doc)|*.txt; *.doc|Picture Files (*.bmp,*.jpg,*.gif,*.tif,*.mic)|*.jpg; *.gif; *.bmp; *.tif; *.mic|Audio Files (*.wav,*.mid,*.rmi)|*.wav; *.mid; *.rmi|Movie Files (*.avi,*.mov)|*.avi; *.mov|HTML Files (*.htm,*.html)|*.htm; *.html</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>about %1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The encoded file is %1 long. Most news servers refuse articles of that size.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post it as a file in parts instead?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Post File…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;aste Anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste it anyway?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpAbout</name>
    <message>
        <source>Tarnwell Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Tarnwell&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Weekly posting to Usenet newsgroups.&lt;/p&gt;&lt;p&gt;Licence: %2&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Tarnwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web browser could be opened. The address of Tarnwell&apos;s web page is:

%1

Copy it into a browser to visit the page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnwell on the web</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy Address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>&amp;Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel Article</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Project:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Day:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>De&amp;tails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel Article</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Withdraw &quot;%1&quot; (%2) from the server?

A cancel with this article&apos;s Cancel-Key goes to %3; readers who already have the article may keep it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListWindowSupport</name>
    <message>
        <source>No newsgroup is selected. Select the newsgroups to copy first.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadProjectDialog</name>
    <message>
        <source>Load Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Projects:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogWindow</name>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the action log. Each time any actions are taken with the news server it will be recorded in this log. You can manually add or delete entries if desired.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New log entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reset Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log could not be saved to &quot;%1&quot;.

%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conf&amp;ig</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N&amp;ewsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organi&amp;zations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N&amp;otes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lo&amp;g</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste &amp;UUE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste &amp;yEnc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bul&amp;k Post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;rint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>He&amp;lp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days of the week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open Project…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Project &amp;As…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post &amp;History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;chedule…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resume Batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Web</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnwell on the &amp;web</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caps Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnwell cannot prepare its data folder, so it cannot start.

%1

The folder is set under [data] path in the TWL settings file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project could not be saved, so Tarnwell has not closed.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project could not be saved.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Posted Already</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewsgroupPicker</name>
    <message>
        <source>Post message to which newsgroup(s)?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add newsgroup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Group(s)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewsgroupWindow</name>
    <message>
        <source>Newsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Master list of all newsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wo&amp;rk Groups (Used during message editing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master list of all newsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work Groups (Used during message editing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete newsgroup(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy to work groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete &amp;all work groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete se&amp;lected work groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;When getting newsgroups, get newsgroups that contain at least</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>message(s) and &amp;no more than</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When getting newsgroups, get newsgroups that contain at least</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>message(s) and no more than</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Get Newsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master list could not be saved to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NotepadWindow</name>
    <message>
        <source>Note Pad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Use this as a quick source for important notes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BoldButton</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ItalicButton</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UnderlineButton</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font &amp;size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The notes could not be saved to &quot;%1&quot;.

%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OrganizationsWindow</name>
    <message>
        <source>Organizations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When a message is posted a random organization will be added in the message headers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New organization</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PeriodicPostingBox</name>
    <message>
        <source>Periodic posting (this project, this user)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace the last accepted &amp;copy (Supersedes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After posting, chec&amp;k that each accepted article arrived</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing: post unsigned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xpire after:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ign with:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keyring&apos;s keys cannot be listed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (not in the keyring)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The periodic posting choices were not kept: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PostCommand</name>
    <message>
        <source>%1 (see --help)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data folder (default: the program&apos;s setting).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--data-dir needs a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project to post from (default: default).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The day whose batch to post: mon, tue, wed, thu, fri, sat, sun or today (default: today).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad day &quot;%1&quot;: use mon, tue, wed, thu, fri, sat, sun or today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post only message N of that day.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad message number &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print each article as it would go to the server (line breaks shown as such, no dot-stuffing), with --resume, --supersede and --expires applied as a run would; connect to nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post only the entries of the day&apos;s batch that have no accepted article since its last run began; &quot;Nothing to resume.&quot; when none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each article replaces (Supersedes:) the last accepted copy of its message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each article expires (Expires:) DAYS days from now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad number of days &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Afterwards, ask the server for every accepted article of the run: &quot;Arrived: N of M.&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign each article (X-PGP-Sig) with this secret key of the GnuPG keyring (a fingerprint, key id or user id); gpg-agent asks for its passphrase.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--sign needs a key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Withdraw the accepted article with this Message-ID, kept in the post record, with a cancel that carries its Cancel-Key; nothing else is posted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--cancel needs a Message-ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also trust the certificate authorities in FILE (PEM).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trust the server certificate with this SHA-256 fingerprint (64 hex digits, colons allowed) even though it does not verify; a certificate trusted in the program counts too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad fingerprint &quot;%1&quot;: give the 64 hex digits of the certificate&apos;s SHA-256 fingerprint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post even when the post record cannot be opened or written; nothing is then looked up, resumed or superseded, and an interrupted run cannot be resumed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post nothing; print each day of the project&apos;s schedule with its last run (when, accepted, refused or unknown) and &quot;OVERDUE&quot; where a run is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send the user name and password even when the connection is not encrypted (refused by default).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Posts a day&apos;s batch of a project to its news server, the way &quot;Post Batch&quot; does.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every article sent is kept in the post record, posts.sqlite in the data folder.

Exit status: 0 every article accepted, 1 an article refused or left unknown,
the connection failed, an article did not arrive, the run was stopped, the
record or the project could not be read, 2 a usage error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--resume posts a day&apos;s batch, not --message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--cancel withdraws one article of the post record: not with --resume, --message or --no-record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot sign with key %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>signing failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A copy was kept as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Message-IDs cannot be made again after this run, and its articles carry no Cancel-Lock)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no accepted article %1 in the post record; nothing was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no project named &quot;%1&quot; in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot post project &quot;%1&quot;: %2 Nothing was posted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>message %1 is out of range: %2 has %3 message(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no news server host is configured in project &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no sender address is configured in project &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>without the user&apos;s secret there is no Cancel-Key; nothing was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no certificate in %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PostingWindow</name>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Newgroup Posting Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post without a record? Nothing is then looked up, resumed or superseded, and a run that breaks off cannot be resumed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What day of the week would you like to print?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T&amp;hu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;un</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print data for &amp;every day of the week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What would you like to print?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print &amp;batch data only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print message data &amp;only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Error!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectNameDialog</name>
    <message>
        <source>&amp;Please enter a project name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>By naming the project (default) it will be loaded automatically when the program is run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This name cannot be used for a project.

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportPrinter</name>
    <message>
        <source>Error %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not start the document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer could not start a new page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not finish the document</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScheduleWindow</name>
    <message>
        <source>&amp;Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T&amp;hursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;unday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The days of project %1 that have a batch. The system posts each chosen day&apos;s batch at its time, even while Tarnwell is closed; a run missed while the computer was off follows at its next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(no batch)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No systemd user manager runs here. To post on schedule, add these &amp;lines with crontab -e:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines for crontab -e</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last run %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> — overdue since %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the lines below into your crontab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The schedule is set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The schedule is removed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchResultsWindow</name>
    <message>
        <source>Search Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy to work groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchWindow</name>
    <message>
        <source>Search Newsgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter string to search newsgroups on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleByteText</name>
    <message>
        <source>Tarnwell&apos;s files cannot hold these characters: %1.

Please use other characters.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>Welcome!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading please wait...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SubjectPicker</name>
    <message>
        <source>Recently used subjects:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recently used subjects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserListWindow</name>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is already in the list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list holds %1 entries, as many as a project can keep.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UuePaste</name>
    <message>
        <source>Paste UUE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>YencPaste</name>
    <message>
        <source>Paste yEnc</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell</name>
    <message>
        <source>Composes a week of Usenet messages and posts them day by day. Opens the project
&quot;default&quot; from the data folder; see tarnwell(1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also takes the options of Qt applications, such as -platform and -style.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
