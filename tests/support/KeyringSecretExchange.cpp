/*
 * Plays one side of a Diffie-Hellman exchange whose messages are short texts. Construction settles
 * the private number and derives the public one from it, so both are ready before the other
 * methods run. The opening text carries the public number; sealing reads the peer's number from
 * its text, raises it to the private one, hashes the result into a key and encrypts the secret
 * under a fresh IV. A sealed answer begins with the same opening text, so the peer finds in it the
 * number it needs for the key.
 */
#include "support/KeyringSecretExchange.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace ploxen::test {

namespace {

const QString kExchangeGroup = QStringLiteral("[sx-aes-1]");

// A number's big-endian bytes, without leading zeros.
QByteArray bytesOf(const BIGNUM* number)
{
    // Zero has no bytes, so it comes out as an empty array, which sealed() treats as a failed
    // exchange.
    QByteArray bytes(BN_num_bytes(number), '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

// The value of `key` in an exchange text ("[sx-aes-1]\npublic=...\n"), base64-decoded.
QByteArray exchangeValue(const QString& exchange, const QString& key)
{
    for (const QString& line : exchange.split(QLatin1Char('\n'))) {
        // The equals sign is part of the match, so a longer name that starts with `key` is passed
        // over. The first match wins; a missing key and an empty value both give an empty array.
        if (line.startsWith(key + QLatin1Char('=')))
            return QByteArray::fromBase64(line.mid(key.size() + 1).trimmed().toLatin1());
    }
    return {};
}

// HKDF-SHA256 without salt or info, 16 bytes.
QByteArray transportKey(const QByteArray& shared)
{
    const QByteArray pseudoRandom = QMessageAuthenticationCode::hash(shared, QByteArray(32, '\0'), QCryptographicHash::Sha256);
    // One HMAC block gives 32 bytes, more than the 16 that AES-128 takes, so only the block with
    // counter 1 is computed.
    return QMessageAuthenticationCode::hash(QByteArray(1, '\x01'), pseudoRandom, QCryptographicHash::Sha256).left(16);
}

}  // namespace

struct KeyringSecretExchange::Numbers {
    BIGNUM* prime = BN_get_rfc3526_prime_1536(nullptr);
    BIGNUM* secret = BN_new();
    BIGNUM* publicValue = BN_new();
    BN_CTX* context = BN_CTX_new();

    ~Numbers()
    {
        BN_CTX_free(context);
        BN_clear_free(secret);
        BN_free(publicValue);
        BN_free(prime);
    }

    // Needs `secret` set first: the public value is 2^secret mod prime, so a secret of 5 gives 32.
    void derivePublic()
    {
        BIGNUM* generator = BN_new();
        BN_set_word(generator, 2);
        BN_mod_exp(publicValue, generator, secret, prime, context);
        BN_free(generator);
    }
};

KeyringSecretExchange::KeyringSecretExchange()
    : numbers_(std::make_unique<Numbers>())
{
    BN_rand_range(numbers_->secret, numbers_->prime);
    numbers_->derivePublic();
}

KeyringSecretExchange::KeyringSecretExchange(const QByteArray& privateValue)
    : numbers_(std::make_unique<Numbers>())
{
    BN_bin2bn(reinterpret_cast<const unsigned char*>(privateValue.constData()), int(privateValue.size()), numbers_->secret);
    numbers_->derivePublic();
}

// Defined here because the header only declares Numbers, and unique_ptr needs the whole type to
// delete it.
KeyringSecretExchange::~KeyringSecretExchange() = default;

QString KeyringSecretExchange::opening() const
{
    return kExchangeGroup + QStringLiteral("\npublic=%1\n").arg(QString::fromLatin1(bytesOf(numbers_->publicValue).toBase64()));
}

std::optional<QString> KeyringSecretExchange::sealed(const QString& peerExchange, const QByteArray& secret) const
{
    const QByteArray peer = exchangeValue(peerExchange, QStringLiteral("public"));
    if (peer.isEmpty())
        return std::nullopt;
    BIGNUM* peerValue = BN_bin2bn(reinterpret_cast<const unsigned char*>(peer.constData()), int(peer.size()), nullptr);
    BIGNUM* sharedValue = BN_new();
    QByteArray shared;
    if (peerValue && BN_mod_exp(sharedValue, peerValue, numbers_->secret, numbers_->prime, numbers_->context) == 1)
        shared = bytesOf(sharedValue);
    BN_clear_free(sharedValue);
    BN_free(peerValue);
    if (shared.isEmpty())
        return std::nullopt;

    const QByteArray key = transportKey(shared);
    QByteArray iv(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), int(iv.size())) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough: a 20-byte secret gets a 36-byte
    // buffer, fills 32 of it, and the truncate below drops the last 4.
    QByteArray sealedSecret(secret.size() + 16, '\0');
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    // PKCS#7 padding is the cipher's own default.
    const bool ok = cipher
                    && EVP_EncryptInit_ex(cipher, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                          reinterpret_cast<const unsigned char*>(iv.constData())) == 1
                    && EVP_EncryptUpdate(cipher, reinterpret_cast<unsigned char*>(sealedSecret.data()), &written,
                                         reinterpret_cast<const unsigned char*>(secret.constData()), int(secret.size())) == 1
                    && EVP_EncryptFinal_ex(cipher, reinterpret_cast<unsigned char*>(sealedSecret.data()) + written, &last) == 1;
    EVP_CIPHER_CTX_free(cipher);
    if (!ok)
        return std::nullopt;
    sealedSecret.truncate(written + last);
    return opening() + QStringLiteral("secret=%1\niv=%2\n").arg(QString::fromLatin1(sealedSecret.toBase64()), QString::fromLatin1(iv.toBase64()));
}

}  // namespace ploxen::test
