// ctprint-admin's help and usage, run as the real program, and the manual pages held against the
// help and the README's settings table, whatever commands and options there are.

#include "AdminFixture.h"
#include "support/PrivateSettings.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
// Runs the built ctprint-admin and takes its own help text as the list of commands and options
// that everything else must agree with. One group of helpers cuts that text into names; another
// cuts the manual pages' source and the README's table into sections and keys; the test functions
// then compare the two sides. Because the lists are parsed rather than written down here, a parse
// that found nothing would leave a loop with nothing to check, so several tests first look for
// names known to exist. The commands under test share no state apart from what a test sets up
// itself.
AdminRun runAdmin(const QStringList& arguments)
{
    return runAdmin(arguments, QStringLiteral(CTPRINT_ADMIN_PATH));
}

// Gives the help text, or an empty string when the run failed or wrote anything to standard error.
// The reason goes to the test log as a warning, because the caller sees only the empty text and
// fails later, in a comparison or a search.
QString helpOf(const QStringList& arguments)
{
    const AdminRun run = runAdmin(arguments);
    if (run.exitCode != 0 || !run.err.isEmpty()) {
        qWarning("%s: %s", qPrintable(arguments.join(u' ')), run.err.constData());
        return {};
    }
    return QString::fromUtf8(run.out);
}

// The left column of the two-column block under the heading: a command's name, or an option's
// names and value.
QStringList leftColumn(const QString& help, const QString& heading)
{
    const QStringList lines = help.split(u'\n');
    QStringList entries;
    // A missing heading gives indexOf() -1, so i starts at 0 and the condition i > 0 ends the loop
    // at once with an empty list. Otherwise the block runs from the line after the heading to the
    // first empty line or the end of the text.
    for (qsizetype i = lines.indexOf(heading) + 1; i > 0 && i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        const QString& line = lines.at(i);
        // An entry is indented by exactly two spaces. A deeper indent is a continuation of the
        // description and is passed over.
        if (line.startsWith(u"  "_qs) && line.at(2) != u' ') {
            // Two spaces in a row end the left column, while a single space belongs to it: "
            // --date PATTERN  Which days" gives "--date PATTERN".
            entries << line.mid(2).section(u"  "_qs, 0, 0);
        }
    }
    return entries;
}

QStringList commandsOf(const QString& overview)
{
    return leftColumn(overview, u"Commands:"_qs);
}

// The long names of the options (--name) in the entries.
QStringList longOptions(const QStringList& entries)
{
    static const QRegularExpression option(u"--[a-z][a-z0-9-]*"_qs);
    QStringList names;
    for (const QString& entry : entries) {
        // One entry can hold several names: "-h, --help" yields only "--help", since the pattern
        // wants two dashes, and a value such as FILE is dropped.
        for (const QRegularExpressionMatch& match : option.globalMatch(entry)) {
            names << match.captured();
        }
    }
    return names;
}

QStringList ownOptionsOf(const QString& command)
{
    return longOptions(leftColumn(helpOf({u"help"_qs, command}), u"Options:"_qs));
}

QStringList commonOptions()
{
    return longOptions(leftColumn(helpOf({u"--help"_qs}), u"Options of every command:"_qs));
}

// The first line of the command's help without its leading "Usage: ", so that it can be compared
// with the usage printed after an error, which has a prefix of its own. Empty when the help could
// not be read.
QString usageLineOf(const QString& command)
{
    return helpOf({u"help"_qs, command}).section(u'\n', 0, 0).mid(QStringLiteral("Usage: ").size());
}

bool mentions(const QString& text, const QString& option)
{
    // The lookahead keeps a longer name from counting as a shorter one: "--keep" is found in
    // "[--keep N]" but not in "--keep-all". The name is escaped because it becomes part of a
    // pattern.
    return text.contains(QRegularExpression(QRegularExpression::escape(option) + u"(?![a-z0-9-])"_qs));
}

QString sourceFile(const QString& path)
{
    return QString::fromUtf8(fileBytes(QStringLiteral(CTPRINT_SOURCE_DIR "/") + path));
}

// A manual page's source as plain words: no font changes, "\-" as "-".
QString manText(const QString& path)
{
    QString text = sourceFile(path);
    // Turns roff source such as "\fB\-\-date\fR" into "--date": the dashes are unescaped here and
    // the font changes removed below. Without both steps a search for an option's plain name would
    // miss it.
    text.replace(u"\\-"_qs, u"-"_qs);
    text.remove(QRegularExpression(u"\\\\f[BIRP]"_qs));
    return text;
}

