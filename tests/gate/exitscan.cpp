// A gate or a desk with exit codes for the tests, in a process of its own, over the settings file's
// store and keys.
// usage: ctprint-test-exit issue SETTINGS ROOM PLATE   stores a ticket issued now, prints its code
//        ctprint-test-exit check SETTINGS CODE         connects, prints "ready", waits for a line on
//                                                      its input, checks the code and prints the
//                                                      verdict's headline

#include "core/Settings.h"
#include "exitcheck/ExitCheck.h"
#include "store/TicketStoreFactory.h"
#include "support/SignedTickets.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
int issue(const Settings& settings, TicketStore& store, const QString& room, const QString& plate)
{
    const QString code =
        storeSignedTicket(store, settings, ticketIssuedAt(room, plate, QDateTime::currentDateTime()));
    std::printf("%s\n", qPrintable(code));
    return 0;
}

// Connecting (the key derivation) is done before the start line, so that two checks started by one
// line meet at the database.
int check(const Settings& settings, TicketStore& store, const QString& code)
{
    store.openConnection();
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    ExitCheck gate(settings.exitCodeConfig(), store);
    const ExitVerdict verdict = gate.check(code, QDateTime::currentDateTime());
    if (!verdict.storeProblem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(verdict.storeProblem));
    }
    std::printf("%s\n", qPrintable(VerdictText::headline(verdict)));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5) {
        std::fprintf(stderr, "usage: ctprint-test-exit issue SETTINGS ROOM PLATE | check SETTINGS CODE\n");
        return 2;
    }
    const Settings settings(arguments.at(2));
    const auto store = createTicketStore(settings.databaseConfig());
    try {
        if (arguments.at(1) == u"issue" && arguments.size() == 5) {
            return issue(settings, *store, arguments.at(3), arguments.at(4));
        }
        if (arguments.at(1) == u"check" && arguments.size() == 4) {
            return check(settings, *store, arguments.at(3));
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: ctprint-test-exit issue SETTINGS ROOM PLATE | check SETTINGS CODE\n");
    return 2;
}
