#pragma once

#include <QString>

// Where receipts go and how the receipt printer is spoken to, taken from the settings.
struct PrinterConfig
{
    enum class Cut
    {
        None,
        Partial,
        Full
    };

    static constexpr int DefaultDots = 384; // 48 mm at 203 dpi, a 58 mm roll
    static constexpr int MaxDots = 2048;

    // A folder for PDF receipts; when set it wins over everything else.
    QString pdfDirectory;
    // An ESC/POS receipt printer: a device file, or socket://HOST[:PORT]. Empty: the CUPS default.
    QString device;
    int dots = DefaultDots;
    Cut cut = Cut::None;
    // Set when the printer values cannot be used as written; each receipt then fails with it, so
    // that the desk still starts and says what to mend.
    QString problem;
};