// The text of each ".SS NAME" subsection under the ".SH HEADING" section, by name.
QMap<QString, QString> subsections(const QString& man, const QString& heading)
{
    QMap<QString, QString> found;
    QString section;
    QString current;
    for (const QString& line : man.split(u'\n')) {
        // A new section ends the subsection being collected, so that text after it is not added to
        // the last command. The quotes go because roff allows a heading to be written as .SH
        // "NAME".
        if (line.startsWith(u".SH "_qs)) {
            section = line.mid(4).remove(u'"');
            current.clear();
        } else if (section == heading && line.startsWith(u".SS "_qs)) {
            current = line.mid(4).remove(u'"').trimmed();
            // The entry is made before any text follows, so a subsection without text is still
            // found by name. A name that occurs twice starts again empty, and only the text after
            // its last heading is kept.
            found.insert(current, {});
        } else if (!current.isEmpty()) {
            // Lines between the section's heading and its first .SS have no current name and are
            // left out.
            found[current] += line + u'\n';
        }
    }
    return found;
}

// The part of the page from the heading to the next .SH, or to the end when it is the last
// section; empty when there is no such heading. The heading must match its whole line and be
// written without quotes, unlike in subsections().
QString section(const QString& man, const QString& heading)
{
    const qsizetype start = man.indexOf(u"\n.SH "_qs + heading + u'\n');
    if (start < 0) {
        return {};
    }
    // Searching from start + 1 steps past the section's own ".SH", which would otherwise be found
    // again and give an empty section.
    const qsizetype end = man.indexOf(u"\n.SH "_qs, start + 1);
    return man.mid(start, end < 0 ? -1 : end - start);
}

// The lines that name what a ".TP" paragraph documents.
QStringList documentedItems(const QString& man)
{
    QStringList items;
    const QStringList lines = man.split(u'\n');
    // Starts at 1 because each line is judged by the one before it: in a .TP paragraph the line
    // after the macro is the tag, and the description follows it.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i - 1) == u".TP"_qs) {
            items << lines.at(i);
        }
    }
    return items;
}

// The keys of the README's settings table: "`Section/Key`, `Other`" names Section/Other too.
QStringList readmeSettingKeys()
{
    const QString readme = sourceFile(u"README.md"_qs);
    const qsizetype start = readme.indexOf(u"| Key | Meaning | Default |"_qs);
    if (start < 0) {
        return {};
    }
    static const QRegularExpression code(u"`([^`]+)`"_qs);
    QStringList keys;
    // mid(2) drops the heading row and the row of dashes under it. The first line that does not
    // begin with "|" ends the table.
    for (const QString& row : readme.mid(start).split(u'\n').mid(2)) {
        if (!row.startsWith(u'|')) {
            break;
        }
        QString sectionName;
        // A row begins with "|", so field 0 is empty and field 1 is the Key cell. From "|
        // `Printer/Device`, `Dots` | ..." come "Printer/Device" and then "Printer/Dots", the
        // section being carried over from the name before it in the same cell.
        for (const QRegularExpressionMatch& match : code.globalMatch(row.section(u'|', 1, 1))) {
            const QString name = match.captured(1);
            if (name.contains(u'/')) {
                sectionName = name.section(u'/', 0, 0);
                keys << name;
            } else {
                keys << sectionName + u'/' + name;
            }
        }
    }
    return keys;
}
} // namespace

class TestAdminHelp : public QObject
{
    Q_OBJECT

private slots:
    void helpOnStandardOutput_data();
    void helpOnStandardOutput();
    void sameHelpEitherWay();
    void wrongLineShowsTheUsage_data();
    void wrongLineShowsTheUsage();
    void usageLineNamesEveryOption();
    void adminManualPageDocumentsTheHelp();
    void deskManualPageDocumentsEverySetting();
    void manualPagesRenderCleanly_data();
    void manualPagesRenderCleanly();
};

