#include "support/KeyringSecretExchange.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <openssl/bn.h>

#include <dlfcn.h>

namespace ploxen::test {
namespace {

// gnome-keyring's own side of the exchange: the gcr library it runs on, as installed here.
class KeyringsExchange {
public:
    KeyringsExchange()
        : library_(library())
    {
        if (!library_) {
            const char* why = dlerror();
            error_ = why ? QString::fromLocal8Bit(why) : QStringLiteral("libgcr-base-3.so.1 could not be opened");
            return;
        }
        create_ = reinterpret_cast<void* (*)(const char*)>(dlsym(library_, "gcr_secret_exchange_new"));
        begin_ = reinterpret_cast<char* (*)(void*)>(dlsym(library_, "gcr_secret_exchange_begin"));
        receive_ = reinterpret_cast<int (*)(void*, const char*)>(dlsym(library_, "gcr_secret_exchange_receive"));
        secret_ = reinterpret_cast<const char* (*)(void*, size_t*)>(dlsym(library_, "gcr_secret_exchange_get_secret"));
        unref_ = reinterpret_cast<void (*)(void*)>(dlsym(library_, "g_object_unref"));
        free_ = reinterpret_cast<void (*)(void*)>(dlsym(library_, "g_free"));
        if (!create_ || !begin_ || !receive_ || !secret_ || !unref_ || !free_) {
            error_ = QStringLiteral("libgcr-base-3 lacks the secret exchange's functions");
            return;
        }
        exchange_ = create_(nullptr);
    }
    ~KeyringsExchange()
    {
        if (exchange_)
            unref_(exchange_);
    }
    KeyringsExchange(const KeyringsExchange&) = delete;
    KeyringsExchange& operator=(const KeyringsExchange&) = delete;

    const QString& error() const { return error_; }

    // Its first exchange text: its public value.
    QString begin()
    {
        char* text = begin_(exchange_);
        const QString opening = QString::fromLatin1(text);
        free_(text);
        return opening;
    }
    bool receive(const QString& exchange) { return receive_(exchange_, exchange.toLatin1().constData()) != 0; }
    QByteArray secret()
    {
        size_t length = 0;
        const char* value = secret_(exchange_, &length);
        return value ? QByteArray(value, qsizetype(length)) : QByteArray();
    }

private:
    // Opened once and never closed: the types a GObject library registers outlive it, and the
    // same library opened again could not register them anew.
    static void* library()
    {
        static void* const opened = dlopen("libgcr-base-3.so.1", RTLD_NOW | RTLD_LOCAL);
        return opened;
    }

    void* library_;
    QString error_;
    void* (*create_)(const char*) = nullptr;
    char* (*begin_)(void*) = nullptr;
    int (*receive_)(void*, const char*) = nullptr;
    const char* (*secret_)(void*, size_t*) = nullptr;
    void (*unref_)(void*) = nullptr;
    void (*free_)(void*) = nullptr;
    void* exchange_ = nullptr;
};

QByteArray publicValueIn(const QString& exchange)
{
    for (const QString& line : exchange.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("public=")))
            return QByteArray::fromBase64(line.mid(7).trimmed().toLatin1());
    }
    return {};
}

// The smallest private value whose shared secret with `peer` begins with a zero byte (one in 256
// does), or does not.
QByteArray privateValueFor(const QByteArray& peer, bool leadingZeroByte)
{
    BIGNUM* prime = BN_get_rfc3526_prime_1536(nullptr);
    BIGNUM* peerValue = BN_bin2bn(reinterpret_cast<const unsigned char*>(peer.constData()), int(peer.size()), nullptr);
    BIGNUM* candidate = BN_new();
    BIGNUM* shared = BN_new();
    BN_CTX* context = BN_CTX_new();
    QByteArray found;
    for (BN_ULONG value = 2; value < 100000 && found.isEmpty(); ++value) {
        BN_set_word(candidate, value);
        BN_mod_exp(shared, peerValue, candidate, prime, context);
        if ((BN_num_bytes(shared) < BN_num_bytes(prime)) == leadingZeroByte) {
            found.resize(BN_num_bytes(candidate));
            BN_bn2bin(candidate, reinterpret_cast<unsigned char*>(found.data()));
        }
    }
    BN_CTX_free(context);
    BN_free(shared);
    BN_free(candidate);
    BN_free(peerValue);
    BN_free(prime);
    return found;
}

TEST(KeyringSecretExchange, APasswordSealedForTheKeyringOpensWithTheKeyringsOwnExchange)
{
    const QByteArray password("ploxen-on-desktop");
    for (const bool leadingZeroByte : {false, true}) {
        SCOPED_TRACE(leadingZeroByte ? "a shared secret that begins with a zero byte" : "a shared secret of the prime's length");
        KeyringsExchange keyring;
        if (!keyring.error().isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "gcr's library: " << qPrintable(keyring.error());
        const QString opening = keyring.begin();
        const QByteArray privateValue = privateValueFor(publicValueIn(opening), leadingZeroByte);
        ASSERT_FALSE(privateValue.isEmpty()) << "no private value gives such a shared secret";

        const KeyringSecretExchange window(privateValue);
        const auto sealed = window.sealed(opening, password);
        ASSERT_TRUE(sealed);
        EXPECT_TRUE(keyring.receive(*sealed)) << qPrintable(*sealed);
        EXPECT_EQ(keyring.secret(), password);
    }
}

TEST(KeyringSecretExchange, NothingIsSealedForAnExchangeWithoutAPublicValue)
{
    const KeyringSecretExchange window;
    for (const QString& exchange : {QString(), QStringLiteral("[sx-aes-1]\n"), QStringLiteral("[sx-aes-1]\npublic=\n")})
        EXPECT_FALSE(window.sealed(exchange, "secret")) << qPrintable(exchange);
}

}  // namespace
}  // namespace ploxen::test
