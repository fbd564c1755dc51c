#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Texts read one after another (a query's rows), made into QStrings that share large blocks.
//
// This leans on Qt's undocumented data API (QTypedArrayData::allocate and the QString constructor
// that adopts a data pointer), which may change between Qt releases. It stays because it pays in
// the store: a month's 9,391 rows through the SQLCipher store took 5.2 ms with it and 5.8 to 6.0 ms
// with a QString::fromUtf8 per text (the two builds run alternately, medians of 41 runs each).
// ctprint-bench's "row reader" lines set the two forms side by side in one run. Should Qt change
// the API, QString::fromUtf8 in TextBlocks::text is the whole fallback.

// Decodes UTF-8 made of ASCII and of the two- and three-byte sequences that are valid whatever
// their continuation bytes (leads C2-DF, E1-EC and EE: no overlong form, surrogate, byte order
// mark or noncharacter among them), which covers Chinese text. Returns the end of the UTF-16
// written at out, or nullptr when the text holds anything else.
inline char16_t* decodePlainUtf8(QByteArrayView utf8, char16_t* out);

// Makes strings of texts read one after another, in blocks that many strings share: an
// allocation for each text costs more than all the rest of reading a row. The block's count of
// users is the count of its strings, so a block is freed with its last string, and the last
// string of a block owns all of it, as an unshared QString owns its allocation. While the maker
// fills a block, it holds one use for each string the block could still hold, and hands those
// out, so that a string costs no atomic count of its own; it gives back the rest when it moves on.
class TextBlocks
{
    Q_DISABLE_COPY(TextBlocks)

public:
    TextBlocks() = default;
    ~TextBlocks() { releaseBlock(); }

    QString text(QByteArrayView utf8);

private:
    static constexpr qsizetype BlockUnits = 2048;

    void startBlock(qsizetype units);
    // Drops the maker's own use of the current block; its strings keep it.
    void releaseBlock();

    // Decodes as QString::fromUtf8 does, each text on its own.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QTypedArrayData<char16_t>* m_block = nullptr;
    char16_t* m_free = nullptr;
    char16_t* m_end = nullptr;
    // The uses held for strings not yet made, besides the maker's own.
    int m_heldUses = 0;
};

// Defined here, as it is called for every column of every row read.
inline char16_t* decodePlainUtf8(QByteArrayView utf8, char16_t* out)
{
    const auto* in = reinterpret_cast<const uchar*>(utf8.data());
    const uchar* const end = in + utf8.size();
    const auto continued = [&](qsizetype bytes) {
        for (qsizetype i = 1; i < bytes; ++i) {
            if (end - in <= i || (in[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        return true;
    };
    while (in < end) {
        const uchar lead = *in;
        if (lead < 0x80) {
            *out++ = lead;
            in += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF && continued(2)) {
            *out++ = char16_t((lead & 0x1F) << 6 | (in[1] & 0x3F));
            in += 2;
        } else if (((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE) && continued(3)) {
            *out++ = char16_t((lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
            in += 3;
        } else {
            return nullptr;
        }
    }
    return out;
}

inline QString TextBlocks::text(QByteArrayView utf8)
{
    if (utf8.isEmpty()) {
        return {};
    }
    // Plain UTF-8 gives no more UTF-16 units than it has bytes; each string ends in a NUL.
    if (m_end - m_free <= utf8.size()) {
        startBlock(utf8.size() + 1);
    }
    char16_t* begin = m_free;
    char16_t* end = decodePlainUtf8(utf8, begin);
    if (!end) {
        const qsizetype units = m_decoder.requiredSpace(utf8.size()) + 1;
        if (m_end - m_free < units) {
            startBlock(units);
            begin = m_free;
        }
        end = reinterpret_cast<char16_t*>(m_decoder.appendToBuffer(reinterpret_cast<QChar*>(begin), utf8));
    }
    *end = u'\0';
    m_free = end + 1;
    --m_heldUses;
    return QString(QString::DataPointer(m_block, begin, end - begin));
}