void TestAdminHelp::helpOnStandardOutput_data()
{
    // Only the beginning of the output is compared, so a row may stop in the middle of the usage
    // line, as some do after "--date" or "[--settings FILE]".
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    const QString overview = u"Usage: ctprint-admin COMMAND [--settings FILE] [OPTIONS]"_qs;
    QTest::newRow("--help") << QStringList{u"--help"_qs} << overview;
    QTest::newRow("-h") << QStringList{u"-h"_qs} << overview;
    QTest::newRow("help") << QStringList{u"help"_qs} << overview;
    QTest::newRow("help export") << QStringList{u"help"_qs, u"export"_qs}
                                 << u"Usage: ctprint-admin export [--settings FILE] --date PATTERN"_qs;
    // Asking for help wins over what the command line lacks: without --help this line would be
    // refused for its missing --date, as wrongLineShowsTheUsage() expects.
    QTest::newRow("export --help, no date") << QStringList{u"export"_qs, u"--help"_qs}
                                            << u"Usage: ctprint-admin export [--settings FILE] --date"_qs;
    QTest::newRow("backup -h with a file") << QStringList{u"backup"_qs, u"x.db"_qs, u"-h"_qs}
                                           << u"Usage: ctprint-admin backup [--settings FILE]"_qs;
    QTest::newRow("help help") << QStringList{u"help"_qs, u"help"_qs}
                               << u"Usage: ctprint-admin help [--settings FILE] [COMMAND]"_qs;
}

void TestAdminHelp::helpOnStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);

    const AdminRun run = runAdmin(arguments);

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY2(run.out.startsWith(firstLine.toUtf8()), run.out.constData());
}

void TestAdminHelp::sameHelpEitherWay()
{
    const QString overview = helpOf({u"--help"_qs});
    QCOMPARE(helpOf({u"help"_qs}), overview);
    const QStringList commands = commandsOf(overview);
    // These names prove that the command list was really parsed. With an empty list the loop below
    // would check nothing and the test would pass.
    for (const QString& expected : {u"init"_qs, u"export"_qs, u"backup"_qs, u"password"_qs, u"check"_qs}) {
        QVERIFY2(commands.contains(expected), qPrintable(commands.join(u' ')));
    }
    for (const QString& command : commands) {
        const QString help = helpOf({u"help"_qs, command});
        QVERIFY2(help.startsWith(u"Usage: ctprint-admin "_qs + command), qPrintable(help));
        // "help COMMAND" and "COMMAND --help" must print the same text to the byte, not merely the
        // same usage line.
        QCOMPARE(helpOf({command, u"--help"_qs}), help);
    }
}

void TestAdminHelp::wrongLineShowsTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments"); // DIR/ stands for a folder of the test's own
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("command"); // whose usage is shown; empty: every command's

    QTest::newRow("no command") << QStringList() << u"no command given"_qs << QString();
    QTest::newRow("unknown command") << QStringList{u"import"_qs} << u"unknown command 'import'"_qs
                                     << QString();
    QTest::newRow("help of an unknown command")
        << QStringList{u"help"_qs, u"import"_qs} << u"unknown command 'import'"_qs << QString();
    QTest::newRow("help of two commands")
        << QStringList{u"help"_qs, u"init"_qs, u"check"_qs} << u"help takes one command"_qs << u"help"_qs;
    QTest::newRow("option of another command")
        << QStringList{u"init"_qs, u"--force"_qs} << u"--force is no option of init"_qs << u"init"_qs;
    QTest::newRow("unknown option") << QStringList{u"check"_qs, u"--frobnicate"_qs}
                                    << u"Unknown option 'frobnicate'."_qs << u"check"_qs;
    QTest::newRow("argument to init")
        << QStringList{u"init"_qs, u"DIR/x"_qs} << u"init takes no arguments"_qs << u"init"_qs;
    QTest::newRow("export without a date")
        << QStringList{u"export"_qs} << u"export needs --date PATTERN"_qs << u"export"_qs;
    QTest::newRow("export --force to standard output")
        << QStringList{u"export"_qs, u"--date"_qs, u"%"_qs, u"--force"_qs}
        << u"--force goes with --output FILE"_qs << u"export"_qs;
    QTest::newRow("backup without a file")
        << QStringList{u"backup"_qs} << u"backup needs FILE, or --dated"_qs << u"backup"_qs;
    QTest::newRow("backup to two files") << QStringList{u"backup"_qs, u"DIR/a.db"_qs, u"DIR/b.db"_qs}
                                         << u"backup needs FILE, or --dated"_qs << u"backup"_qs;
    QTest::newRow("backup --keep without --dated")
        << QStringList{u"backup"_qs, u"DIR/a.db"_qs, u"--keep"_qs, u"3"_qs}
        << u"--folder and --keep go with --dated"_qs << u"backup"_qs;
    QTest::newRow("backup --dated with a file")
        << QStringList{u"backup"_qs, u"--dated"_qs, u"--folder"_qs, u"DIR/"_qs, u"DIR/a.db"_qs}
        << u"backup --dated names its own file: no FILE"_qs << u"backup"_qs;
    // Zero, a negative number and a word are all refused with the same message, which quotes the
    // value as it was typed.
    for (const QString& keep : {u"0"_qs, u"-1"_qs, u"many"_qs}) {
        QTest::addRow("backup --keep %s", qPrintable(keep))
            << QStringList{u"backup"_qs, u"--dated"_qs, u"--folder"_qs, u"DIR/"_qs, u"--keep"_qs, keep}
            << QStringLiteral("--keep needs a number of copies, 1 or more: \"%1\"").arg(keep) << u"backup"_qs;
    }
    QTest::newRow("verify without a code")
        << QStringList{u"verify"_qs} << u"verify needs the CODE"_qs << u"verify"_qs;
    QTest::newRow("verify with two codes")
        << QStringList{u"verify"_qs, u"CT1:A"_qs, u"CT1:B"_qs} << u"verify needs the CODE"_qs << u"verify"_qs;
    QTest::newRow("exit-key --retire without an id")
        << QStringList{u"exit-key"_qs, u"--retire"_qs}
        << u"--retire and --show need the key's id, such as K1"_qs << u"exit-key"_qs;
    QTest::newRow("exit-key with an id and no option")
        << QStringList{u"exit-key"_qs, u"K1"_qs}
        << u"exit-key takes a key's id only with --retire or --show"_qs << u"exit-key"_qs;
    QTest::newRow("exit-key --generate --show")
        << QStringList{u"exit-key"_qs, u"--generate"_qs, u"--show"_qs, u"K1"_qs}
        << u"exit-key takes one of --generate, --retire and --show"_qs << u"exit-key"_qs;
    QTest::newRow("password --stdin --show")
        << QStringList{u"password"_qs, u"--stdin"_qs, u"--show"_qs}
        << u"--stdin goes with neither --generate nor --show"_qs << u"password"_qs;
}

