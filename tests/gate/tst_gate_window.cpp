// The gate's window over a real SQLCipher file, driven with the keystrokes a keyboard-wedge scanner
// types.

#include "core/Settings.h"
#include "gate/GateWindow.h"
#include "gui/MessageBox.h"
#include "store/TicketStoreFactory.h"
#include "support/SignedTickets.h"
#include "support/WindowTests.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Holds a space, both kinds of quote, a semicolon and an equals sign, which have meanings in SQL
// or in an INI file. A password that is written somewhere without proper quoting would make these
// tests fail.
const QString Password = u"gate pass;'\"="_qs;
const QString GateName = u"北门"_qs;

enum class Hue
{
    Green,
    Red,
    Amber
};

// Sorts a colour by its hue in degrees, so that the tests accept any shade the window may use.
// Pure green is 120 and amber lies near 45. Red lies on both sides of 0, so 350 and 10 both count.
// A hue outside the ranges, such as blue at 240, gives a value equal to none of the three.
Hue hueOf(const QColor& colour)
{
    const int hue = colour.hslHue();
    if (hue >= 90 && hue <= 150) {
        return Hue::Green;
    }
    if (hue >= 30 && hue <= 60) {
        return Hue::Amber;
    }
    return hue <= 15 || hue >= 345 ? Hue::Red : Hue(-1);
}

// A gate over its own settings file (keys, gate name) and SQLCipher file, and a desk that stores and
// signs tickets in the same file.
struct GateFixture
{
    // The order matters when a test ends: members are destroyed from the last to the first, so the
    // window goes before the stores and settings it works on, and the directory is removed after
    // the files in it are closed.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<TicketStore> deskStore;
    std::unique_ptr<TicketStore> store;
    std::unique_ptr<GateWindow> window;

    GateFixture()
    {
        settings = std::make_unique<Settings>(dir.filePath(u"ctprint.ini"_qs));
        settings->setValue(SettingsKey::DatabasePassword, Password);
        settings->setValue(SettingsKey::ShopName, u"西湖宾馆"_qs);
        settings->setValue(SettingsKey::GateName, GateName);
        addExitKey(*settings, u"K1"_qs);
        // The database must exist before the desk's store can put tickets in it, and the password
        // must be set before either.
        createTicketDatabase(settings->databaseConfig());
        deskStore = createTicketStore(settings->databaseConfig());
    }

    // Late tickets are issued half a minute past whole minutes late, as the verdict counts whole
    // minutes and the check comes a moment after the issue.
    QString issue(const QString& plate, int secondsAgo = 5 * 60) const
    {
        // With 61 * 60 + 30 seconds the ticket is 90 seconds late and reads 1 minute. The check
        // may come up to 29 seconds after the issue and the headline is still the same.
        return storeSignedTicket(
            *deskStore, *settings,
            ticketIssuedAt(u"1208"_qs, plate, QDateTime::currentDateTime().addSecs(-secondsAgo)));
    }

