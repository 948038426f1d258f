// Login tokens kept between runs: what one run keeps, the next finds; a damaged entry is no token.
#include "camera/LoginTokens.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace lumen;

TEST(LoginTokens, WhatOneRunKeepsTheNextFindsByCameraAndLoginId) {
    QMap<QString, QString> file;
    // Each call makes a new LoginTokens wired to the same map, so a second call acts as the next
    // run.
    const auto persisted = [&file] {
        auto tokens = std::make_shared<camera::LoginTokens>();
        tokens->persist(
            [&file](const QString& key) { return camera::LoginTokens::fromText(file.value(key)); },
            [&file](const QString& key, const camera::LoginToken& t) {
                file[key] = camera::LoginTokens::toText(t);
            });
        return tokens;
    };
    const protocol::wire::Mac cam = {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};
    protocol::auth::Key key{};
    key[0] = 7;
    persisted()->keep(cam, "admin", camera::LoginToken({1, 2, 3}, key));
    // The key is the MAC as twelve hex digits, a dash, then the login id hex-encoded.
    EXPECT_EQ(file.firstKey(), "loginTokens/00055D010203-61646D696E");

    // The new instance can see the entry only through the loader, so finding it proves that the
    // text round-trips.
    const auto nextRun = persisted();
    const auto found = nextRun->find(cam, "admin");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->token, (protocol::wire::Bytes{1, 2, 3}));
    EXPECT_EQ(found->key, key);
    EXPECT_FALSE(nextRun->find(cam, "other"));
    // Differs from `cam` only in its last byte.
    EXPECT_FALSE(nextRun->find({0x00, 0x05, 0x5D, 0x01, 0x02, 0x04}, "admin"));

    // Each damaged text must decode to no token: no colon, a bad second part, an undecodable first
    // part before the stored second part, and an empty first part.
    for (const QString& damaged :
         {QString("AQID"), QString("AQID:short"), QString("!!:" + file.first().section(':', 1)),
          QString(":" + file.first().section(':', 1))})
        EXPECT_FALSE(camera::LoginTokens::fromText(damaged)) << damaged.toStdString();
}
