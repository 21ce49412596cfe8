#include "platform/SecretStoreProbe.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(SecretStoreProbe, AWorkingStoreKeepsNothingBehind)
{
    InMemorySecretStore store;
    EXPECT_TRUE(SecretStoreProbe::canKeepSecrets(store));
    EXPECT_EQ(store.writeCount(), 1);
    EXPECT_EQ(store.itemCount(), 0);
}

TEST(SecretStoreProbe, AStoreThatCannotKeepSecretsSaysSo)
{
    for (SecretStoreError error : {SecretStoreError::Unavailable, SecretStoreError::Denied, SecretStoreError::TimedOut}) {
        InMemorySecretStore store;
        store.setFailure(error);
        EXPECT_FALSE(SecretStoreProbe::canKeepSecrets(store)) << int(error);
        EXPECT_EQ(store.itemCount(), 0);
    }
}

}  // namespace
}  // namespace ploxen
