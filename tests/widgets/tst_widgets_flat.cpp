#include "widgets/TFlatEdit.h"
#include "widgets/TFlatSpeedButton.h"

#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
const QColor Face{0x80, 0x40, 0x00};
const QColor Hover{0x51, 0x51, 0xFF};
const QColor Down{0x80, 0x80, 0xFF};
const QColor White{Qt::white};
const QColor Black{Qt::black};
const QColor Cyan{0x80, 0xFF, 0xFF};
const QColor EditBorder{0xA0, 0x96, 0x83};

// What the window shows once pending repaints are done, unlike QWidget::grab(), which paints afresh.
QColor onScreen(QWidget& window, QPoint at)
{
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage().pixelColor(at);
}

// A shown, active window holding a flat button, two flat edits and a plain edit.
struct Window
{
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        button = new TFlatSpeedButton;
        button->setText(QStringLiteral("统    计"));
        // Set by name, as a window definition does.
        button->setProperty("color", Face);
        button->setProperty("colorHighlight", Hover);
        button->setProperty("colorDown", Down);
        QPalette captions = button->palette();
        captions.setColor(QPalette::Active, QPalette::ButtonText, White);
        button->setPalette(captions);
        button->setFixedSize(129, 33);
        edit = new TFlatEdit;
        otherEdit = new TFlatEdit;
        plainEdit = new QLineEdit;
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(edit),
                           static_cast<QWidget*>(otherEdit), static_cast<QWidget*>(plainEdit)}) {
            layout->addWidget(w);
        }
        // Each window starts with the mouse outside it, whatever the last test left.
        window.move(100, 100);
        QCursor::setPos(0, 0);
        window.show();
        ok = QTest::qWaitForWindowActive(&window);
    }

    // Moves the mouse into the widget, out of every other one.
    void hover(QWidget* target)
    {
        QTest::mouseMove(&window, QPoint(window.width() - 1, window.height() - 1));
        if (target) {
            QTest::mouseMove(target, target->rect().center());
        }
    }

    QWidget window;
    TFlatSpeedButton* button = nullptr;
    TFlatEdit* edit = nullptr;
    TFlatEdit* otherEdit = nullptr;
    QLineEdit* plainEdit = nullptr;
    bool ok = false;
};
} // namespace

