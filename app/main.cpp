#include "app/Application.h"
#include "app/ApplicationTitle.h"
#include "app/Error.h"
#include "app/ErrorBox.h"
#include "app/Fonts.h"
#include "app/Settings.h"
#include "desk/UnitCTPrint.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "stats/UnitXiaoShouSum.h"
#include "store/TicketStoreFactory.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    setApplicationTitle(applicationTitleFor(QCoreApplication::applicationFilePath()));
    installFontSubstitutes();

    const Settings settings(Settings::defaultFilePath());
    std::unique_ptr<TicketStore> store;
    try {
        store = createTicketStore(settings.databaseConfig());
    } catch (const Error& error) {
        showStandardError(error.message());
        return 1;
    }

    PrinterLineDevice printer(createPrintTarget(settings.pdfDirectory()));
    // While a receipt spools the windows stay responsive, as with a printer driver's abort callback.
    printer.setAbortCallback([] { QCoreApplication::processEvents(); });

    // Created in this order and destroyed in reverse: the statistics window uses the desk's connection.
    TFormCTPrint FormCTPrint(settings, std::move(store), printer);
    TFormXiaoShouSum FormXiaoShouSum(FormCTPrint.connection(), FormCTPrint.shopName(), printer);
    FormXiaoShouSum.setAttribute(Qt::WA_QuitOnClose, false);
    FormCTPrint.setStatisticsWindow(&FormXiaoShouSum);

    FormCTPrint.show();
    const int status = app.exec();
    return status;
}
