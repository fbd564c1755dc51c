// A second desk for the tests: issues COUNT tickets with plates PREFIX0001... through the ticket
// issue on the SQLCipher file, printing on a recording printer, as fast as it can.
// usage: ctprint-test-issuer DATABASE PASSWORD PREFIX COUNT

#include "desk/TicketIssue.h"
#include "store/TicketStoreFactory.h"
#include "support/NoExitCodes.h"
#include "support/RecordingPrinter.h"
#include "support/Settled.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: ctprint-test-issuer DATABASE PASSWORD PREFIX COUNT\n");
        return 2;
    }
    DatabaseConfig config;
    config.path = arguments.at(1);
    config.password = arguments.at(2);
    const auto store = createTicketStore(config);
    store->setEventPump([] { QCoreApplication::processEvents(); });
    RecordingPrinter printer;
    TicketIssue issue(*store, printer.device, noExitCodes());
    const int count = arguments.at(4).toInt();
    int failures = 0;
    for (int i = 1; i <= count; ++i) {
        const QString plate = arguments.at(3) + QString::number(i).rightJustified(4, u'0');
        try {
            settled::issue(issue, QStringLiteral("澄岚酒店"),
                           {QString::number(i), plate, QStringLiteral("甲"), QStringLiteral("2026-12-16"),
                            QStringLiteral("08:00:00")});
        } catch (const Error& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(plate), error.what());
            ++failures;
        }
    }
    std::printf("%d issued, %d failed\n", count - failures, failures);
    return failures == 0 ? 0 : 1;
}
