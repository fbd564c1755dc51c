/*
 * Operates the statistics window as a user would, with keys, clicks and typed text, and checks
 * what its fields, grid and message boxes then show. StatsFixture supplies a fresh window over its
 * own database for each test, and a run takes the date and plate patterns from the two fields and
 * fills the grid and the count. The layout tests compare widgets with design pixels scaled by the
 * window's font. Message boxes are recorded, not shown, and taking the record empties it, so each
 * test must take them after the step it wants to judge. The last two tests put costly patterns to
 * the store and measure time.
 */
#include "StatsFixture.h"
#include "support/StoreShortcuts.h"

#include "core/ApplicationTitle.h"
#include "gui/DesignScale.h"
#include "gui/MessageBox.h"
#include "support/WindowTests.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {
// Marks the rows that leave the date field as the window filled it. An empty string could not
// serve, because an empty date is a case of its own.
const QString AsShown = u"(as shown)"_qs;

int windowTextHeight(const TFormXiaoShouSum& form)
{
    return QFontMetrics(form.font()).height();
}

// Turns a design measure into the pixels expected on this machine. It starts from the form's
// actual font height, so the layout checks do not depend on which font is installed.
int scaled(const TFormXiaoShouSum& form, int designPixels)
{
    return scaledDesignPixels(designPixels, windowTextHeight(form), 20);
}

// Expects exactly one box and takes it from the record, so it is called once after each failing
// run. A QCOMPARE that fails in here leaves this helper only; the test is marked as failed but its
// next lines still run.
void expectErrorBox(const QString& text)
{
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].title, applicationTitle());
    QCOMPARE(shown[0].text, text);
}
} // namespace

