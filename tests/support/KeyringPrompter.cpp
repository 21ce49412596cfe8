#include "support/KeyringPrompter.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace ploxen::test {

namespace {

const QString kName = QStringLiteral("org.gnome.keyring.SystemPrompter");
const QString kPath = QStringLiteral("/org/gnome/keyring/Prompter");
const QString kInterface = QStringLiteral("org.gnome.keyring.internal.Prompter");
const QString kCallbackInterface = QStringLiteral("org.gnome.keyring.internal.Prompter.Callback");

QVariantMap mapOf(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

QString textOf(const QVariant& value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant().toString() : value.toString();
}

const QString kExchangeGroup = QStringLiteral("[sx-aes-1]");
// The 1536-bit IKE group's prime: its public values and shared secrets are this long.
constexpr int kPrimeBytes = 192;

QByteArray bytesOf(const BIGNUM* number, int padTo = 0)
{
    QByteArray bytes(padTo > 0 ? padTo : BN_num_bytes(number), '\0');
    if (padTo > 0)
        BN_bn2binpad(number, reinterpret_cast<unsigned char*>(bytes.data()), padTo);
    else
        BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

// The value of `key` in an exchange text ("[sx-aes-1]\npublic=...\n"), base64-decoded.
QByteArray exchangeValue(const QString& exchange, const QString& key)
{
    for (const QString& line : exchange.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return QByteArray::fromBase64(line.mid(key.size() + 1).trimmed().toLatin1());
    }
    return {};
}

// HKDF-SHA256 without salt or info, 16 bytes: the window's AES key from the shared secret.
QByteArray transportKey(const QByteArray& shared)
{
    const QByteArray pseudoRandom = QMessageAuthenticationCode::hash(shared, QByteArray(32, '\0'), QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(QByteArray(1, '\x01'), pseudoRandom, QCryptographicHash::Sha256).left(16);
}

}  // namespace

// This side's half of a window's key agreement.
struct KeyringPrompter::KeyAgreement {
    BIGNUM* prime = BN_get_rfc3526_prime_1536(nullptr);
    BIGNUM* secret = BN_new();
    BIGNUM* publicValue = BN_new();
    BN_CTX* context = BN_CTX_new();

    KeyAgreement()
    {
        BIGNUM* generator = BN_new();
        BN_set_word(generator, 2);
        BN_rand_range(secret, prime);
        BN_mod_exp(publicValue, generator, secret, prime, context);
        BN_free(generator);
    }
    ~KeyAgreement()
    {
        BN_CTX_free(context);
        BN_clear_free(secret);
        BN_free(publicValue);
        BN_free(prime);
    }
    KeyAgreement(const KeyAgreement&) = delete;
    KeyAgreement& operator=(const KeyAgreement&) = delete;

    // The shared secret with the peer's public value, as long as the prime (empty when unusable).
    QByteArray sharedWith(const QByteArray& peer) const
    {
        BIGNUM* peerValue = BN_bin2bn(reinterpret_cast<const unsigned char*>(peer.constData()), int(peer.size()), nullptr);
        BIGNUM* shared = BN_new();
        QByteArray bytes;
        if (peerValue && BN_mod_exp(shared, peerValue, secret, prime, context) == 1)
            bytes = bytesOf(shared, kPrimeBytes);
        BN_clear_free(shared);
        BN_free(peerValue);
        return bytes;
    }
};

KeyringPrompter::KeyringPrompter(const QString& busAddress, bool dismissAtOnce)
    : connectionName_(QStringLiteral("keyring-prompter-") + QUuid::createUuid().toString(QUuid::Id128))
    , connection_(QDBusConnection::connectToBus(busAddress, connectionName_))
    , dismissAtOnce_(dismissAtOnce)
    , agreement_(std::make_shared<KeyAgreement>())
{
    if (!connection_.isConnected()) {
        error_ = QStringLiteral("cannot connect to the bus at ") + busAddress;
        return;
    }
    if (!connection_.registerVirtualObject(kPath, this, QDBusConnection::SingleNode)) {
        error_ = QStringLiteral("cannot register the prompter object");
        return;
    }
    if (connection_.interface()->registerService(kName, QDBusConnectionInterface::DontQueueService,
                                                 QDBusConnectionInterface::DontAllowReplacement)
            .value() != QDBusConnectionInterface::ServiceRegistered)
        error_ = QStringLiteral("another prompter owns ") + kName;
}

KeyringPrompter::~KeyringPrompter()
{
    connection_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

QString KeyringPrompter::exchangeOpening() const
{
    return kExchangeGroup + QStringLiteral("\npublic=%1\n").arg(QString::fromLatin1(bytesOf(agreement_->publicValue).toBase64()));
}

void KeyringPrompter::dismiss()
{
    if (openCallback_.isEmpty())
        return;
    callBack(QStringLiteral("PromptReady"), {QStringLiteral("no"), QVariant::fromValue(QVariantMap()), exchangeOpening()},
             std::exchange(openCallback_, QString()));
}

bool KeyringPrompter::answer(const QString& password)
{
    if (openCallback_.isEmpty())
        return false;
    const QByteArray shared = agreement_->sharedWith(peerPublic_);
    if (shared.isEmpty())
        return false;
    const QByteArray key = transportKey(shared);
    QByteArray iv(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), int(iv.size())) != 1)
        return false;
    const QByteArray plain = password.toUtf8();
    QByteArray sealed(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    // PKCS#7 padding is the cipher's own default.
    const bool ok = cipher
                    && EVP_EncryptInit_ex(cipher, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                          reinterpret_cast<const unsigned char*>(iv.constData())) == 1
                    && EVP_EncryptUpdate(cipher, reinterpret_cast<unsigned char*>(sealed.data()), &written,
                                         reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1
                    && EVP_EncryptFinal_ex(cipher, reinterpret_cast<unsigned char*>(sealed.data()) + written, &last) == 1;
    EVP_CIPHER_CTX_free(cipher);
    if (!ok)
        return false;
    sealed.truncate(written + last);
    const QString exchange = exchangeOpening() + QStringLiteral("secret=%1\niv=%2\n").arg(QString::fromLatin1(sealed.toBase64()),
                                                                                         QString::fromLatin1(iv.toBase64()));
    callBack(QStringLiteral("PromptReady"), {QStringLiteral("yes"), QVariant::fromValue(QVariantMap()), exchange},
             std::exchange(openCallback_, QString()));
    return true;
}

void KeyringPrompter::dismissEveryWindow()
{
    dismissAtOnce_ = true;
    dismiss();
}

QString KeyringPrompter::introspect(const QString&) const
{
    return {};
}

bool KeyringPrompter::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() != kInterface)
        return false;
    const QString member = message.member();
    const QVariantList args = message.arguments();
    const QString callback = args.value(0).value<QDBusObjectPath>().path();
    caller_ = message.service();
    connection.send(message.createReply());
    if (member == QLatin1String("BeginPrompting")) {
        // Ready for the caller's window.
        callBack(QStringLiteral("PromptReady"), {QString(), QVariant::fromValue(QVariantMap()), exchangeOpening()}, callback);
    } else if (member == QLatin1String("PerformPrompt")) {
        const QVariantMap properties = mapOf(args.value(2));
        QStringList parts;
        for (const char* key : {"title", "message", "description"})
            parts << textOf(properties.value(QString::fromLatin1(key)));
        texts_ << parts.join(QLatin1Char('\n'));
        peerPublic_ = exchangeValue(args.value(3).toString(), QStringLiteral("public"));
        openCallback_ = callback;
        if (dismissAtOnce_)
            dismiss();
    } else if (member == QLatin1String("StopPrompting")) {
        if (openCallback_ == callback)
            openCallback_.clear();
    }
    return true;
}

void KeyringPrompter::callBack(const QString& member, const QVariantList& arguments, const QString& callback)
{
    QDBusMessage call = QDBusMessage::createMethodCall(caller_, callback, kCallbackInterface, member);
    call.setArguments(arguments);
    connection_.asyncCall(call);
}

}  // namespace ploxen::test
