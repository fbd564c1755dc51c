#include "core/EventPump.h"
#include "core/Settings.h"
#include "desk/StartupCheck.h"
#include "desk/UnitCTPrint.h"
#include "exitcheck/TicketSigner.h"
#include "gui/Application.h"
#include "gui/BusySign.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "stats/UnitXiaoShouSum.h"
#include "store/TicketStore.h"
#include "store/TicketStoreFactory.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.prepareDeskWindows();
    const Settings settings(Settings::defaultFilePath());
    const DatabaseConfig database = settings.databaseConfig();
    // Declared before the windows, so that both outlive them.
    const std::unique_ptr<TicketStore> store = createTicketStore(database);
    // Connecting (loading the store's module, the key derivation) goes on while the windows are
    // built; the desk's window takes the connection where it opens it, so errors come as before.
    // Not before the application: its start waits on the display server, and a derivation beside
    // it slowed it by more than the derivation takes.
    store->startConnecting();
    PrinterLineDevice printer(createPrintTarget(settings.printerConfig()));
    // A receipt goes out on the printer's own thread while the windows go on.
    printer.handOverOnPrinterThread();
    QObject::connect(&printer, &PrinterLineDevice::busyChanged, &showBusySign);
    // While a printer is reached, a receipt drawn or the database keeps the desk waiting, the
    // windows stay responsive, as with a printer driver's abort callback (core/EventPump.h).
    const EventPump pumpEvents = [] {
        QCoreApplication::processEvents();
    };
    printer.setEventPump(pumpEvents);
    store->setEventPump(pumpEvents);
    StartupCheck startupCheck(database);

    // Signs each ticket's exit code as its receipt is drawn, where the settings turn them on; without
    // a key to sign with, an issue then fails before anything is stored or printed.
    const TicketSigner signer(settings.exitCodeConfig());

    TFormCTPrint FormCTPrint(settings, *store, printer, signer);
    // The statistics window heads its receipts with the shop name the desk had at start-up. It is
    // built when it is first asked for, which nobody sees, and the desk starts sooner and smaller.
    const QString shopName = FormCTPrint.shopName();
    std::unique_ptr<TFormXiaoShouSum> FormXiaoShouSum;
    QObject::connect(&FormCTPrint, &TFormCTPrint::statisticsRequested, &FormCTPrint, [&] {
        if (!FormXiaoShouSum) {
            FormXiaoShouSum = std::make_unique<TFormXiaoShouSum>(*store, shopName, printer, signer);
        }
        FormXiaoShouSum->showOrRaise();
    });

    FormCTPrint.show();
    startupCheck.startAfterFirstPaint(FormCTPrint);
    const int status = app.exec();
    // A receipt still going out when the desk is closed is let finish and settled, so that a
    // ticket the printer refused does not keep its row.
    while (printer.isBusy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return status;
}
