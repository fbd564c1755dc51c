#include "admin/CommandHelp.h"

#include <algorithm>

namespace {
constexpr qsizetype LineWidth = 79;
const QString Program = QStringLiteral("ctprint-admin");

// The words of text in lines of at most LineWidth, each after indent; the first line's indent is
// already written when it starts in a column of its own.
QString wrapped(const QString& text, qsizetype indent, qsizetype firstColumn)
{
    QString result;
    qsizetype column = firstColumn;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (column > indent && column + 1 + word.size() > LineWidth) {
            result += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            result += QLatin1Char(' ');
            ++column;
        }
        result += word;
        column += word.size();
    }
    return result;
}

QString optionNames(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names()) {
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) {
        text += QLatin1Char(' ') + option.valueName();
    }
    return text;
}

// Two columns: the names of each entry and its description, wrapped beside them.
QString table(const QList<std::pair<QString, QString>>& rows)
{
    qsizetype width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.first.size());
    }
    QString text;
    const qsizetype indent = 2 + width + 2;
    for (const auto& [names, description] : rows) {
        text += QStringLiteral("  ") + names.leftJustified(width + 2) + wrapped(description, indent, indent) +
                QLatin1Char('\n');
    }
    return text;
}

QString optionTable(const QList<QCommandLineOption>& options)
{
    QList<std::pair<QString, QString>> rows;
    for (const QCommandLineOption& option : options) {
        rows.append({optionNames(option), option.description()});
    }
    return table(rows);
}

QString usageLine(const AdminCommand& command)
{
    QString line = Program + QLatin1Char(' ') + command.name + QStringLiteral(" [--settings FILE]");
    if (!command.synopsis.isEmpty()) {
        line += QLatin1Char(' ') + command.synopsis;
    }
    return line;
}
} // namespace

namespace CommandHelp {

QString overview(const QString& about, const QList<AdminCommand>& commands,
                 const QList<QCommandLineOption>& common)
{
    QList<std::pair<QString, QString>> commandRows;
    for (const AdminCommand& command : commands) {
        commandRows.append({command.name, command.summary});
    }
    return QStringLiteral("Usage: %1 COMMAND [--settings FILE] [OPTIONS]\n").arg(Program) +
           wrapped(about, 0, 0) + QStringLiteral("\n\nCommands:\n") + table(commandRows) +
           QStringLiteral("\nOptions of every command:\n") + optionTable(common) +
           QStringLiteral("\n'%1 help COMMAND' or '%1 COMMAND --help' shows a command's options.\n")
               .arg(Program);
}

QString ofCommand(const AdminCommand& command, const QList<QCommandLineOption>& common)
{
    QString text = QStringLiteral("Usage: ") + usageLine(command) + QStringLiteral("\n\n");
    QStringList paragraphs;
    for (const QString& paragraph : command.description.split(QLatin1Char('\n'))) {
        paragraphs << wrapped(paragraph, 0, 0);
    }
    text += paragraphs.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
    if (!command.options.isEmpty()) {
        text += QStringLiteral("\nOptions:\n") + optionTable(command.options);
    }
    return text + QStringLiteral("\nOptions of every command:\n") + optionTable(common);
}

QString usage(const QList<AdminCommand>& commands)
{
    QString text;
    for (const AdminCommand& command : commands) {
        text += (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
                usageLine(command) + QLatin1Char('\n');
    }
    return text;
}

} // namespace CommandHelp
