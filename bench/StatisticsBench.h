#pragma once

#include "core/DatabaseConfig.h"
#include "exitcheck/TicketSigner.h"
#include "print/PrinterLineDevice.h"
#include "stats/UnitXiaoShouSum.h"
#include "store/sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>

#include <memory>

class RawConnection;
class PlainTicketModel;

// A month listed in the statistics window, Enter in the plate field to the grid painted, beside
// the toolkit's floor for the same work: a window holding a line edit and a plain QTableView of
// the same size and font, whose model is filled by the same query read with one
// QString::fromUtf8 per text. Both windows are shown (on whatever platform runs the bench).
class StatisticsBench
{
    Q_DISABLE_COPY(StatisticsBench)

public:
    StatisticsBench(const DatabaseConfig& config, const QDir& folder, const QString& monthPattern);
    ~StatisticsBench();

    // Wall milliseconds from the Enter key to the grid's next paint.
    double runWindow();
    double runAnchor();

    // The rows each grid holds now.
    int windowRows() const;
    int anchorRows() const;

private:
    SqlCipherStore m_store;
    PrinterLineDevice m_printer;
    TicketSigner m_signer;
    TFormXiaoShouSum m_window;
    std::unique_ptr<RawConnection> m_raw;
    std::unique_ptr<PlainTicketModel> m_model;
    QWidget m_anchor;
    QLineEdit* m_anchorEdit = nullptr;
    QTableView* m_anchorGrid = nullptr;
};
