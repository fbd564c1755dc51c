#include "admin/NewPassword.h"

#include <QRandomGenerator>

namespace {
constexpr int PasswordLength = 32;
constexpr char PasswordAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
} // namespace

QString generatePassword()
{
    constexpr int alphabetSize = int(sizeof(PasswordAlphabet)) - 1;
    QString password;
    for (int i = 0; i < PasswordLength; ++i) {
        password.append(QLatin1Char(PasswordAlphabet[QRandomGenerator::system()->bounded(alphabetSize)]));
    }
    return password;
}
