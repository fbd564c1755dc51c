#pragma once

#include <functional>

// Where the program re-enters its event loop. The desk does its work on the GUI thread, and
// whatever may wait there calls an EventPump now and then, so that the windows stay responsive:
// the store while another program holds the database's write lock or a query runs long
// (TicketStore::setEventPump), and the printer while it is reached, a receipt is drawn and, with
// a receipt printer, while it answers (PrinterLineDevice::setEventPump, PrintTarget::
// setWhileWaiting). program/main.cpp sets them all to QCoreApplication::processEvents, and at exit
// pumps until the last receipt has gone out. A click that arrives meanwhile and needs the same
// store or printer finds it busy and says so; it never runs inside the first operation. Modal
// message boxes and file dialogs run their own loops, as Qt's do.
using EventPump = std::function<void()>;
