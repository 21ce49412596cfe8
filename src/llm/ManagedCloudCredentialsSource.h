#pragma once

// The managed-cloud credentials of the cloud backend client; none without one.

#include <QString>

#include <optional>

namespace ploxen {

class ManagedCloudCredentialsSource {
public:
    virtual ~ManagedCloudCredentialsSource() = default;
    virtual std::optional<QString> deviceToken() const { return std::nullopt; }
    virtual std::optional<QString> cloudSessionToken() const { return std::nullopt; }
};

}  // namespace ploxen
