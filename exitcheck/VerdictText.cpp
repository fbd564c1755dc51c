#include "exitcheck/ExitVerdict.h"

// The gate's words are fixed, like the ticket's own: the same on the screen and on the command
// line, whatever language the program runs in.
QString VerdictText::headline(const ExitVerdict& verdict)
{
    switch (verdict.kind) {
    case ExitVerdict::Kind::Valid:
        return QStringLiteral("有效");
    case ExitVerdict::Kind::Late:
        return QStringLiteral("已超时 %1 分钟").arg(verdict.minutesLate);
    case ExitVerdict::Kind::AlreadyOut:
        return QStringLiteral("已出场 ") + verdict.exit.time.left(5);
    case ExitVerdict::Kind::Forged:
        return QStringLiteral("无效票：伪造或被改动");
    case ExitVerdict::Kind::NotInStore:
        return QStringLiteral("本库无此票");
    case ExitVerdict::Kind::ValidOffline:
        return QStringLiteral("离线验证：未记录出场");
    case ExitVerdict::Kind::NotACode:
        break;
    }
    return QStringLiteral("无法识别：不是停车票的码");
}

VerdictText::Colour VerdictText::colour(const ExitVerdict& verdict)
{
    switch (verdict.kind) {
    case ExitVerdict::Kind::Valid:
        return Colour::Green;
    case ExitVerdict::Kind::NotInStore:
    case ExitVerdict::Kind::ValidOffline:
        return Colour::Amber;
    default:
        return Colour::Red;
    }
}
