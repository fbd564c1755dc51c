#include "store/sqlcipher/LikeMatch.h"

#include <cstring>

namespace {
// One character as SQLite's UTF-8 reader takes it: a lead byte's bits, then every continuation
// byte that follows, with overlong forms, surrogates and U+FFFE/U+FFFF read as U+FFFD; ASCII
// letters folded to lower case.
char32_t readCharacter(const unsigned char*& at, const unsigned char* end)
{
    char32_t c = *at++;
    if (c < 0xC0) {
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    }
    static constexpr unsigned char LeadBits[64] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
    };
    c = LeadBits[c - 0xC0];
    while (at < end && (*at & 0xC0) == 0x80) {
        c = (c << 6) + (0x3F & *at++);
    }
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) {
        c = 0xFFFD;
    }
    return c;
}

// The bytes up to the first NUL.
std::pair<const unsigned char*, const unsigned char*> untilNul(QByteArrayView utf8)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const void* nul = utf8.isEmpty() ? nullptr : std::memchr(begin, 0, std::size_t(utf8.size()));
    return {begin, nul ? static_cast<const unsigned char*>(nul) : begin + utf8.size()};
}
} // namespace

namespace {
void readCharacters(QByteArrayView utf8, std::vector<char32_t>& characters)
{
    auto [at, end] = untilNul(utf8);
    characters.clear();
    characters.reserve(std::size_t(end - at));
    while (at < end) {
        characters.push_back(readCharacter(at, end));
    }
}
} // namespace

LikePattern::LikePattern(QByteArrayView pattern)
{
    readCharacters(pattern, m_characters);
}

bool LikePattern::matches(QByteArrayView text) const
{
    const std::vector<char32_t>& p = m_characters;
    readCharacters(text, m_text);
    const std::vector<char32_t>& t = m_text;
    // Greedy matching that goes back only to the last "%": a later "%" can take over whatever an
    // earlier one would have had to, so nothing further back needs trying again.
    std::size_t pi = 0;
    std::size_t ti = 0;
    std::size_t lastPercent = p.size();
    std::size_t resumeAt = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            lastPercent = pi++;
            resumeAt = ti;
        } else if (pi < p.size() && (p[pi] == U'_' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (lastPercent < p.size()) {
            pi = lastPercent + 1;
            ti = ++resumeAt;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'%') {
        ++pi;
    }
    return pi == p.size();
}
