/*
 * Provides the benchmarks with a database of random but repeatable tickets. A missing file is
 * created and filled day by day from benchFirstDay in one transaction; an existing one is cleared
 * of leftover append rows and accepted only if its ticket count matches. Times are sorted within
 * each day, so tickets are inserted in order of date and time, as a desk would issue them.
 */
#include "bench/BenchDatabase.h"

#include "bench/RawConnection.h"
#include "core/Error.h"
#include "store/sqlcipher/SqlCipherFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace {
const QString Provinces = QStringLiteral("京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼");
// Plates use neither I nor O.
const QString PlateLetters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
// The digits stand here four times, which weights the draw: 40 of the 64 characters are digits, so
// about five in eight picks give one.
const QString PlateTail = QStringLiteral("0123456789012345678901234567890123456789ABCDEFGHJKLMNPQRSTUVWXYZ");
const QStringList Attendants{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王芳"),
                             QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("赵磊")};

QChar pick(QRandomGenerator& random, const QString& from)
{
    return from.at(random.bounded(int(from.size())));
}

// One province character, one letter and five tail characters make a plate of seven.
QString randomPlate(QRandomGenerator& random)
{
    QString plate = pick(random, Provinces);
    plate.append(pick(random, PlateLetters));
    for (int i = 0; i < 5; ++i) {
        plate.append(pick(random, PlateTail));
    }
    return plate;
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is in bytes, not characters. SQLITE_TRANSIENT makes SQLite copy the text, which
    // is needed because utf8 is gone when this function returns.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void build(const DatabaseConfig& config, qint64 tickets)
{
    SqlCipherFile::createDatabase(config);
    RawConnection db(config.path, config.password);
    sqlite3_stmt* insert =
        db.prepare("INSERT INTO xiaoshou (房间号,车牌号,服务员,日期,时间) VALUES (?1,?2,?3,?4,?5)");
    // The fixed seed gives the same tickets for the same count; adding, removing or reordering
    // draws below changes the data.
    QRandomGenerator random(20261201);
    db.execute("BEGIN");
    qint64 written = 0;
    for (QDate day = benchFirstDay(); written < tickets; day = day.addDays(1)) {
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
        // A day gets 250 to 350 tickets, as the upper bound is exclusive. The last day is cut to
        // what is left, say 100, so that the total comes out exact.
        QList<int> seconds(std::min<qint64>(random.bounded(250, 351), tickets - written));
        for (int& second : seconds) {
            // From 07:00:00 (25200) to 23:59:59 (86399).
            second = random.bounded(7 * 3600, 24 * 3600);
        }
        std::sort(seconds.begin(), seconds.end());
        for (const int second : std::as_const(seconds)) {
            // Floors 2 to 20 and rooms 1 to 40 give numbers from 201 to 2040.
            bindText(insert, 1, QString::number(random.bounded(2, 21) * 100 + random.bounded(1, 41)));
            bindText(insert, 2, randomPlate(random));
            bindText(insert, 3, Attendants.at(random.bounded(int(Attendants.size()))));
            bindText(insert, 4, date);
            bindText(insert, 5, QTime(0, 0).addSecs(second).toString(QStringLiteral("HH:mm:ss")));
            if (sqlite3_step(insert) != SQLITE_DONE) {
                throw Error(QStringLiteral("Cannot insert a bench ticket"));
            }
            // A stepped statement takes new bindings only after a reset. The old values survive
            // it, but all five are bound again for the next row.
            sqlite3_reset(insert);
        }
        written += seconds.size();
    }
    db.execute("COMMIT");
}
} // namespace

bool ensureBenchDatabase(const DatabaseConfig& config, qint64 tickets)
{
    if (!QFileInfo::exists(config.path)) {
        build(config, tickets);
        return true;
    }
    RawConnection db(config.path, config.password);
    // Left over from an interrupted run.
    db.run(db.prepare("DELETE FROM xiaoshou WHERE 日期 = ?1"), {benchAppendDate()});
    const qint64 found = db.count("SELECT count(*) FROM xiaoshou");
    // Also refuses a file whose build stopped before its COMMIT, since its rows were never kept.
    if (found != tickets) {
        throw Error(QStringLiteral("%1 holds %2 tickets, not %3; remove it to rebuild")
                        .arg(config.path)
                        .arg(found)
                        .arg(tickets));
    }
    return false;
}
