/*
 * Drives the ticket desk's window with key and mouse events and checks what comes out: rows in the
 * database file, recorded print jobs, recorded message boxes and the state of the fields. Each
 * test builds its own DeskFixture, which writes a settings file, creates the database unless told
 * not to, and puts store and form on top. Tests that look at keyboard focus call show() first, as
 * focus needs an active window. Stored rows are read back through a second store opened on the
 * same file, not through the one the desk writes with.
 */
#include "core/Settings.h"
#include "desk/UnitCTPrint.h"
#include "gui/DesignScale.h"
#include "gui/ErrorBox.h"
#include "gui/MessageBox.h"
#include "stats/UnitXiaoShouSum.h"
#include "store/TicketStoreFactory.h"
#include "support/DatabaseState.h"
#include "support/NoExitCodes.h"
#include "support/RecordingPrinter.h"
#include "support/StoreShortcuts.h"
#include "support/Typing.h"
#include "support/WindowTests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {
// The semicolon and both kinds of quote have a meaning in INI files or SQL, so the password also
// tests the quoting on its way through the settings file to the database.
const QString Password = u"desk pass;'\"="_qs;

// Relative luminance, as contrast between text and its background is measured for reading.
double luminance(const QColor& colour)
{
    // Undoes the sRGB transfer curve for a channel between 0 and 1, with a straight piece near
    // black. A channel of 0.5 gives (0.555 / 1.055) to the power 2.4, about 0.214.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// A desk over a real SQLCipher file and a recording printer, configured by its own settings file.
struct DeskFixture
{
    // Members are destroyed in reverse order: the form goes first, then the store, the printer and
    // the settings, and the directory with the files last. Keep the directory on top.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    RecordingPrinter printer;
    std::unique_ptr<TicketStore> store;
    std::unique_ptr<TFormCTPrint> form;

    // The order of the steps makes the faults. The database is created with the right password and
    // the default backend, and only then are a wrong password or another backend name written to
    // the settings, so they reach the store but not the file.
    explicit DeskFixture(DatabaseState database = DatabaseState::Ready, const QString& creditLink = {},
                         const QString& backend = {})
    {
        settings = std::make_unique<Settings>(dir.filePath(u"ctprint.ini"_qs));
        settings->setValue(SettingsKey::DatabasePassword, Password);
        settings->setValue(SettingsKey::CaptionContact, u"联系电话 400-000"_qs);
        settings->setValue(SettingsKey::CreditText, u"技术支持"_qs);
        settings->setValue(SettingsKey::CreditLink, creditLink);
        if (database != DatabaseState::Missing) {
            createTicketDatabase(settings->databaseConfig());
        }
        // The file is already encrypted with Password, so from here on the settings no longer
        // match it.
        if (database == DatabaseState::WrongPassword) {
            settings->setValue(SettingsKey::DatabasePassword, u"not the key"_qs);
        }
        if (!backend.isEmpty()) {
            settings->setValue(SettingsKey::DatabaseBackend, backend);
        }
        // The configuration is read again here, because the password or the backend may have
        // changed since the database was created.
        store = createTicketStore(settings->databaseConfig());
        form = std::make_unique<TFormCTPrint>(*settings, *store, printer.device, noExitCodes());
    }

    void show()
    {
        form->show();
        // Without an active window QApplication::focusWidget() returns null. A failure here is
        // recorded but returns only from show(), not from the calling test.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Looks a field up by its object name. The result is null if the form has no such child, so a
    // renamed widget breaks the tests at run time and not at compile time.
    QLineEdit* edit(const char* name) const { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QAbstractButton* button(const char* name) const
    {
        return form->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Creates the file after the desk has started, for the test in which the database turns up
    // late. It uses the same password that stored() reads with.
    void createDatabase() const
    {
        DatabaseConfig config = settings->databaseConfig();
        config.password = Password;
        createTicketDatabase(config);
    }

    // Reads the tickets through a store of its own, so a row counts only if it can be seen from
    // outside the desk's connection. The password is set explicitly because the settings may hold
    // the wrong one. The two % patterns let every row through.
    QList<TicketRecord> stored() const
    {
        DatabaseConfig config = settings->databaseConfig();
        config.password = Password;
        return dayQuery(*createTicketStore(config), u"%"_qs, u"%"_qs);
    }
};

// Receives the addresses the desk hands to the desktop, instead of a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Qt finds this slot at run time by the name given to setUrlHandler(), so the name and the
    // single QUrl parameter have to stay as they are.
    void open(const QUrl& url) { opened.append(url); }
};
} // namespace

class TestDeskWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }

    // Runs after each test and each data row. Taking the boxes also empties the record, so one
    // left over here cannot upset the next test's check that none was shown.
    void cleanup() { MessageBox::takeShown(); }

    void startsWithFocusInRoomAndClockSet()
    {
        DeskFixture desk;
        // setText() leaves nothing selected, so the selection checked below can only come from the
        // field getting the focus when the window is shown.
        desk.edit("Edit2")->setText(u"old"_qs);
        desk.show();
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit2"));
        QCOMPARE(desk.edit("Edit2")->selectedText(), u"old"_qs);
        QVERIFY(
            QRegularExpression(u"^\\d{4}-\\d{2}-\\d{2}$"_qs).match(desk.edit("Edit3")->text()).hasMatch());
        QVERIFY(
            QRegularExpression(u"^\\d{2}:\\d{2}:\\d{2}$"_qs).match(desk.edit("Edit7")->text()).hasMatch());
        // The fixture writes no shop name, so this is the name used when the settings have none.
        QCOMPARE(desk.edit("Edit1")->text(), u"澄岚酒店"_qs);
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void shopNameComesFromTheSettingsOnce()
    {
        DeskFixture desk;
        // Blanks, a semicolon and a comma are what an INI file could cut off or split, so the name
        // has to come back whole.
        const QString name = u"西湖宾馆; 北门, 停车场"_qs;
        desk.settings->setValue(SettingsKey::ShopName, name);
        // The fixture's form was built before the name was written, so a second one is built to
        // pick it up.
        desk.form =
            std::make_unique<TFormCTPrint>(*desk.settings, *desk.store, desk.printer.device, noExitCodes());
        desk.show();
        QCOMPARE(desk.edit("Edit1")->text(), name);
        QCOMPARE(desk.form->shopName(), name);

        // Read at start-up only: a later change of the file heads no receipt of this run.
        desk.settings->setValue(SettingsKey::ShopName, u"另一家"_qs);
        typeText(desk.edit("Edit2"), u"1208"_qs);
        QTest::keyClick(desk.edit("Edit2"), Qt::Key_Return);
        typeText(desk.edit("Edit4"), u"京A12345"_qs);
        QTest::keyClick(desk.edit("Edit4"), Qt::Key_Return);
        typeText(desk.edit("Edit6"), u"王芳"_qs);
        QTest::keyClick(desk.edit("Edit6"), Qt::Key_Return);
        // Has to hold before jobs[0] is read below; a failed comparison leaves the test here.
        QCOMPARE(desk.printer.log->jobs.size(), 1);
        // Wrapped at the paper's edge, as any long name is.
        QVERIFY(desk.printer.log->jobs[0].lines().join(QString()).contains(u"   "_qs + name));
        QCOMPARE(desk.edit("Edit1")->text(), name);
    }

    void windowFrameAndTexts()
    {
        DeskFixture desk;
        desk.show();
        QCOMPARE(desk.form->windowTitle(), u"支持所有的POS58小票打印机(需安装驱动)  联系电话 400-000"_qs);
        QCOMPARE(desk.form->findChild<QLabel*>(u"Label5"_qs)->text(), u"技术支持"_qs);
        const int textHeight = QFontMetrics(desk.form->font()).height();
        // Expected sizes go through the same scaling as the form, fed with the window's real text
        // height, so the test does not depend on the height of the screen font.
        const auto design = [&](int pixels) {
            return scaledDesignPixels(pixels, textHeight, TFormCTPrint::DesignTextHeight);
        };
        QCOMPARE(desk.form->size(), QSize(design(510), design(477)));
        // The position is compared unscaled, unlike the sizes around it.
        QCOMPARE(desk.form->pos(), QPoint(192, 107));
        // Equal minimum and maximum sizes mean that the window cannot be resized, which goes with
        // the absent maximize button.
        QCOMPARE(desk.form->minimumSize(), desk.form->maximumSize());
        QCOMPARE(desk.edit("Edit4")->geometry(), QRect(design(144), design(200), design(273), design(32)));
        QVERIFY(!(desk.form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(desk.form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!desk.form->windowIcon().isNull());
        // The pictures are read as PNG without asking the image plugins.
        QCOMPARE(desk.form->findChild<QLabel*>(u"Image1"_qs)->pixmap().size(),
                 QImage(u":/background.png"_qs).size());
        // Needed beside the size comparison: if neither picture could be read, both sizes would be
        // empty and would still compare equal.
        QVERIFY(!desk.form->findChild<QLabel*>(u"Image1"_qs)->pixmap().isNull());
        for (const char* name : {"Edit1", "Edit3", "Edit7"}) {
            QVERIFY2(!desk.edit(name)->isEnabled(), name);
        }
    }

    void clockTicks()
    {
        DeskFixture desk;
        desk.show();
        // A text no clock writes, so any change must come from a tick and not from the time shown
        // at start.
        desk.edit("Edit7")->setText(u"--"_qs);
        // Polls for up to 3 seconds while events are handled, and goes on as soon as the field
        // changes.
        QTRY_VERIFY_WITH_TIMEOUT(desk.edit("Edit7")->text() != u"--"_qs, 3000);
    }

    void enterFlowIssuesTicket()
    {
        DeskFixture desk;
        desk.show();
        // keyClicks() sends each character as Latin-1, which is enough for a room number but not
        // for the Chinese text below, which goes through typeText().
        QTest::keyClicks(desk.edit("Edit2"), u"1208"_qs);
        QTest::keyClick(desk.edit("Edit2"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit4"));
        typeText(desk.edit("Edit4"), u"京A12345"_qs);
        QTest::keyClick(desk.edit("Edit4"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit6"));
        typeText(desk.edit("Edit6"), u"王芳"_qs);
        // Date and time are read just before the Enter that issues, as these are the values the
        // stored row is compared with.
        const QString date = desk.edit("Edit3")->text();
        const QString time = desk.edit("Edit7")->text();
        QTest::keyClick(desk.edit("Edit6"), Qt::Key_Return);

        QCOMPARE(desk.stored(), (QList<TicketRecord>{{u"1208"_qs, u"京A12345"_qs, u"王芳"_qs, date, time}}));
        QCOMPARE(desk.printer.log->jobs.size(), 1);
        QVERIFY(desk.printer.log->jobs[0].finished);
        QVERIFY(desk.printer.log->jobs[0].lines().contains(u"车牌号:京A12345"_qs));
        for (const char* name : {"Edit2", "Edit4", "Edit6"}) {
            QVERIFY2(desk.edit(name)->text().isEmpty(), name);
        }
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit2"));
        // The shop name and the clock are left as they were.
        QCOMPARE(desk.edit("Edit1")->text(), u"澄岚酒店"_qs);
        // Only the date is compared: the time field may have ticked since it was read.
        QCOMPARE(desk.edit("Edit3")->text(), date);
    }

    void enterActsWhateverModifiers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter has a key code of its own and arrives with the keypad modifier, so a
        // test for Return without modifiers would miss it.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier);
    }
    void enterActsWhateverModifiers()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        DeskFixture desk;
        desk.show();
        const auto press = [&](const char* name) {
            QTest::keyClick(desk.edit(name), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };
        // The room is still empty here, and Enter moves on all the same.
        press("Edit2");
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit4"));
        // Enter in the last field issues only if there is a plate, so this is the one field that
        // has to be filled.
        desk.edit("Edit4")->setText(u"A1"_qs);
        press("Edit4");
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit6"));
        press("Edit6");
        QCOMPARE(desk.stored().size(), 1);
    }

    // The walk starts in Edit2, where the window puts the focus. Four steps over three fields go
    // once round and one further, which proves the wrap at the end in both directions.
    void tabCyclesEntryFieldsSelectingText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Tab") << int(Qt::Key_Tab)
                             << QStringList{u"Edit4"_qs, u"Edit6"_qs, u"Edit2"_qs, u"Edit4"_qs};
        // Qt reports Shift+Tab as a key of its own, Key_Backtab.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab)
                                   << QStringList{u"Edit6"_qs, u"Edit4"_qs, u"Edit2"_qs, u"Edit6"_qs};
    }
    void tabCyclesEntryFieldsSelectingText()
    {
        QFETCH(int, key);
        QFETCH(QStringList, order);
        DeskFixture desk;
        desk.show();
        for (const char* name : {"Edit2", "Edit4", "Edit6"}) {
            // Each field gets its own lower-case name, such as edit2, and loses any selection, so
            // that a selection found later was made by the Tab key.
            desk.edit(name)->setText(QString::fromLatin1(name).toLower());
            desk.edit(name)->deselect();
        }
        for (const QString& expected : order) {
            // The key goes to whichever field has the focus now, so each step carries on from the
            // one before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QCOMPARE(QApplication::focusWidget()->objectName(), expected);
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QCOMPARE(field->selectedText(), field->text());
        }
    }

    void clickIssuesTicket()
    {
        DeskFixture desk;
        desk.show();
        desk.edit("Edit2")->setText(u"88"_qs);
        desk.edit("Edit4")->setText(u"粤B00001"_qs);
        QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
        // value(0) gives an empty record if nothing was stored, so a failure shows up as a wrong
        // plate and not as a read past the end of the list.
        QCOMPARE(desk.stored().value(0).plate, u"粤B00001"_qs);
        QVERIFY(desk.edit("Edit4")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit2"));
        // A button without a focus policy does not take the focus when clicked, so the keyboard
        // stays with the entry fields.
        QCOMPARE(desk.button("FlatSpeedButton2")->focusPolicy(), Qt::NoFocus);
    }

    void emptyPlateDoesNothing()
    {
        DeskFixture desk;
        desk.show();
        desk.edit("Edit2")->setText(u"301"_qs);
        desk.edit("Edit6")->setText(u"李"_qs);
        // Edit6 is the field whose Enter issues, so both ways of issuing are tried with an empty
        // plate. The focus check at the end shows that neither moved the operator away.
        desk.edit("Edit6")->setFocus();
        QTest::keyClick(desk.edit("Edit6"), Qt::Key_Return);
        QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
        QVERIFY(desk.printer.log->jobs.isEmpty());
        QVERIFY(desk.stored().isEmpty());
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(desk.edit("Edit2")->text(), u"301"_qs);
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit6"));
    }

    // The two faults sit at opposite ends of a print job: one when it is opened, the other when
    // the finished receipt is handed over. In both cases no row may remain and the typed text must
    // stay for another try.
    void failedIssueShowsErrorAndKeepsFields_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("no printer") << u"open"_qs << u"There is no default printer currently selected"_qs;
        QTest::newRow("printer refuses the job")
            << u"finish"_qs << u"Destination \"pos58\" is not accepting jobs."_qs;
    }
    void failedIssueShowsErrorAndKeepsFields()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        DeskFixture desk;
        desk.show();
        (fault == u"open" ? desk.printer.log->openFailure : desk.printer.log->handOverFailure) = error;
        desk.edit("Edit2")->setText(u"5"_qs);
        desk.edit("Edit4")->setText(u"沪A1"_qs);
        desk.edit("Edit6")->setText(u"赵"_qs);
        QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
        // Kept in a variable because takeShown() empties the record: a second call would find
        // nothing.
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].title, u"Ctprint"_qs);
        QCOMPARE(shown[0].text, standardErrorText(error));
        QVERIFY(desk.stored().isEmpty());
        QCOMPARE(desk.edit("Edit2")->text(), u"5"_qs);
        QCOMPARE(desk.edit("Edit4")->text(), u"沪A1"_qs);
        QCOMPARE(desk.edit("Edit6")->text(), u"赵"_qs);
    }

    void receiptAndRowComeFromOneReadingOfTheFields()
    {
        // A clock tick and typing handled while the receipt spools reach neither receipt nor row.
        DeskFixture desk;
        desk.show();
        desk.edit("Edit4")->setText(u"浙D22222"_qs);
        desk.edit("Edit6")->setText(u"乙"_qs);
        // Read before the issue, as the pump below overwrites the field.
        const QString time = desk.edit("Edit7")->text();
        // The pump runs while the receipt is being printed. If the row were read from the fields
        // after printing, it would hold "later" and the second attendant.
        desk.printer.device.setEventPump([&] {
            desk.edit("Edit7")->setText(u"later"_qs);
            desk.edit("Edit6")->setText(u"丙"_qs);
        });
        QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
        const TicketRecord row = desk.stored().value(0);
        QCOMPARE(row.time, time);
        QCOMPARE(row.attendant, u"乙"_qs);
        QVERIFY(desk.printer.log->jobs[0].lines().contains(u"服务员:乙"_qs));
    }

    // PATH and SETTINGS in the expected texts stand for file names in the fixture's temporary
    // directory, which exist only once the test itself runs.
    void startsDespiteBrokenDatabase_data()
    {
        QTest::addColumn<int>("database");
        QTest::addColumn<QString>("tableError");
        QTest::newRow("missing file")
            << int(DatabaseState::Missing)
            << u"The database file \"PATH\" does not exist; ctprint-admin init creates it (unable to open database file)"_qs;
        QTest::newRow("wrong password")
            << int(DatabaseState::WrongPassword)
            << u"The database password is wrong, or this is not the program's database (file is encrypted or is not a database)"_qs;
        QTest::newRow("mistyped backend") << int(DatabaseState::Ready)
                                          << u"Unknown database backend: sqlchiper (Database/Backend in the "
                                             u"settings file \"SETTINGS\" may be sqlcipher or postgresql)"_qs;
    }
    void startsDespiteBrokenDatabase()
    {
        QFETCH(int, database);
        QFETCH(QString, tableError);
        // The row with the unknown backend is recognised by the start of its expected error. Its
        // database is sound, and only the backend name in the settings is wrong.
        const bool mistyped = tableError.startsWith(u"Unknown"_qs);
        DeskFixture desk{DatabaseState(database), {}, mistyped ? u"sqlchiper"_qs : QString()};
        tableError.replace(u"PATH"_qs, desk.settings->databaseConfig().path);
        // The first box comes while the form is being built, before the window is visible. The
        // second, with the cause, comes when it is shown.
        auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].title, u"Error"_qs);
        QCOMPARE(shown[0].text, u"提示：数据库连接出错！"_qs);
        QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(shown[0].defaultButton, QMessageBox::Yes);
        QVERIFY(!desk.form->isVisible());

        desk.show();
        shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"Ctprint"_qs);
        tableError.replace(u"SETTINGS"_qs, desk.settings->filePath());
        QCOMPARE(shown[0].text, tableError);
        // The desk is usable in spite of both errors: the focus is in the room field and the clock
        // is set.
        QCOMPARE(QApplication::focusWidget(), desk.edit("Edit2"));
        QVERIFY(!desk.edit("Edit3")->text().isEmpty());

        desk.edit("Edit4")->setText(u"晋A1"_qs);
        if (DatabaseState(database) == DatabaseState::Missing) {
            // The next issue reaches the store once it is there.
            desk.createDatabase();
            QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
            QCOMPARE(desk.stored().size(), 1);
            QVERIFY(desk.edit("Edit4")->text().isEmpty());
        } else {
            QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
            // Here the cause is still present, so the issue reports the same text as at start-up
            // and the plate stays in its field.
            QCOMPARE(MessageBox::takeShown().value(0).text, tableError);
            QCOMPARE(desk.edit("Edit4")->text(), u"晋A1"_qs);
        }
    }

    void backendNameIgnoresCase()
    {
        // The fixture writes this spelling after the database is created, so it is the desk's own
        // store that has to accept the capitals.
        DeskFixture desk(DatabaseState::Ready, {}, u"SQLCipher"_qs);
        desk.show();
        QVERIFY(MessageBox::takeShown().isEmpty());
        desk.edit("Edit4")->setText(u"京C1"_qs);
        QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
        QCOMPARE(desk.stored().value(0).plate, u"京C1"_qs);
    }

    void labelsAreSizedToTheirTextInTheScreenFont()
    {
        DeskFixture desk;
        desk.show();
        for (const char* name : {"Label1", "Label2", "Label3", "Label7", "Label8"}) {
            const auto* label = desk.form->findChild<QLabel*>(QString::fromLatin1(name));
            // Equal to the size hint, a label neither cuts its text off nor covers more of the
            // background than it needs.
            QCOMPARE(label->size(), label->sizeHint());
        }
    }

    // Each row checks one colour role of one widget, so Label5 appears twice: once for its text
    // and once for the bar behind it. The font sizes are fixed pixel values.
    void fontsAndColoursOfTheDesign_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("window") << u"FormCTPrint"_qs << u"MS Sans Serif"_qs << 19 << false << QPalette::Window
                                << QColor(193, 215, 253);
        QTest::newRow("label") << u"Label1"_qs << u"MS Sans Serif"_qs << 19 << false << QPalette::Window
                               << QColor(193, 215, 253);
        // A field's frame is drawn from its window colour: the system's grey, not the desk's blue.
        QTest::newRow("field") << u"Edit2"_qs << u"MS Sans Serif"_qs << 19 << false << QPalette::Window
                               << QApplication::palette().color(QPalette::Window);
        QTest::newRow("title") << u"Label4"_qs << u"MS Sans Serif"_qs << 24 << true << QPalette::WindowText
                               << QColor(0xFF, 0xFF, 0x00);
        QTest::newRow("title shadow") << u"Label6"_qs << u"MS Sans Serif"_qs << 24 << true
                                      << QPalette::WindowText << QColor(0xFF, 0x00, 0x00);
        QTest::newRow("credit text") << u"Label5"_qs << u"宋体"_qs << 16 << false << QPalette::WindowText
                                     << QColor(0x00, 0x00, 0x80);
        QTest::newRow("credit bar") << u"Label5"_qs << u"宋体"_qs << 16 << false << QPalette::Window
                                    << QColor(0xFF, 0x80, 0x00);
        QTest::newRow("statistics button") << u"FlatSpeedButton1"_qs << u"MS Sans Serif"_qs << 16 << true
                                           << QPalette::ButtonText << QColor(Qt::white);
        QTest::newRow("issue button") << u"FlatSpeedButton2"_qs << u"MS Sans Serif"_qs << 16 << true
                                      << QPalette::ButtonText << QColor(Qt::white);
    }

    void fontsAndColoursOfTheDesign()
    {
        QFETCH(QString, widget);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(QPalette::ColorRole, role);
        QFETCH(QColor, colour);
        DeskFixture desk;
        desk.show();
        // findChild() searches below the form and never returns the form itself, so the row for
        // the window has to be caught by its object name.
        const QWidget* found =
            widget == desk.form->objectName() ? desk.form.get() : desk.form->findChild<QWidget*>(widget);
        QVERIFY(found);
        QCOMPARE(found->font().family(), family);
        QCOMPARE(found->font().pixelSize(), pixelSize);
        QCOMPARE(found->font().bold(), bold);
        // A colour set for one group only would change when the window loses the focus or a widget
        // is disabled, so all three groups are compared.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(found->palette().color(group, role), colour);
        }
    }

    // The shop, date and time take no input but must be read: their text, as drawn, stands out
    // from the field as well as body text should (a contrast of 4.5 to 1).
    void disabledFieldsAreReadable_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("shop") << u"Edit1"_qs;
        QTest::newRow("date") << u"Edit3"_qs;
        QTest::newRow("time") << u"Edit7"_qs;
    }
    void disabledFieldsAreReadable()
    {
        QFETCH(QString, field);
        DeskFixture desk;
        desk.show();
        QLineEdit* edit = desk.edit(field.toLatin1().constData());
        QVERIFY(!edit->isEnabled());
        QVERIFY(!edit->text().isEmpty());
        // grab() renders the field as it is painted in its disabled state, so the measured colours
        // are those on the screen and not those of the palette.
        const QImage picture = edit->grab().toImage();
        // Inside the frame: the field's own colour is what most pixels have, the text's darkest
        // pixel is the stroke's colour.
        const QRect inside = picture.rect().adjusted(4, 4, -4, -4);
        QHash<QRgb, int> counts;
        QColor darkest = Qt::white;
        // bottom() and right() are the last pixels inside the rectangle, hence <=. In a field 32
        // pixels high the rows run from 4 to 27.
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Smoothed letter edges spread over many mixed colours, while the plain field adds
                // up under a single one.
                ++counts[pixel.rgb()];
                if (luminance(pixel) < luminance(darkest)) {
                    darkest = pixel;
                }
            }
        }
        // Iterating over key and value pairs lets the search compare the counts and return the
        // colour that belongs to the highest.
        const QColor background = QColor::fromRgb(
            std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                return a.second < b.second;
            })->first);
        // The background stands on top because the text is expected to be darker. Black on white
        // gives 1.05 / 0.05 = 21. On white, the text may reach a luminance of about 0.18 before
        // the ratio falls below 4.5.
        const double contrast = (luminance(background) + 0.05) / (luminance(darkest) + 0.05);
        QVERIFY2(
            contrast >= 4.5,
            qPrintable(u"%1 on %2: %3"_qs.arg(darkest.name(), background.name()).arg(contrast, 0, 'f', 2)));
    }

    // An empty second column means that nothing may be opened. A host written without a scheme is
    // opened as http, with or without a path, but a single word is not taken for a host.
    void creditLinkOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("http") << u"http://example.com/desk"_qs << u"http://example.com/desk"_qs;
        QTest::newRow("https") << u"https://example.com/"_qs << u"https://example.com/"_qs;
        QTest::newRow("bare host") << u"www.example.cn"_qs << u"http://www.example.cn"_qs;
        QTest::newRow("bare host with path") << u"example.cn/desk/1"_qs << u"http://example.cn/desk/1"_qs;
        QTest::newRow("one word") << u"localhost"_qs << QString();
        QTest::newRow("host with a blank") << u"www.example.cn x"_qs << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_qs << QString();
        QTest::newRow("javascript") << u"javascript:alert(1)"_qs << QString();
        QTest::newRow("bare path") << u"/usr/bin/xterm"_qs << QString();
        // The scheme alone is not enough: without a host there is no web address to open.
        QTest::newRow("http without host") << u"http:///x"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void creditLinkOpensOnlyWebAddresses()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        UrlRecorder recorder;
        const QStringList schemes{u"http"_qs, u"https"_qs, u"file"_qs, u"javascript"_qs};
        // The unwanted schemes get the recorder as well, so a link that is wrongly let through
        // shows up in the list and starts nothing on the machine running the test.
        for (const QString& scheme : schemes) {
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        }
        DeskFixture desk(DatabaseState::Ready, link);
        desk.show();
        QTest::mouseClick(desk.form->findChild<QLabel*>(u"Label5"_qs), Qt::LeftButton);
        // Comparing whole lists also catches a click that opens the right address twice.
        QCOMPARE(recorder.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        // Handlers are registered for the whole application, while the recorder lives only as long
        // as this data row.
        for (const QString& scheme : schemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    void statisticsButtonShowsWithoutModality()
    {
        DeskFixture desk;
        desk.show();
        // The statistics window works on the desk's own store and printer, so the ticket issued at
        // the end also shows that sharing them does not block the desk.
        TFormXiaoShouSum statistics(*desk.store, desk.form->shopName(), desk.printer.device, noExitCodes());
        // The desk only emits a signal for its statistics button; what opens the window is this
        // connection.
        connect(desk.form.get(), &TFormCTPrint::statisticsRequested, &statistics,
                &TFormXiaoShouSum::showOrRaise);
        QTest::mouseClick(desk.button("FlatSpeedButton1"), Qt::LeftButton);
        QVERIFY(statistics.isVisible());
        QVERIFY(!statistics.isModal());
        QVERIFY(QTest::qWaitForWindowExposed(&statistics));

        // Shown again while open: brought forward as it stands, nothing reset.
        auto* date = statistics.findChild<QLineEdit*>(u"FlatEdit2"_qs);
        // The date and the position are set to values that a fresh start of the window would not
        // leave, so a reset by the second click would be noticed.
        date->setText(u"2020-01-01"_qs);
        statistics.move(40, 50);
        QTest::mouseClick(desk.button("FlatSpeedButton1"), Qt::LeftButton);
        QVERIFY(statistics.isVisible());
        QCOMPARE(statistics.pos(), QPoint(40, 50));
        QCOMPARE(date->text(), u"2020-01-01"_qs);

        // The desk stays usable meanwhile.
        desk.edit("Edit4")->setText(u"A2"_qs);
        QTest::mouseClick(desk.button("FlatSpeedButton2"), Qt::LeftButton);
        QCOMPARE(desk.stored().size(), 1);
    }
};

QTEST_MAIN(TestDeskWindow)
#include "tst_desk_window.moc"
