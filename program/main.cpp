#include "app/ApplicationTitle.h"
#include "app/Settings.h"
#include "desk/UnitCTPrint.h"
#include "gui/Application.h"
#include "gui/Fonts.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "stats/UnitXiaoShouSum.h"
#include "store/TicketStore.h"
#include "store/TicketStoreFactory.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    setApplicationTitle(applicationTitleFor(QCoreApplication::applicationFilePath()));
    installFontSubstitutes();

    const Settings settings(Settings::defaultFilePath());
    // Declared before the windows, so that both outlive them.
    const std::unique_ptr<TicketStore> store = createTicketStore(settings.databaseConfig());
    PrinterLineDevice printer(createPrintTarget(settings.pdfDirectory()));
    // While a receipt spools the windows stay responsive, as with a printer driver's abort callback.
    printer.setEventPump([] { QCoreApplication::processEvents(); });

    TFormCTPrint FormCTPrint(settings, *store, printer);
    TFormXiaoShouSum FormXiaoShouSum(*store, FormCTPrint.shopName(), printer);
    QObject::connect(&FormCTPrint, &TFormCTPrint::statisticsRequested, &FormXiaoShouSum,
                     &TFormXiaoShouSum::showOrRaise);

    FormCTPrint.show();
    return app.exec();
}
