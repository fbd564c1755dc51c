#pragma once

#include "core/DatabaseConfig.h"
#include "core/Settings.h"
#include "desk/UnitCTPrint.h"
#include "exitcheck/TicketSigner.h"
#include "print/PrinterLineDevice.h"
#include "store/sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QList>
#include <QPair>

#include <memory>

class RawConnection;
struct sqlite3_stmt;

// One ticket issued from the desk window, Enter in the attendant field to the handler's return
// (the row committed, the PDF receipt synced and renamed into its folder), beside the floor: a
// bare Qt and SQLite program doing the same work, the same lines drawn by one QPainter on a
// QPdfWriter, the file written, synced and renamed, the folder synced, and one row inserted and
// committed over a bare connection to the same database.
class IssueBench
{
    Q_DISABLE_COPY(IssueBench)

public:
    IssueBench(const DatabaseConfig& config, const QDir& folder);
    ~IssueBench();

    // Wall milliseconds of one ticket.
    double runDesk();
    double runFloor();
    // The receipts written and the rows stored so far are removed (untimed); also on destruction.
    void cleanUp();

    // Receipts and rows each side has written since the last clean-up.
    int deskReceipts() const;
    int floorReceipts() const;

private:
    QDir m_folder;
    Settings m_settings;
    SqlCipherStore m_store;
    PrinterLineDevice m_printer;
    TicketSigner m_signer;
    TFormCTPrint m_desk;
    std::unique_ptr<RawConnection> m_raw;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_remove = nullptr;
    // The receipt's lines as the desk draws them: point size and text.
    QList<QPair<int, QString>> m_lines;
    int m_floorSequence = 0;
};