// The private slots are the tests, and a slot ending in _data fills the table for the one it is
// named after. A tested slot runs once for each row, with a new fixture every time.
class TestStatsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }
    // Runs before each test and each data row, and discards boxes that an earlier one left
    // untaken.
    void init() { MessageBox::takeShown(); }

    void createdHiddenWithEmptyGridAndCount()
    {
        StatsFixture f;
        QVERIFY(f.form->isHidden());
        QCOMPARE(f.form->windowTitle(), u"当日统计结算"_qs);
        QVERIFY(f.countField()->text().isEmpty());
        QVERIFY(f.countField()->isReadOnly());
        const QAbstractItemModel* model = f.grid()->model();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 5);
        // Column widths in design pixels, in the order of ticketColumnNames.
        const int widths[] = {130, 150, 130, 100, 80};
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), ticketColumnNames().at(column));
            QCOMPARE(f.grid()->columnWidth(column), scaled(*f.form, widths[column]));
        }
        // Nothing in a hidden window is visible, so isVisibleTo asks whether the header would
        // appear once the form is shown.
        QVERIFY(f.grid()->horizontalHeader()->isVisible() ||
                f.grid()->horizontalHeader()->isVisibleTo(f.form.get()));
        QVERIFY(f.grid()->showGrid());
        QCOMPARE(f.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(f.grid()->horizontalHeader()->sectionsMovable());
        QCOMPARE(f.grid()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(f.show());
        // Measured after showing, when the header has been laid out.
        QVERIFY(f.grid()->verticalHeader()->width() <= 16);
    }

    void titleBarHasNoMaximiseButton()
    {
        StatsFixture f;
        const Qt::WindowFlags flags = f.form->windowFlags();
        QVERIFY(flags.testFlag(Qt::Window));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        // The missing button does not mean a fixed size: the window has no upper limit on its
        // width.
        QVERIFY(f.form->maximumSize().width() >= QWIDGETSIZE_MAX);
    }

    // Each rectangle is x, y, width and height in design pixels, looked up by the control's object
    // name.
    void controlsAtTheirDesignPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("design");
        QTest::newRow("Label1") << u"Label1"_qs << QRect(16, 24, 48, 20);
        QTest::newRow("FlatSpeedButton2") << u"FlatSpeedButton2"_qs << QRect(464, 12, 129, 33);
        QTest::newRow("FlatSpeedButton3") << u"FlatSpeedButton3"_qs << QRect(608, 12, 129, 33);
        QTest::newRow("Label2") << u"Label2"_qs << QRect(64, 552, 97, 20);
        QTest::newRow("Label4") << u"Label4"_qs << QRect(240, 24, 64, 20);
        QTest::newRow("FlatEdit2") << u"FlatEdit2"_qs << QRect(72, 16, 137, 26);
        QTest::newRow("DBGrid1") << u"DBGrid1"_qs << QRect(16, 64, 721, 465);
        QTest::newRow("FlatEdit1") << u"FlatEdit1"_qs << QRect(168, 544, 177, 26);
        QTest::newRow("FlatEdit3") << u"FlatEdit3"_qs << QRect(312, 16, 137, 26);
        // Not of the design: the line that says a reprint or an export worked, beside the count.
        QTest::newRow("StatusLabel") << u"StatusLabel"_qs << QRect(360, 548, 377, 20);
    }
    void controlsAtTheirDesignPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, design);
        StatsFixture f;
        QVERIFY(f.show());
        // Found as a plain QWidget, because the table mixes labels, buttons, edits and the grid.
        const QWidget* control = f.form->findChild<QWidget*>(name);
        QVERIFY(control);
        // Position and size are scaled one number at a time, so each is rounded by itself, and the
        // expected values must be formed the same way.
        const auto s = [&](int pixels) {
            return scaled(*f.form, pixels);
        };
        QCOMPARE(control->pos(), QPoint(s(design.x()), s(design.y())));
        QCOMPARE(control->width(), s(design.width()));
        // A flat edit's height follows its font.
        const int height = qobject_cast<const TFlatEdit*>(control) ? control->fontMetrics().height() + 6
                                                                   : s(design.height());
        QCOMPARE(control->height(), height);
    }

    // Shrinks the window far below its design size. The controls must keep their geometry inside
    // the scrolled contents, and both scroll bars must appear.
    void resizingScrollsInsteadOfMovingControls()
    {
        StatsFixture f;
        QVERIFY(f.show());
        // The design gives the outer size, frame included.
        QCOMPARE(f.form->frameGeometry().size(), QSize(scaled(*f.form, 760), scaled(*f.form, 618)));
        const auto* scrollArea = f.form->findChild<QScrollArea*>();
        QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
        QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
        const QRect gridBefore = f.grid()->geometry();
        const QRect countBefore = f.countField()->geometry();

        f.form->resize(300, 200);
        // Lets the resize and the layout it causes take effect before the geometry is read.
        QCoreApplication::processEvents();
        QCOMPARE(f.grid()->geometry(), gridBefore);
        QCOMPARE(f.countField()->geometry(), countBefore);
        QVERIFY(scrollArea->horizontalScrollBar()->isVisible());
        QVERIFY(scrollArea->verticalScrollBar()->isVisible());
        // Scrolled to the end, the far corner of the contents comes into view.
        scrollArea->verticalScrollBar()->setValue(scrollArea->verticalScrollBar()->maximum());
        scrollArea->horizontalScrollBar()->setValue(scrollArea->horizontalScrollBar()->maximum());
        const QWidget* contents = scrollArea->widget();
        // With both bars at their maximum, the bottom right corner of the contents must coincide
        // with that of the viewport; otherwise part of the contents could not be reached.
        QCOMPARE(contents->mapTo(scrollArea->viewport(), contents->rect().bottomRight()),
                 scrollArea->viewport()->rect().bottomRight());
        // Checks that the scrolled area is large enough for the controls themselves, not just that
        // its corner can be reached.
        QVERIFY(contents->rect().contains(f.countField()->geometry()));
        QVERIFY(contents->rect().contains(f.grid()->geometry()));
    }

    // The two fields treat emptiness differently: an empty plate stands for every plate, while an
    // empty date finds nothing.
    void runs_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("rooms");
        const QStringList none;
        QTest::newRow("today, every plate")
            << AsShown << QString() << QStringList{u"801"_qs, u"802"_qs, u"803"_qs};
        QTest::newRow("another day typed by hand")
            << u"2024-03-05"_qs << QString() << QStringList{u"101"_qs, u"102"_qs};
        QTest::newRow("a month with %")
            << u"2024-03%"_qs << QString() << QStringList{u"101"_qs, u"102"_qs, u"201"_qs};
        QTest::newRow("one plate of today") << AsShown << u"京B22222"_qs << QStringList{u"802"_qs};
        // The one "%" matches every date, so this plate's tickets from three different days are
        // found.
        QTest::newRow("one plate over every date")
            << u"%"_qs << u"京A11111"_qs << QStringList{u"101"_qs, u"201"_qs, u"801"_qs};
        QTest::newRow("plate pattern with %") << AsShown << u"京%"_qs << QStringList{u"801"_qs, u"802"_qs};
        QTest::newRow("plate matching nothing") << AsShown << u"京Z99999"_qs << none;
        QTest::newRow("empty date") << QString() << QString() << none;
        // The date is matched as text, so "2024-3-05" does not find the tickets stored under
        // "2024-03-05".
        QTest::newRow("one-digit month") << u"2024-3-05"_qs << QString() << none;
        QTest::newRow("date with a trailing space") << u"2024-03-05 "_qs << QString() << none;
        // Spaces are not trimmed away; if they were, this would turn into the empty plate and list
        // all of today's tickets.
        QTest::newRow("plate of spaces") << AsShown << u"   "_qs << none;
    }
    void runs()
    {
        QFETCH(QString, date);
        QFETCH(QString, plate);
        QFETCH(QStringList, rooms);
        StatsFixture f;
        QVERIFY(f.show());
        // Typing is skipped for the marker, so these rows also test that the window itself puts
        // today's date in the field.
        if (date != AsShown) {
            StatsFixture::type(f.dateField(), date);
        }
        StatsFixture::type(f.plateField(), plate);
        f.run();

        // The rooms are compared in sorted order, so the table does not fix the order of the
        // grid's rows.
        QCOMPARE(f.sortedRooms(), rooms);
        QCOMPARE(f.countField()->text(), QString::number(rooms.size()));
        // A run must leave the date as typed, including a pattern or a trailing space.
        QCOMPARE(f.dateField()->text(), date == AsShown ? today() : date);
        QCOMPARE(f.form->windowTitle(), u"当日统计结算"_qs);
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void gridShowsTheColumnsOfEachRow()
    {
        StatsFixture f;
        QVERIFY(f.show());
        StatsFixture::type(f.plateField(), u"沪C33333"_qs);
        f.run();
        QCOMPARE(f.grid()->model()->rowCount(), 1);
        for (int column = 0; column < 5; ++column) {
            const QStringList expected{u"803"_qs, u"沪C33333"_qs, u"王五"_qs, today(), u"23:59:59"_qs};
            QCOMPARE(f.gridColumn(column), QStringList{expected[column]});
        }
        // After a run the first row is current, so a key that acts on the current row has one to
        // act on.
        QCOMPARE(f.grid()->currentIndex().row(), 0);
    }

    // Goes from three rows to one and then to none. A run that finds nothing shows "0", which
    // differs from the empty count of a window that has not run or whose run failed.
    void secondRunReplacesRowsAndCount()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        QCOMPARE(f.countField()->text(), u"3"_qs);
        StatsFixture::type(f.dateField(), u"2024-04-01"_qs);
        f.run();
        QCOMPARE(f.sortedRooms(), QStringList{u"301"_qs});
        QCOMPARE(f.countField()->text(), u"1"_qs);
        StatsFixture::type(f.dateField(), u"1999-01-01"_qs);
        f.run();
        QCOMPARE(f.grid()->model()->rowCount(), 0);
        QCOMPARE(f.countField()->text(), u"0"_qs);
    }

    void ticketsIssuedMeanwhileAppearAfterTheNextRun()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        QCOMPARE(f.countField()->text(), u"3"_qs);
        // The desk issues a ticket over the same connection while the window stays open.
        appendTicket(*f.store, {u"804"_qs, u"京F66666"_qs, u"赵六"_qs, today(), u"11:11:11"_qs});
        // Gives any pending refresh its chance to happen, so the unchanged grid below shows that
        // new tickets wait for the next run.
        QCoreApplication::processEvents();
        QCOMPARE(f.grid()->model()->rowCount(), 3);
        QCOMPARE(f.countField()->text(), u"3"_qs);
        f.run();
        QCOMPARE(f.sortedRooms(), (QStringList{u"801"_qs, u"802"_qs, u"803"_qs, u"804"_qs}));
        QCOMPARE(f.countField()->text(), u"4"_qs);
    }

    // Tries the usual ways into a cell: double click, typing, F2, Delete, Insert and Enter.
    void gridIsReadOnly()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        const QStringList rooms = f.gridColumn(0);
        const QModelIndex cell = f.grid()->model()->index(0, 0);
        const QRect place = f.grid()->visualRect(cell);
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, place.center());
        QTest::keyClicks(f.grid(), u"999"_qs);
        QTest::keyClick(f.grid(), Qt::Key_F2);
        QTest::keyClick(f.grid(), Qt::Key_Delete);
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        QTest::keyClick(f.grid(), Qt::Key_Return);
        // An open cell editor would be a line edit inside the viewport, so finding none shows that
        // editing never began.
        QVERIFY(f.grid()->viewport()->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(f.gridColumn(0), rooms);
        // Reading the store again shows that no key removed or added a ticket there either.
        f.run();
        QCOMPARE(f.countField()->text(), u"3"_qs);
    }

    void failedRunEmptiesGridAndCount_data()
    {
        QTest::addColumn<DatabaseState>("database");
        QTest::newRow("database file missing") << DatabaseState::Missing;
        QTest::newRow("wrong password") << DatabaseState::WrongPassword;
    }
    void failedRunEmptiesGridAndCount()
    {
        QFETCH(DatabaseState, database);
        StatsFixture f(storedTickets(), database);
        // The expected text is obtained by provoking the same failure with the fixture's
        // configuration, so the test does not fix the wording of the database library.
        const QString errorText = StatsFixture::storeErrorText(f.config);
        QVERIFY(!errorText.isEmpty());
        QVERIFY(f.show());
        f.run();
        expectErrorBox(errorText);
        QCOMPARE(f.grid()->model()->rowCount(), 0);
        QVERIFY(f.countField()->text().isEmpty());
        // The window carries on: the next run fails the same way.
        StatsFixture::type(f.plateField(), u"京A11111"_qs);
        // The second run is started with Enter in the plate field, so both ways of starting one
        // are seen to report the failure, and the focus can be checked afterwards.
        QTest::keyClick(f.plateField(), Qt::Key_Return);
        expectErrorBox(errorText);
        QVERIFY(f.countField()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.plateField());
    }

    // Removes the table under a working window. The count of 3 from the first run must not stay
    // beside the error, where it could be taken for the new result.
    void failedRunAfterSuccessfulOneEmptiesTheCount()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        QCOMPARE(f.countField()->text(), u"3"_qs);
        QVERIFY(f.dropTicketTable());
        f.run();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        // The rest of the message is the database's own wording; the table name is the part that
        // can be relied on.
        QVERIFY2(shown[0].text.contains(u"xiaoshou"_qs), qPrintable(shown[0].text));
        QCOMPARE(f.grid()->model()->rowCount(), 0);
        QVERIFY(f.countField()->text().isEmpty());
    }

    void enterInDateFieldMovesToPlateField()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.plateField()->setText(u"京A11111"_qs);
        f.dateField()->setFocus();
        QTest::keyClick(f.dateField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.plateField());
        // The old plate is selected on arrival, so the next keystroke replaces it.
        QCOMPARE(f.plateField()->selectedText(), u"京A11111"_qs);
        // Moving on is all it does: no run.
        QVERIFY(f.countField()->text().isEmpty());
        QCOMPARE(f.dateField()->text(), today());
    }

    // Modifiers make no difference: each variant must start the same run. The keypad's Enter is a
    // separate key code in Qt and needs its own row.
    void enterInPlateFieldRuns_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void enterInPlateFieldRuns()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        StatsFixture f;
        QVERIFY(f.show());
        StatsFixture::type(f.plateField(), u"京%"_qs);
        QTest::keyClick(f.plateField(), Qt::Key(key), modifiers);
        // The pattern matches two of today's three tickets, which also proves that the run read
        // the plate field.
        QCOMPARE(f.countField()->text(), u"2"_qs);
        QCOMPARE(QApplication::focusWidget(), f.plateField());
        // The key starts the run and leaves no character behind in the field.
        QCOMPARE(f.plateField()->text(), u"京%"_qs);
    }

    void otherKeysDoNotRun()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.dateField()->setFocus();
        QTest::keyClick(f.dateField(), Qt::Key_Tab);
        QTest::keyClick(f.plateField(), Qt::Key_Space);
        // Sent straight to the plate field; neither a space nor Ctrl+P may start a run or a print
        // job there.
        QTest::keyClick(f.plateField(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(f.countField()->text().isEmpty());
        QVERIFY(f.printed->jobs.isEmpty());
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // The window opens with the date focused, and four presses lead through grid, count and plate
    // back to the date. The list goes one step further, to the grid, to show that the circle
    // repeats.
    void tabCyclesThroughDateGridCountPlate()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.plateField()->setText(u"京A11111"_qs);
        QCOMPARE(QApplication::focusWidget(), f.dateField());
        const QList<QWidget*> order{f.grid(), f.countField(), f.plateField(), f.dateField(), f.grid()};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Two more presses lead from the grid over the count to the plate, where arriving by Tab
        // selects the text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.plateField());
        QCOMPARE(f.plateField()->selectedText(), u"京A11111"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(f.dateField()->selectedText(), today());
    }

    void firstShowCentresAndSelectsTheDate()
    {
        StatsFixture f;
        QVERIFY(f.show());
        const QRect screen = f.form->screen()->geometry();
        const QSize outer = f.form->frameGeometry().size();
        // The window is centred by its outer size, and max keeps the title bar reachable when it
        // is larger than the screen. A window 1000 wide on a screen of 800 would start at -100,
        // and is placed at 0.
        QCOMPARE(f.form->frameGeometry().topLeft(),
                 QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                        std::max(0, (screen.height() - outer.height()) / 2)));
        QCOMPARE(QApplication::focusWidget(), f.dateField());
        QCOMPARE(f.dateField()->text(), today());
        QCOMPARE(f.dateField()->selectedText(), today());
        // Typing replaces it.
        QTest::keyClicks(f.dateField(), u"2024-03-05"_qs);
        QCOMPARE(f.dateField()->text(), u"2024-03-05"_qs);
    }

    void laterShowsKeepThePlaceTheUserChose()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.form->move(20, 30);
        // The position is read back after the move and not assumed to be 20, 30, because the
        // window system may place the window slightly differently.
        const QPoint placed = f.form->pos();
        QVERIFY(f.form->close());
        QVERIFY(f.form->isHidden());
        QVERIFY(f.show());
        QCOMPARE(f.form->pos(), placed);
    }

    void reopeningResetsDateAndKeepsTheRest()
    {
        StatsFixture f;
        QVERIFY(f.show());
        StatsFixture::type(f.dateField(), u"2024-03%"_qs);
        StatsFixture::type(f.plateField(), u"京A11111"_qs);
        QTest::keyClick(f.plateField(), Qt::Key_Return);
        // Only two of March's three tickets have this plate, those of rooms 101 and 201.
        QCOMPARE(f.countField()->text(), u"2"_qs);

        QVERIFY(f.form->close());
        QVERIFY(f.form->isHidden());
        QVERIFY(f.show());
        // The date goes back to today without a new run, so the grid and the count below still
        // show the March result.
        QCOMPARE(f.dateField()->text(), today());
        QCOMPARE(f.plateField()->text(), u"京A11111"_qs);
        QCOMPARE(f.countField()->text(), u"2"_qs);
        QCOMPARE(f.sortedRooms(), (QStringList{u"101"_qs, u"201"_qs}));
        // The focus also stays where it was when the window was closed; only the first showing
        // puts it on the date.
        QCOMPARE(QApplication::focusWidget(), f.plateField());
    }

    void showingAShownWindowResetsNothing_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("normal") << false;
        QTest::newRow("minimised") << true;
    }
    void showingAShownWindowResetsNothing()
    {
        QFETCH(bool, minimised);
        StatsFixture f;
        QVERIFY(f.show());
        StatsFixture::type(f.dateField(), u"2024-03-05"_qs);
        if (minimised) {
            f.form->setWindowState(Qt::WindowMinimized);
        }
        // The window is already shown, so this must not count as a reopening, which would put
        // today's date over the typed one.
        f.form->showOrRaise();
        QCOMPARE(f.dateField()->text(), u"2024-03-05"_qs);
        QVERIFY(f.form->isVisible());
        // Qt treats a minimised window as visible, so isVisible alone could not tell the two cases
        // apart.
        QCOMPARE(f.form->isMinimized(), minimised);
    }

    void manyPercentsAgainstALongPlateAnswerAtOnce()
    {
        // SQLite's own LIKE takes time exponential in the "%" for this; the desk must not hang.
        const QList<TicketRecord> tickets{{u"1"_qs, QString(10000, u'A'), u"甲"_qs, today(), u"09:00:00"_qs},
                                          {u"2"_qs, u"ABCDE!"_qs, u"乙"_qs, today(), u"09:00:01"_qs}};
        // The first plate is 10,000 times "A" and has no "B", so it must be rejected, at a point
        // where a backtracking matcher would try the "%" signs in very many places. The second
        // plate matches the pattern.
        StatsFixture f(tickets);
        QVERIFY(f.show());
        StatsFixture::type(f.plateField(), u"%A%B%C%D%E!"_qs);
        QElapsedTimer timer;
        timer.start();
        f.run();
        // Generous for a slow machine, but far too short for an exponential search.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(f.countField()->text(), u"1"_qs);
        QCOMPARE(f.gridColumn(0), QStringList{u"2"_qs});
    }

    void queryPastItsTimeIsStoppedWithTheWindowAnswering()
    {
        QList<TicketRecord> tickets;
        for (int i = 0; i < 1000; ++i) {
            // The plates are long runs of one letter without the "b" that ends the pattern, so
            // none can match and the query finds no early way out.
            tickets.append({QString::number(i), QString(10000, u'a'), u"甲"_qs, today(), u"09:00:00"_qs});
        }
        StatsFixture f(tickets);
        // The store calls this while a query is running. Without it the window would get no events
        // until the query ended, and the ticker could not count.
        f.store->setEventPump([] { QCoreApplication::processEvents(); });
        QVERIFY(f.show());
        // Every start position of every plate is tried against 3,000 characters before it fails:
        // far more work than the time a query may take, on any machine, in short calls.
        f.plateField()->setText(u'%' + QString(3000, u'a') + u'b');
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        // At one tick per 100 ms, a five-second query allows about 50. The check below asks for
        // 20, which leaves room for a busy machine.
        ticker.start(100);
        QElapsedTimer timer;
        timer.start();
        f.run();
        const qint64 took = timer.elapsed();
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(u"The query took longer than 5 seconds and was stopped"_qs),
                 qPrintable(shown[0].text));
        // Leaves three seconds beyond the limit named in the message for the query to notice it
        // and stop.
        QVERIFY2(took < 8000, qPrintable(QString::number(took)));
        // The window went on meanwhile.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        // A stopped query counts as a failed run: the field stays empty and does not show "0".
        QVERIFY(f.countField()->text().isEmpty());
    }
};

QTEST_MAIN(TestStatsWindow)
#include "tst_stats_window.moc"
