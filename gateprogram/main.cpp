#include "core/Settings.h"
#include "gate/GateWindow.h"
#include "gui/Application.h"
#include "store/TicketStore.h"
#include "store/TicketStoreFactory.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.prepareDeskWindows();
    const Settings settings(Settings::defaultFilePath());
    // Declared before the window, so that it outlives it. A store that cannot be reached does not
    // keep the gate from starting: each check then says so. No event pump: a scan waits for the
    // database before the next one is read, so that two never use the store at once.
    const std::unique_ptr<TicketStore> store = createTicketStore(settings.databaseConfig());
    store->startConnecting();
    GateWindow window(settings, *store);
    window.showMaximized();
    return app.exec();
}