    void open()
    {
        // Made here and not in the constructor, so a test can change the database settings after
        // issuing tickets. The gate then gets the changed ones, while the desk's store keeps the
        // configuration it was made with.
        store = createTicketStore(settings->databaseConfig());
        window = std::make_unique<GateWindow>(*settings, *store);
        window->resize(1000, 700);
        window->show();
        // Keystrokes go to the focused widget, and there is none until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The children are found by object name. A name changed in the window gives a null pointer
    // here, which the callers use without checking.
    QLineEdit* field() const { return window->findChild<QLineEdit*>(u"scanField"_qs); }
    QLabel* label(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }
    QString headline() const { return label("headlineLabel")->text(); }
    QString details() const { return label("detailsLabel")->text(); }
    QString problem() const { return label("problemLabel")->text(); }
    Hue hue() const
    {
        return hueOf(window->findChild<QFrame*>(u"verdictPanel"_qs)->palette().color(QPalette::Window));
    }

    // Types as a scanner does, into whatever has the keyboard.
    void scan(const QString& typed, const QList<int>& endKeys = {Qt::Key_Return}) const
    {
        // Takes whatever widget has the focus and not the scan field itself, so a window that lets
        // the keyboard slip away fails the test as it would fail the guard.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, typed);
        for (const int key : endKeys) {
            // The focus is asked for again before each key, because the one before it, such as
            // Tab, may have moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
    }

    // The ticket's exit as the database holds it; none when it has none.
    std::optional<TicketExit> storedExit(const QString& code) const
    {
        // The code must be a well-formed one, as the result of parse is used without a check.
        const ExitCodeFields fields = *ExitCode::parse(code);
        // Passing no exit makes this a lookup that records nothing. It goes through the desk's
        // store, so it also works in tests where the gate's own store cannot be opened.
        const ExitLookup lookup =
            deskStore->recordExit(fields.serial, fields.date, fields.time, std::nullopt);
        if (lookup.outcome != ExitLookup::Outcome::AlreadyOut) {
            return std::nullopt;
        }
        return lookup.exit;
    }
};

// The colours a widget was painted in, in order.
class PaintRecorder : public QObject
{
public:
    QList<QColor> colours;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Notes the palette's colour at the moment of painting, which shows what was on the
            // screen between two verdicts. The cast requires that the filter is installed on
            // widgets only.
            colours << static_cast<QWidget*>(watched)->palette().color(QPalette::Window);
        }
        // Returning false passes the event on, so the widget still paints itself.
        return false;
    }
};

// Lowers the characters at even positions: "CT1:K1" becomes "cT1:k1".
QString mixedCase(const QString& text)
{
    QString mixed = text;
    for (qsizetype i = 0; i < mixed.size(); i += 2) {
        mixed[i] = mixed[i].toLower();
    }
    return mixed;
}
} // namespace

Q_DECLARE_METATYPE(Hue)

class TestGateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }

    // Qt Test calls this after each row, also after a failed one, so a box left over from one is
    // not counted in the next.
    void cleanup() { MessageBox::takeShown(); }

    void scannerKeystrokes_data()
    {
        QTest::addColumn<QString>("letterCase");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("endKeys");
        const QList<int> enter{Qt::Key_Return};
        QTest::newRow("Enter") << u"upper"_qs << QString() << QString() << enter;
        QTest::newRow("keypad Enter") << u"upper"_qs << QString() << QString() << QList<int>{Qt::Key_Enter};
        QTest::newRow("Tab") << u"upper"_qs << QString() << QString() << QList<int>{Qt::Key_Tab};
        // The first key completes the scan. The second arrives with the field already empty and
        // must neither clear the verdict nor move the focus; the same goes for Enter twice.
        QTest::newRow("Tab and Enter")
            << u"upper"_qs << QString() << QString() << QList<int>{Qt::Key_Tab, Qt::Key_Return};
        QTest::newRow("Enter twice") << u"upper"_qs << QString() << QString()
                                     << QList<int>{Qt::Key_Return, Qt::Key_Return};
        QTest::newRow("lower case") << u"lower"_qs << QString() << QString() << enter;
        QTest::newRow("Caps Lock on") << u"caps"_qs << QString() << QString() << enter;
        QTest::newRow("mixed case") << u"mixed"_qs << QString() << QString() << enter;
        QTest::newRow("spaces") << u"upper"_qs << u"  "_qs << u" "_qs << enter;
    }

    // Every scan ends with the field empty and still holding the keyboard, and the exit recorded.
    void scannerKeystrokes()
    {
        QFETCH(QString, letterCase);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QList<int>, endKeys);
        GateFixture gate;
        const QString code = gate.issue(u"京A12345"_qs);
        gate.open();
        QString typed = code;
        if (letterCase == u"lower") {
            typed = code.toLower();
        } else if (letterCase == u"mixed") {
            typed = mixedCase(code);
        } else if (letterCase == u"caps") {
            // Caps Lock turns the letters round; the scanner's shift for ":" stays.
            for (QChar& c : typed) {
                // "CT1:K1" is typed as "ct1:k1", since the code's letters are upper case and its
                // digits and colons do not change.
                c = c.isUpper() ? c.toLower() : c.toUpper();
            }
        }
        gate.scan(before + typed + after, endKeys);

        QCOMPARE(gate.headline(), u"有效"_qs);
        QCOMPARE(gate.hue(), Hue::Green);
        QVERIFY2(gate.details().contains(u"京A12345"_qs), qPrintable(gate.details()));
        QVERIFY(gate.details().contains(u"1208"_qs));
        QVERIFY(gate.field()->text().isEmpty());
        // Without the focus here the next scan would be typed into nothing. After Tab this means
        // that the window keeps the key from moving the focus on.
        QCOMPARE(QApplication::focusWidget(), gate.field());
        const std::optional<TicketExit> exit = gate.storedExit(code);
        QVERIFY(exit);
        // Read back from the database, so the verdict on the screen is known to have been recorded
        // under this gate's name.
        QCOMPARE(exit->gate, GateName);
        QCOMPARE(exit->date, QDate::currentDate().toString(u"yyyy-MM-dd"_qs));
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // The second scan of a ticket refuses it with the first exit's time and gate, which stays.
    void secondScanShowsTheFirstExit()
    {
        GateFixture gate;
        const QString code = gate.issue(u"沪B7777"_qs);
        gate.open();
        gate.scan(code);
        QCOMPARE(gate.headline(), u"有效"_qs);
        // Taken before the second scan, to compare the stored exit with it afterwards.
        const std::optional<TicketExit> first = gate.storedExit(code);
        QVERIFY(first);

        gate.scan(code.toLower());
        QCOMPARE(gate.headline(), u"已出场 "_qs + first->time.left(5));
        QCOMPARE(gate.hue(), Hue::Red);
        QVERIFY2(gate.details().contains(first->date) && gate.details().contains(first->time) &&
                     gate.details().contains(GateName) && gate.details().contains(u"沪B7777"_qs),
                 qPrintable(gate.details()));
        // The refused scan must not overwrite the date, time or gate of the first exit.
        QCOMPARE(gate.storedExit(code), first);
    }

    void refusedTickets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<Hue>("hue");
        QTest::addColumn<QString>("detail");
        QTest::newRow("late") << u"late"_qs << u"已超时 1 分钟"_qs << Hue::Red << u"京C61"_qs;
        QTest::newRow("forged") << u"forged"_qs << u"无效票：伪造或被改动"_qs << Hue::Red << QString();
        QTest::newRow("other installation")
            << u"other key"_qs << u"无效票：伪造或被改动"_qs << Hue::Red << QString();
        QTest::newRow("not stored") << u"not stored"_qs << u"本库无此票"_qs << Hue::Amber << u"ticket 99"_qs;
        QTest::newRow("not a code") << u"no code"_qs << u"无法识别：不是停车票的码"_qs << Hue::Red
                                    << QString();
    }

    // No exit is recorded for a ticket the gate refuses.
    void refusedTickets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, headline);
        QFETCH(Hue, hue);
        QFETCH(QString, detail);
        GateFixture gate;
        QString code = gate.issue(u"京C61"_qs, kind == u"late" ? 61 * 60 + 30 : 5 * 60);
        QString scanned = code;
        if (kind == u"forged") {
            // The serial of another ticket under the first one's MAC.
            const QString other = gate.issue(u"京C62"_qs);
            QStringList parts = code.split(u':');
            // Part 3 is the serial. Both tickets are stored, so the changed code points at a real
            // row and only its MAC gives it away.
            parts[3] = other.split(u':').at(3);
            scanned = parts.join(u':');
        } else if (kind == u"other key") {
            Settings other(gate.dir.filePath(u"other.ini"_qs));
            // Another settings file gets a K1 of its own. The gate knows the key id but holds a
            // different key under it, and the code's fields are those of a ticket that exists.
            addExitKey(other, u"K1"_qs);
            const ExitCodeFields fields = *ExitCode::parse(code);
            scanned = ExitCode::sign(fields, other.exitCodeConfig().keys.value(u"K1"_qs));
        } else if (kind == u"not stored") {
            ExitCodeFields fields = *ExitCode::parse(code);
            // The new database holds a single ticket, so there is no serial 99. Signing with the
            // gate's own key makes the MAC hold, and the lookup is what fails.
            fields.serial = 99;
            scanned = ExitCode::sign(fields, gate.settings->exitCodeConfig().keys.value(u"K1"_qs));
        } else if (kind == u"no code") {
            scanned = u"https://example.com/CT1"_qs;
        }
        gate.open();
        gate.scan(scanned);
        QCOMPARE(gate.headline(), headline);
        QCOMPARE(gate.hue(), hue);
        QVERIFY2(gate.details().contains(detail), qPrintable(gate.details()));
        QVERIFY(gate.problem().isEmpty());
        // Asks about the genuine ticket and not the scanned text: a refused scan must not use up
        // the ticket it was made from.
        QVERIFY(!gate.storedExit(code));
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void unreachableStore_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing file") << u"missing"_qs;
        QTest::newRow("wrong password") << u"password"_qs;
    }

    // The code and its time are still checked; a valid one lets the car out without a record.
    void unreachableStore()
    {
        QFETCH(QString, fault);
        GateFixture gate;
        const QString valid = gate.issue(u"京D1"_qs);
        // Half an hour past the 60 minutes, plus 30 seconds to spare before the count reaches 31.
        const QString late = gate.issue(u"京D2"_qs, 90 * 60 + 30);
        if (fault == u"missing") {
            // The directory in this path does not exist. The other fault leaves the file in place
            // but gives a password that does not open it. Both are set after the tickets are
            // issued and before the gate makes its store.
            gate.settings->setValue(SettingsKey::DatabasePath, gate.dir.filePath(u"gone/data.db"_qs));
        } else {
            gate.settings->setValue(SettingsKey::DatabasePassword, u"not the key"_qs);
        }
        gate.open();
        gate.scan(valid);
        QCOMPARE(gate.headline(), u"离线验证：未记录出场"_qs);
        QCOMPARE(gate.hue(), Hue::Amber);
        QVERIFY(!gate.problem().isEmpty());
        // The technical reason is set smaller than the details, so that it does not compete with
        // them.
        QVERIFY(gate.label("problemLabel")->font().pixelSize() <
                gate.label("detailsLabel")->font().pixelSize());
        QVERIFY(!gate.storedExit(valid));

        // The issue time is in the code itself, so lateness is found without the store.
        gate.scan(late);
        QCOMPARE(gate.headline(), u"已超时 30 分钟"_qs);
        QCOMPARE(gate.hue(), Hue::Red);
        // Changes the last character of the MAC, with B for an A and A for anything else, so that
        // it is sure to differ.
        gate.scan(valid.left(valid.size() - 1) + (valid.endsWith(u'A') ? u'B' : u'A'));
        QCOMPARE(gate.headline(), u"无效票：伪造或被改动"_qs);
        // The store's problem belonged to an earlier scan and must not stay beside this verdict.
        QVERIFY(gate.problem().isEmpty());
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // Just Enter (or a scanner's stray suffix) changes nothing, and clicks leave the keyboard with
    // the field.
    void emptyScanKeepsTheVerdict()
    {
        GateFixture gate;
        const QString code = gate.issue(u"京E1"_qs);
        gate.open();
        // The text shown before any scan, kept to compare with instead of repeating the wording
        // here.
        const QString waiting = gate.headline();
        gate.scan(QString());
        gate.scan(u"  "_qs, {Qt::Key_Tab});
        QCOMPARE(gate.headline(), waiting);
        QVERIFY(gate.window->windowTitle().contains(u"西湖宾馆"_qs));

        gate.scan(code);
        // A click on a label or panel could take the focus from the field, and the next scan would
        // then be lost.
        QTest::mouseClick(gate.label("headlineLabel"), Qt::LeftButton);
        QTest::mouseClick(gate.window->findChild<QFrame*>(u"verdictPanel"_qs), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), gate.field());
        // The same empty scans again, now with a verdict showing, which must stay as it is.
        gate.scan(QString());
        gate.scan(u" "_qs);
        QCOMPARE(gate.headline(), u"有效"_qs);
        QCOMPARE(gate.hue(), Hue::Green);
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // A verdict left up would pass for the next car's.
    void verdictGivesWayToTheNextScan()
    {
        GateFixture gate;
        const QString code = gate.issue(u"京F1"_qs);
        gate.open();
        const QString waiting = gate.headline();
        gate.scan(code);
        QCOMPARE(gate.headline(), u"有效"_qs);
        auto* shown = gate.window->findChild<QTimer*>(u"verdictShown"_qs);
        QVERIFY(shown && shown->isActive());
        // Changing the interval of a running timer starts it anew with that interval, so the test
        // does not wait for the full time a verdict is shown.
        shown->setInterval(10);
        // Runs the event loop until the headline is back, as the timer fires only there.
        QTRY_COMPARE(gate.headline(), waiting);
        QVERIFY(gate.details().isEmpty());
        QVERIFY(gate.hue() != Hue::Green);
    }

    // The last car's green is painted over before the database is asked about the next ticket,
    // which may take a while.
    void lastVerdictGoesBeforeTheCheck()
    {
        GateFixture gate;
        const QString first = gate.issue(u"京H1"_qs);
        const QString second = gate.issue(u"京H2"_qs);
        gate.open();
        gate.scan(first);
        QCOMPARE(gate.hue(), Hue::Green);
        auto* panel = gate.window->findChild<QFrame*>(u"verdictPanel"_qs);
        // Lets the paints still pending from the first scan happen before the recorder is
        // installed. Otherwise a late green one could be recorded first and look like a failure.
        QTest::qWait(50);
        PaintRecorder painted;
        panel->installEventFilter(&painted);
        gate.scan(second);
        panel->removeEventFilter(&painted);
        QVERIFY(!painted.colours.isEmpty());
        // The first colour painted after the second scan began. The panel ends up green again, so
        // looking at the end result alone would not show whether the old green was still there
        // during the check.
        QVERIFY(hueOf(painted.colours.first()) != Hue::Green);
        QCOMPARE(gate.hue(), Hue::Green);
    }

    // The settings' problem is the guard's error box; the last car's verdict does not stay.
    void settingsProblemIsShownInTheErrorBox()
    {
        GateFixture gate;
        const QString first = gate.issue(u"京G1"_qs);
        const QString second = gate.issue(u"京G2"_qs);
        gate.open();
        const QString waiting = gate.headline();
        gate.scan(first);
        QCOMPARE(gate.headline(), u"有效"_qs);
        // A desk id with a space in it is the faulty setting. It is written after both tickets
        // have been signed, because the desk signs with the same settings.
        gate.settings->setValue(SettingsKey::DeskId, u"desk one"_qs);
        gate.window = std::make_unique<GateWindow>(*gate.settings, *gate.store);
        gate.window->show();
        QVERIFY(QTest::qWaitForWindowActive(gate.window.get()));
        gate.scan(second);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        // The box has to name the setting as it is written in the file, so that someone can find
        // and correct it.
        QVERIFY2(shown.first().text.contains(u"Desk/Id"_qs), qPrintable(shown.first().text));
        QCOMPARE(gate.headline(), waiting);
        QVERIFY(gate.field()->text().isEmpty());
        // The ticket was genuine and in time, so with correct settings this scan would have
        // recorded an exit.
        QVERIFY(!gate.storedExit(second));
    }

    // Readable from where the guard stands, also the longest headline in a small window.
    void headlineIsLargeAndFits()
    {
        GateFixture gate;
        gate.open();
        // Has the form of a code, so it is taken as a forgery and not as an unreadable text. That
        // brings up the long headline without storing a ticket.
        gate.scan(u"CT1:K1:1:1:20260101000000:AAAAAAAAAAAAAAAA"_qs);
        QCOMPARE(gate.headline(), u"无效票：伪造或被改动"_qs);
        QLabel* headline = gate.label("headlineLabel");
        QVERIFY(headline->font().pixelSize() >= 72);
        QVERIFY(headline->font().bold());
        gate.window->resize(800, 600);
        // The layout follows the resize in the event loop, so the width is tried until it fits.
        QTRY_VERIFY(headline->width() <= gate.window->width());
        // heightForWidth gives the height the wrapped text needs at this width. If it were more
        // than the label has, lines would be cut off.
        QVERIFY(headline->heightForWidth(headline->width()) <= headline->height());
    }
};

// Widgets need a full QApplication, so the main function without a GUI will not do here.
QTEST_MAIN(TestGateWindow)
#include "tst_gate_window.moc"
