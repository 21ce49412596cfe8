#pragma once

// One side of gcr's secret exchange ("sx-aes-1"), as a keyring window speaks it to gnome-keyring:
// Diffie-Hellman in the 1536-bit IKE group, the shared secret hashed with HKDF-SHA256 into an
// AES-128-CBC key, PKCS#7 padding. The shared secret is hashed as gcr 3's own exchange writes it,
// its big-endian bytes without leading zeros: one secret in 256 begins with a zero byte, and a
// window that padded it to the prime's length would seal that password with a key gnome-keyring
// does not have, and the unlock would end as if the user had cancelled it.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace ploxen::test {

class KeyringSecretExchange {
public:
    // A fresh key pair.
    KeyringSecretExchange();
    // A chosen private value (big-endian bytes), for a test that needs a given shared secret.
    explicit KeyringSecretExchange(const QByteArray& privateValue);
    ~KeyringSecretExchange();
    KeyringSecretExchange(const KeyringSecretExchange&) = delete;
    KeyringSecretExchange& operator=(const KeyringSecretExchange&) = delete;

    // The exchange text that gives this side's public value.
    QString opening() const;
    // The exchange text that gives this side's public value and `secret`, sealed for the side
    // whose last exchange text was `peerExchange`: nullopt when that text holds no usable public
    // value.
    std::optional<QString> sealed(const QString& peerExchange, const QByteArray& secret) const;

private:
    struct Numbers;
    std::unique_ptr<Numbers> numbers_;
};

}  // namespace ploxen::test
