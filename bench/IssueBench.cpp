/*
 * Issues the same parking ticket in two ways and times each. The constructor first sends one
 * receipt through a recording target, and runFloor later draws those recorded lines itself, so its
 * layout follows what the desk's receipt code writes. runDesk fills in the form and sends it a
 * Return key instead. Both sides use one fixed plate and a receipt folder of their own, which is
 * how cleanUp finds what they left.
 */
#include "bench/IssueBench.h"

#include "bench/BenchClock.h"
#include "bench/RawConnection.h"
#include "core/Error.h"
#include "core/FolderSync.h"
#include "print/PdfFileTarget.h"
#include "receipts/TicketReceipt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString Room = QStringLiteral("1208");
// cleanUp deletes every row with this plate, so it must differ from any plate whose tickets the
// database should keep.
const QString Plate = QStringLiteral("京B9BENCH");
const QString Attendant = QStringLiteral("王芳");
const char* const InsertSql = "INSERT INTO xiaoshou (房间号,车牌号,服务员,日期,时间) VALUES (?1,?2,?3,?4,?5)";

// Notes the lines of a receipt as they are drawn, none of them wrapped.
class LineRecorder : public PrintTarget
{
public:
    explicit LineRecorder(QList<QPair<int, QString>>& lines)
        : m_lines(lines)
    {}

    QString describe() const override { return QStringLiteral("the benchmark's line recorder"); }

    std::unique_ptr<PrintSurface> beginJob() override
    {
        struct Surface : PrintSurface
        {
            explicit Surface(QList<QPair<int, QString>>& lines)
                : lines(lines)
            {}
            // Text is measured below as one unit per character, so a width of 1 << 24 (16,777,216)
            // leaves each line whole, and the equal height leaves no need for a second page.
            int printableWidth() const override { return 1 << 24; }
            int printableHeight() const override { return 1 << 24; }
            int resolution() const override { return 203; }
            void setFontPointSize(int size) override { points = size; }
            QSize textExtent(const QString& text) const override
            {
                return text.isEmpty() ? QSize() : QSize(int(text.size()), 1);
            }
            int characterHeight() const override { return 1; }
            // The font size is noted with the text because it is set by an earlier call; the floor
            // needs both to draw the line again.
            void drawText(int, int, const QString& text) override { lines.append({points, text}); }
            void fillRects(const QList<QRect>&) override {}
            void newPage() override {}
            void finishDrawing() override {}
            void handOver() override {}
            void abort() override {}
            QList<QPair<int, QString>>& lines;
            int points = 0;
        };
        return std::make_unique<Surface>(m_lines);
    }

private:
    QList<QPair<int, QString>>& m_lines;
};

QString floorFolder(const QDir& folder)
{
    return folder.filePath(QStringLiteral("issue-floor"));
}

QString deskFolder(const QDir& folder)
{
    return folder.filePath(QStringLiteral("issue-desk"));
}

// Counts the files on disk rather than the calls made; a folder that does not exist yet counts as
// 0.
int countReceipts(const QString& folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}
} // namespace

// The members are built in the order of their declaration: the desk after the settings, store,
// printer and signer it is given, and the two statements after the raw connection that prepares
// them.
IssueBench::IssueBench(const DatabaseConfig& config, const QDir& folder)
    : m_folder(folder)
    , m_settings(folder.filePath(QStringLiteral("issue-bench.ini")))
    , m_store(config)
    , m_printer(std::make_unique<PdfFileTarget>(deskFolder(folder)))
    , m_signer(m_settings.exitCodeConfig())
    , m_desk(m_settings, m_store, m_printer, m_signer)
    , m_raw(std::make_unique<RawConnection>(config.path, config.password))
    , m_insert(m_raw->prepare(InsertSql))
    , m_remove(m_raw->prepare("DELETE FROM xiaoshou WHERE 车牌号 = ?1"))
{
    // As the program does: events are handled while a receipt is drawn or the database waits.
    const auto pumpEvents = [] {
        QCoreApplication::processEvents();
    };
    m_printer.setEventPump(pumpEvents);
    m_store.setEventPump(pumpEvents);
    m_desk.show();
    QDir().mkpath(floorFolder(folder));

    // The lines are recorded once, so the floor's receipts keep the date and time of this moment,
    // while its rows get the time of their own run.
    PrinterLineDevice recorder(std::make_unique<LineRecorder>(m_lines));
    PrintJob job(recorder);
    const QDateTime now = QDateTime::currentDateTime();
    writeTicketReceipt(recorder, m_desk.shopName(),
                       {Room, Plate, Attendant, now.toString(QStringLiteral("yyyy-MM-dd")),
                        now.toString(QStringLiteral("HH:mm:ss"))});
    job.handOver();
}