void TestAdminHelp::wrongLineShowsTheUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, command);
    SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE();
    const AdminFixture f;
    const QString folder = f.dir.filePath(u"out"_qs);
    QVERIFY(QDir().mkdir(folder));
    // The folder exists only once the test runs, so the rows write "DIR/" and it is filled in
    // here. Any file a refused command created would then land in this folder, where the check at
    // the end finds it.
    for (QString& argument : arguments) {
        argument.replace(u"DIR/"_qs, folder + u'/');
    }
    // Read before the run and compared after it: a refused command line must leave the database
    // unchanged to the byte.
    const QByteArray database = fileBytes(f.config.path);

    const AdminRun run = f.run(arguments);

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QStringList lines = QString::fromUtf8(run.err).split(u'\n');
    // Standard error must end with a newline, which split() turns into one last empty string. The
    // first line and the "Try" line are taken off next, so that what remains in lines is exactly
    // the usage.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeFirst(), u"ctprint-admin: "_qs + message);
    const QString help =
        command.isEmpty() ? u"ctprint-admin --help"_qs : u"ctprint-admin "_qs + command + u" --help"_qs;
    QCOMPARE(lines.takeLast(), u"Try '"_qs + help + u"' for more information."_qs);
    const QStringList shown = command.isEmpty() ? commandsOf(helpOf({u"--help"_qs})) : QStringList{command};
    QStringList usage;
    for (const QString& name : shown) {
        // The first usage line begins with "usage: " and later ones with seven spaces, the same
        // width, so that the commands stand under each other. A message about one command shows
        // one line; one about no known command shows a line for each command in the help.
        usage << (usage.isEmpty() ? u"usage: "_qs : u"       "_qs) + usageLineOf(name);
    }
    QCOMPARE(lines, usage);
    QVERIFY(QDir(folder).isEmpty());
    QCOMPARE(fileBytes(f.config.path), database);
}

void TestAdminHelp::usageLineNamesEveryOption()
{
    const QStringList common = commonOptions();
    // Shows that the block of common options was found. An empty list would make the second loop
    // below reject --settings with a misleading message.
    QVERIFY(common.contains(u"--settings"_qs));
    for (const QString& command : commandsOf(helpOf({u"--help"_qs}))) {
        const QString usage = usageLineOf(command);
        const QStringList own = ownOptionsOf(command);
        for (const QString& option : own) {
            QVERIFY2(mentions(usage, option), qPrintable(usage + u" lacks "_qs + option));
        }
        // The reverse direction: an option in the usage line must be listed either among the
        // command's own or among the common ones, which are allowed here because the usage line
        // also shows [--settings FILE].
        for (const QString& option : longOptions({usage})) {
            QVERIFY2(own.contains(option) || common.contains(option),
                     qPrintable(usage + u" names "_qs + option + u", which help does not list"_qs));
        }
    }
}

