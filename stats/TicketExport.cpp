#include "stats/TicketExport.h"

#include "core/PrivateSaveFile.h"
#include "stats/TicketRows.h"
#include "store/TicketCsv.h"
#include "store/TicketStore.h"

#include <array>

TicketExport::TicketExport(TicketStore& store)
    : m_store(store)
{}

qsizetype TicketExport::write(const TicketRows& rows, const QString& path)
{
    const QHash<qint64, int> reprints = m_store.reprintCounts();
    PrivateSaveFile file(path);
    TicketCsvWriter writer(file.device(), true);
    for (qsizetype i = 0; i < rows.records().size(); ++i) {
        const TicketRecord& ticket = rows.records().at(i);
        const std::array utf8{ticket.room.toUtf8(), ticket.plate.toUtf8(), ticket.attendant.toUtf8(),
                              ticket.date.toUtf8(), ticket.time.toUtf8()};
        writer.writeRow({utf8[0], utf8[1], utf8[2], utf8[3], utf8[4]}, reprints.value(rows.rowIds().at(i)));
    }
    writer.finish();
    file.commit();
    return rows.records().size();
}