IssueBench::~IssueBench()
{
    // Also after a failed run, so that the next one starts from the same database; a failure here
    // must not end the program from a destructor.
    try {
        cleanUp();
    } catch (const Error& error) {
        std::fprintf(stderr, "ctprint-bench: the issue figures left rows behind: %s\n", error.what());
    }
}

// The fields are looked up by object name and used at once, so the form must have line edits named
// Edit2, Edit4 and Edit6.
double IssueBench::runDesk()
{
    m_desk.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(Room);
    m_desk.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(Plate);
    auto* attendant = m_desk.findChild<QLineEdit*>(QStringLiteral("Edit6"));
    attendant->setText(Attendant);
    // Events left over from filling in the fields are handled before the clock starts.
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // sendEvent returns only once the window has handled the key, so the time taken next covers
    // the whole issue; the release that follows is not timed.
    QCoreApplication::sendEvent(attendant, &press);
    const double elapsed = millisecondsSince(start);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(attendant, &release);
    return elapsed;
}

double IssueBench::runFloor()
{
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    const QDateTime now = QDateTime::currentDateTime();
    // Takes the write lock at the start. The row then stays uncommitted until the receipt's bytes
    // are synced to disk.
    m_raw->execute("BEGIN IMMEDIATE");
    m_raw->run(m_insert, {Room, Plate, Attendant, now.toString(QStringLiteral("yyyy-MM-dd")),
                          now.toString(QStringLiteral("HH:mm:ss"))});

    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Resolution and page layout are set before the painter begins, since the first page and the
    // font metrics depend on them.
    writer.setResolution(1200);
    writer.setPageLayout(PdfFileTarget::receiptPageLayout());
    QPainter painter(&writer);
    int y = 0;
    int points = 0;
    for (const auto& [size, text] : std::as_const(m_lines)) {
        if (size != points) {
            painter.setFont(QFont(QStringLiteral("MS Sans Serif"), size));
            points = size;
        }
        const QFontMetrics metrics = painter.fontMetrics();
        // drawText takes the baseline, while y is the top of the line. With an ascent of 80 and a
        // height of 100, the first baseline is at 80 and the next line starts at 102.
        painter.drawText(QPoint(0, y + metrics.ascent()), text);
        y += metrics.height() + 2;
    }
    // Ending the painter completes the PDF in the buffer; before this the bytes would be an
    // unfinished file.
    painter.end();

    const QString folder = floorFolder(m_folder);
    // The number is raised first, so the names start at receipt-1.pdf, and cleanUp does not set it
    // back.
    const QString name = QDir(folder).filePath(QStringLiteral("receipt-%1.pdf").arg(++m_floorSequence));
    // The bytes go to a name that the *.pdf count does not match, in the same folder, so that the
    // rename can put the finished file in place in one step.
    const QString part = QDir(folder).filePath(QStringLiteral(".receipt.part"));
    const int file =
        ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The checks run in order: the file is synced only if it opened and all its bytes were
    // written.
    const bool written =
        file >= 0 && ::write(file, pdf.constData(), size_t(pdf.size())) == pdf.size() && ::fsync(file) == 0;
    if (file >= 0) {
        ::close(file);
    }
    if (!written) {
        throw Error(QStringLiteral("The floor could not write its receipt"));
    }
    m_raw->execute("COMMIT");
    // The rename changes the folder, not the file, so the folder is synced too; otherwise a power
    // loss could undo the new name.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(name).constData()) != 0 ||
        !syncFolder(folder)) {
        throw Error(QStringLiteral("The floor could not keep its receipt"));
    }
    return millisecondsSince(start);
}

void IssueBench::cleanUp()
{
    for (const QString& folder : {deskFolder(m_folder), floorFolder(m_folder)}) {
        QDir receipts(folder);
        for (const QString& name : receipts.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            receipts.remove(name);
        }
    }
    // One delete takes out the rows of both sides, since they share the plate.
    m_raw->run(m_remove, {Plate});
}

int IssueBench::deskReceipts() const
{
    return countReceipts(deskFolder(m_folder));
}

int IssueBench::floorReceipts() const
{
    return countReceipts(floorFolder(m_folder));
}