void TestAdminHelp::adminManualPageDocumentsTheHelp()
{
    const QString man = manText(u"packaging/ctprint-admin.1"_qs);
    const QMap<QString, QString> documented = subsections(man, u"COMMANDS"_qs);
    const QString synopsis = section(man, u"SYNOPSIS"_qs);
    const QStringList commands = commandsOf(helpOf({u"--help"_qs}));
    QStringList allOptions = commonOptions();
    for (const QString& command : commands) {
        QVERIFY2(documented.contains(command), qPrintable(u"no .SS "_qs + command + u" under COMMANDS"_qs));
        QVERIFY2(synopsis.contains(u"ctprint-admin "_qs + command), qPrintable(command));
        // The option must stand in the text of its own command's subsection; a mention under
        // another command does not count. Along the way allOptions gathers the names that the last
        // loop accepts.
        for (const QString& option : ownOptionsOf(command)) {
            QVERIFY2(mentions(documented.value(command), option),
                     qPrintable(command + u": "_qs + option + u" is not documented"_qs));
            allOptions << option;
        }
    }
    const QString options = section(man, u"OPTIONS"_qs);
    for (const QString& option : commonOptions()) {
        QVERIFY2(mentions(options, option), qPrintable(option + u" is not under OPTIONS"_qs));
    }
    // And nothing the tool no longer has.
    for (auto it = documented.cbegin(); it != documented.cend(); ++it) {
        QVERIFY2(commands.contains(it.key()), qPrintable(it.key() + u" is no command"_qs));
    }
    // Only the tags of .TP paragraphs and the synopsis are searched for options the tool lacks.
    // Running text is left out, so it may mention another program's options.
    for (const QString& option : longOptions(documentedItems(man) << synopsis)) {
        QVERIFY2(allOptions.contains(option), qPrintable(option + u" is no option"_qs));
    }
}

void TestAdminHelp::deskManualPageDocumentsEverySetting()
{
    const QStringList keys = readmeSettingKeys();
    // Proves that the README's table was found and its shortened names were completed;
    // readmeSettingKeys() returns an empty list when the heading row is not there, and the loop
    // below would then check nothing.
    for (const QString& expected : {u"Printer/Device"_qs, u"Printer/Dots"_qs, u"Printer/Cut"_qs,
                                    u"PostgreSQL/Port"_qs, u"Backup/Keep"_qs}) {
        QVERIFY2(keys.contains(expected), qPrintable(keys.join(u' ')));
    }
    const QString settings = section(manText(u"packaging/ctprint.1"_qs), u"SETTINGS"_qs);
    for (const QString& key : keys) {
        QVERIFY2(settings.contains(key), qPrintable(key + u" is not under SETTINGS in ctprint(1)"_qs));
    }
}

void TestAdminHelp::manualPagesRenderCleanly_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("ctprint(1)") << u"packaging/ctprint.1"_qs;
    QTest::newRow("ctprint-admin(1)") << u"packaging/ctprint-admin.1"_qs;
}

void TestAdminHelp::manualPagesRenderCleanly()
{
    QFETCH(QString, page);
    QProcess groff;
    // -ww turns on all of groff's warnings and -z suppresses the formatted page, so what is left
    // on standard error is complaints about the source.
    groff.start(u"groff"_qs, {u"-man"_qs, u"-Tutf8"_qs, u"-ww"_qs, u"-z"_qs,
                              QStringLiteral(CTPRINT_SOURCE_DIR "/") + page});
    // A machine without groff skips the test instead of failing it.
    if (!groff.waitForStarted()) {
        QSKIP("no groff");
    }
    QVERIFY(groff.waitForFinished());
    QCOMPARE(groff.exitCode(), 0);
    // Warnings alone do not make groff's exit code nonzero, so standard error has to be empty as
    // well.
    QCOMPARE(groff.readAllStandardError(), QByteArray());
}

// The test needs no display, hence the main function without a GUI. The class with Q_OBJECT is
// defined in this .cpp file, so the code moc generates for it has to be included after it.
QTEST_GUILESS_MAIN(TestAdminHelp)
#include "tst_admin_help.moc"