class TestWidgetsFlat : public QObject
{
    Q_OBJECT

private slots:
    void buttonFaceAndFrame_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("topLeft");
        QTest::addColumn<QColor>("bottomRight");
        QTest::newRow("at rest") << u"rest"_qs << Face << White << White;
        QTest::newRow("mouse over") << u"hover"_qs << Hover << White << Black;
        QTest::newRow("held down") << u"down"_qs << Down << Black << White;
    }
    void buttonFaceAndFrame()
    {
        QFETCH(QString, state);
        QFETCH(QColor, face);
        QFETCH(QColor, topLeft);
        QFETCH(QColor, bottomRight);
        Window w;
        QVERIFY(w.ok);
        TFlatSpeedButton* b = w.button;
        w.hover(state == u"rest"_qs ? nullptr : b);
        if (state == u"down"_qs) {
            QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        }
        QCOMPARE(b->underMouse(), state != u"rest"_qs);

        const QImage image = b->grab().toImage();
        const int right = b->width() - 1;
        const int bottom = b->height() - 1;
        QCOMPARE(image.pixelColor(1, 1), face);
        QCOMPARE(image.pixelColor(right - 1, bottom - 1), face);
        QCOMPARE(image.pixelColor(b->width() / 2, 0), topLeft);
        QCOMPARE(image.pixelColor(0, b->height() / 2), topLeft);
        QCOMPARE(image.pixelColor(0, 0), topLeft);
        QCOMPARE(image.pixelColor(b->width() / 2, bottom), bottomRight);
        QCOMPARE(image.pixelColor(right, b->height() / 2), bottomRight);
        QCOMPARE(image.pixelColor(right, bottom), bottomRight);
        // One pixel only: the next line in is face again.
        QCOMPARE(image.pixelColor(b->width() / 2, 1), face);
        QCOMPARE(image.pixelColor(right - 1, b->height() / 2), face);

        if (state == u"down"_qs) {
            QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        }
    }

    void buttonCaptionIsCentred()
    {
        Window w;
        QVERIFY(w.ok);
        const QImage image = w.button->grab().toImage();
        QRect caption;
        for (int y = 1; y < image.height() - 1; ++y) {
            for (int x = 1; x < image.width() - 1; ++x) {
                if (image.pixelColor(x, y) != Face) {
                    caption |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY(!caption.isEmpty());
        QVERIFY(qAbs(caption.left() - (image.width() - 1 - caption.right())) <= 2);
        QVERIFY(qAbs(caption.top() - (image.height() - 1 - caption.bottom())) <= 2);
    }

    void buttonClicksOnReleaseOverIt_data()
    {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("clicks");
        QTest::newRow("released over the button") << QPoint(60, 16) << 1;
        QTest::newRow("released at its far corner") << QPoint(128, 32) << 1;
        QTest::newRow("released right of it") << QPoint(140, 16) << 0;
        QTest::newRow("released above it") << QPoint(60, -4) << 0;
    }
    void buttonClicksOnReleaseOverIt()
    {
        QFETCH(QPoint, releaseAt);
        QFETCH(int, clicks);
        Window w;
        QVERIFY(w.ok);
        QSignalSpy clicked(w.button, &QAbstractButton::clicked);
        QTest::mousePress(w.button, Qt::LeftButton, {}, QPoint(60, 16));
        QCOMPARE(clicked.count(), 0);
        QTest::mouseMove(w.button, releaseAt);
        QTest::mouseRelease(w.button, Qt::LeftButton, {}, releaseAt);
        QCOMPARE(clicked.count(), clicks);
    }

    void buttonTakesNoFocus()
    {
        Window w;
        QVERIFY(w.ok);
        w.plainEdit->setFocus();
        QTest::mouseClick(w.button, Qt::LeftButton, {}, w.button->rect().center());
        QCOMPARE(QApplication::focusWidget(), w.plainEdit);
        QTest::keyClick(w.plainEdit, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != w.button);
        QCOMPARE(w.button->focusPolicy(), Qt::NoFocus);
    }

    void editBackgroundFollowsFocusAndMouse_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("mouseOver");
        QTest::addColumn<QColor>("background");
        QTest::newRow("at rest, a plain edit focused") << u"plain"_qs << false << Cyan;
        QTest::newRow("focused") << u"edit"_qs << false << White;
        QTest::newRow("focused, mouse over") << u"edit"_qs << true << White;
        QTest::newRow("mouse over, a plain edit focused") << u"plain"_qs << true << White;
        QTest::newRow("mouse over, another flat edit focused") << u"other"_qs << true << Cyan;
        QTest::newRow("another flat edit focused") << u"other"_qs << false << Cyan;
    }
    void editBackgroundFollowsFocusAndMouse()
    {
        QFETCH(QString, focus);
        QFETCH(bool, mouseOver);
        QFETCH(QColor, background);
        Window w;
        QVERIFY(w.ok);
        w.edit->setText(QStringLiteral("京A12345"));
        QWidget* focused = focus == u"edit"_qs ? w.edit : focus == u"other"_qs ? w.otherEdit : w.plainEdit;
        focused->setFocus();
        QCOMPARE(QApplication::focusWidget(), focused);
        w.hover(mouseOver ? w.edit : nullptr);
        QCOMPARE(w.edit->underMouse(), mouseOver);

        const QImage image = w.edit->grab().toImage();
        const int h = image.height();
        const int right = image.width() - 1;
        // A one-pixel border line, then two pixels of the background: no 3-D edge.
        for (const QPoint& border : {QPoint(0, h / 2), QPoint(right, h / 2), QPoint(right / 2, 0),
                                     QPoint(right / 2, h - 1), QPoint(0, 0), QPoint(right, h - 1)}) {
            QCOMPARE(image.pixelColor(border), EditBorder);
        }
        for (const QPoint& inner : {QPoint(1, h / 2), QPoint(2, h / 2), QPoint(right - 1, h / 2),
                                    QPoint(right - 2, h / 2), QPoint(right / 2, 1), QPoint(right / 2, 2),
                                    QPoint(right / 2, h - 2), QPoint(right / 2, h - 3), QPoint(1, 1)}) {
            QCOMPARE(image.pixelColor(inner), background);
        }
        // Past the text the field is the background colour too.
        QCOMPARE(image.pixelColor(right - 10, h / 2), background);
    }

    void editRepaintsWhenFocusMovesElsewhere()
    {
        // The mouse rests over the field while the focus moves between other widgets: what is on
        // screen changes without any event of the field's own.
        Window w;
        QVERIFY(w.ok);
        w.otherEdit->setFocus();
        w.hover(w.edit);
        const QPoint inFrame = w.edit->mapTo(&w.window, QPoint(1, w.edit->height() / 2));
        QCOMPARE(onScreen(w.window, inFrame), Cyan);
        w.plainEdit->setFocus();
        QCOMPARE(onScreen(w.window, inFrame), White);
        w.otherEdit->setFocus();
        QCOMPARE(onScreen(w.window, inFrame), Cyan);
    }

    void editHeightFollowsFont()
    {
        TFlatEdit edit;
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(16);
        edit.setFont(font);
        QCOMPARE(edit.height(), QFontMetrics(font).height() + 6);
        // A window definition's geometry does not override it.
        edit.setGeometry(72, 16, 137, 40);
        QCOMPARE(edit.height(), QFontMetrics(font).height() + 6);
        QCOMPARE(edit.width(), 137);

        font.setPixelSize(30);
        edit.setFont(font);
        QCOMPARE(edit.height(), QFontMetrics(font).height() + 6);
    }

    void editInheritsHeightFromParentFont()
    {
        QWidget parent;
        auto* edit = new TFlatEdit(&parent);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(24);
        parent.setFont(font);
        QCOMPARE(edit->height(), QFontMetrics(font).height() + 6);
    }
};

QTEST_MAIN(TestWidgetsFlat)
#include "tst_widgets_flat.moc"
