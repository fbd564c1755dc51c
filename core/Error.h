#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Every failure the program reports travels as an Error; its message is what the user sees.
class Error : public std::exception
{
public:
    explicit Error(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// What the body threw, or nothing when it returned: a failure to hand on to a later handler.
template <typename Body> std::exception_ptr failureOf(Body&& body) noexcept
{
    try {
        body();
        return {};
    } catch (...) {
        return std::current_exception();
    }
}
