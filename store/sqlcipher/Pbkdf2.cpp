#include "store/sqlcipher/Pbkdf2.h"

// SHA1_Transform and the SHA_CTX fields are deprecated in OpenSSL 3 but kept throughout its 3.x
// series; nothing newer offers the compression function. Should they go, OpenSSL's
// PKCS5_PBKDF2_HMAC_SHA1 is the whole (slower) fallback.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr std::size_t BlockBytes = SHA_CBLOCK;
constexpr std::size_t DigestBytes = SHA_DIGEST_LENGTH;
using Digest = std::array<unsigned char, DigestBytes>;

void putBigEndian(unsigned char* out, quint32 value)
{
    out[0] = uchar(value >> 24);
    out[1] = uchar(value >> 16);
    out[2] = uchar(value >> 8);
    out[3] = uchar(value);
}

// The hash state after one block of the key padded with `pad`, where every HMAC with that key
// starts.
SHA_CTX padState(const unsigned char* key, std::size_t keyBytes, unsigned char pad)
{
    std::array<unsigned char, BlockBytes> block;
    block.fill(pad);
    for (std::size_t i = 0; i < keyBytes; ++i) {
        block[i] ^= key[i];
    }
    SHA_CTX state;
    SHA1_Init(&state);
    SHA1_Update(&state, block.data(), block.size());
    OPENSSL_cleanse(block.data(), block.size());
    return state;
}

// The hash of a digest-sized message after a pad block: one compression of the message with
// SHA-1's padding for 84 bytes in all.
Digest hashAfterPad(const SHA_CTX& pad, const Digest& message)
{
    SHA_CTX state = pad;
    std::array<unsigned char, BlockBytes> block{};
    std::copy(message.begin(), message.end(), block.begin());
    block[DigestBytes] = 0x80;
    const quint64 bits = (BlockBytes + DigestBytes) * 8;
    putBigEndian(&block[BlockBytes - 8], quint32(bits >> 32));
    putBigEndian(&block[BlockBytes - 4], quint32(bits));
    SHA1_Transform(&state, block.data());
    const std::array<SHA_LONG, 5> words{state.h0, state.h1, state.h2, state.h3, state.h4};
    Digest digest;
    for (std::size_t w = 0; w < words.size(); ++w) {
        putBigEndian(&digest[4 * w], quint32(words[w]));
    }
    OPENSSL_cleanse(&state, sizeof state);
    return digest;
}
} // namespace

QByteArray pbkdf2HmacSha1(QByteArrayView password, QByteArrayView salt, int iterations, int length)
{
    if (length <= 0) {
        return {};
    }
    const auto* key = reinterpret_cast<const unsigned char*>(password.data());
    std::size_t keyBytes = std::size_t(password.size());
    // HMAC hashes a key longer than a block first.
    Digest hashedKey{};
    if (keyBytes > BlockBytes) {
        SHA1(key, keyBytes, hashedKey.data());
        key = hashedKey.data();
        keyBytes = hashedKey.size();
    }
    SHA_CTX inner = padState(key, keyBytes, 0x36);
    SHA_CTX outer = padState(key, keyBytes, 0x5c);
    OPENSSL_cleanse(hashedKey.data(), hashedKey.size());

    QByteArray derived(length, Qt::Uninitialized);
    for (quint32 blockIndex = 1; qsizetype(blockIndex - 1) * qsizetype(DigestBytes) < length; ++blockIndex) {
        // U1 = HMAC(password, salt || INT(blockIndex)); the salt may be any length.
        unsigned char counter[4];
        putBigEndian(counter, blockIndex);
        SHA_CTX state = inner;
        SHA1_Update(&state, salt.data(), std::size_t(salt.size()));
        SHA1_Update(&state, counter, sizeof counter);
        Digest innerHash;
        SHA1_Final(innerHash.data(), &state);
        state = outer;
        SHA1_Update(&state, innerHash.data(), innerHash.size());
        Digest u;
        SHA1_Final(u.data(), &state);
        Digest sum = u;
        // U(n) = HMAC(password, U(n-1)), each two compressions from the pad states.
        for (int i = 1; i < iterations; ++i) {
            u = hashAfterPad(outer, hashAfterPad(inner, u));
            for (std::size_t b = 0; b < DigestBytes; ++b) {
                sum[b] ^= u[b];
            }
        }
        const qsizetype offset = qsizetype(blockIndex - 1) * qsizetype(DigestBytes);
        const qsizetype count = std::min<qsizetype>(qsizetype(DigestBytes), length - offset);
        std::memcpy(derived.data() + offset, sum.data(), std::size_t(count));
        for (Digest* secret : {&innerHash, &u, &sum}) {
            OPENSSL_cleanse(secret->data(), secret->size());
        }
        OPENSSL_cleanse(&state, sizeof state);
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    return derived;
}
