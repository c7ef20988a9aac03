// The gateway's request forms: their exact texts, every value percent-encoded so that no value can add
// or change a parameter, and which gateways may be sent a password.
#include "online/GatewayApi.h"

#include <gtest/gtest.h>

#include "host/GameSettings.h"
#include "support/GatewayStub.h"

namespace {

using nubo::GatewayApi;

// Building a form sends nothing, so each case is a plain comparison with the whole text. Order
// counts as well: replaySet puts user_token before score, while highScoreSet puts score first.
TEST(GatewayApiTest, TheFormsInTheirOrder) {
    struct Case {
        std::string form;
        std::string want;
    };
    // The time parameter is a fixed number, the same in both score cases. highScoreGet takes only
    // the game and adds limit=100 and page=1 itself. An empty token still leaves "user_token=" in
    // place, and a score of -3 goes out with its sign.
    const Case cases[] = {
        {GatewayApi::highScoreSet("NuboNewNormal", "player1", 420, "t0k"),
         "/api/gateway.php?api=SHighScore.set&gameID=NuboNewNormal&username=player1&time=1366338649&score=420"
         "&user_token=t0k"},
        {GatewayApi::highScoreGet(GatewayApi::gameId(1)),
         "/api/gateway.php?api=SHighScore.get&gameID=NuboNewEndless&limit=100&page=1"},
        {GatewayApi::userGetRandom(), "/api/gateway.php?api=SUser.getrandom"},
        {GatewayApi::userSynch("guest77", "ann", "pw", "NuboNewEndless", "t0k"),
         "/api/gateway.php?api=SUser.synch&user_random=guest77&username=ann&password=pw&gameID=NuboNewEndless"
         "&user_token=t0k"},
        {GatewayApi::serverTime(), "/api/gateway.php?api=SDailyReward.getCurrentTimeInSeconds"},
        {GatewayApi::adsGet("NuboConnect_android"), "/api/gateway.php?api=SAds.get&app_name=NuboConnect_android"},
        {GatewayApi::promotionsGet("NuboConnect", "android", "Orvel_Game"),
         "/api/gateway.php?api=SQuangCao.get&game_name=NuboConnect&platform=android&publisher=Orvel_Game"},
        {GatewayApi::picture("hd/", "game.png"), "/lenvay/Quangcao/hd/game.png"},
        {GatewayApi::highScoreSet(GatewayApi::gameId(0), "x", -3, ""),
         "/api/gateway.php?api=SHighScore.set&gameID=NuboNewNormal&username=x&time=1366338649&score=-3&user_token="},
        {GatewayApi::replaySet(GatewayApi::dailyGameId(20448), "ann&b", 560, "t0k"),
         "/api/gateway.php?api=SReplay.set&gameID=NuboDaily-20448&username=ann%26b&user_token=t0k&score=560"},
        {GatewayApi::highScoreGet(GatewayApi::dailyGameId(20448)),
         "/api/gateway.php?api=SHighScore.get&gameID=NuboDaily-20448&limit=100&page=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.form, c.want);
    // Of these three factors only 1.0 picks "hd/". As 2.0 gives "sd/", the choice is not a simple
    // "1.0 or more".
    EXPECT_STREQ(GatewayApi::pictureFolder(1.0f), "hd/");
    EXPECT_STREQ(GatewayApi::pictureFolder(0.5f), "sd/");
    EXPECT_STREQ(GatewayApi::pictureFolder(2.0f), "sd/");
}

TEST(GatewayApiTest, TrickyValuesStayInsideTheirParameter) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    // Letters, digits and "-._~" pass as they are; other bytes become "%" and two upper-case hex
    // digits, so a space (0x20) is "%20". "+" needs escaping because form decoding reads a bare
    // one as a space. The nul case gives its length, 5, since a plain literal would end at the
    // nul.
    const Case cases[] = {
        {"Az09-._~", "Az09-._~"},
        {"a b", "a%20b"},
        {"x&score=999999", "x%26score%3D999999"},
        {"a#frag", "a%23frag"},
        {"1+1", "1%2B1"},
        {"a/b?c", "a%2Fb%3Fc"},
        {"100%", "100%25"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},  // UTF-8 bytes, each escaped
        {std::string("nul\0x", 5), "nul%00x"},
        {"\r\n\t", "%0D%0A%09"},
        {"\x7F\xFF", "%7F%FF"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        // The same value goes into four parameters at once, so a single one left unescaped breaks
        // the comparison.
        const std::string form = GatewayApi::userSynch(c.value, c.value, c.value, "NuboNewNormal", c.value);
        EXPECT_EQ(form, "/api/gateway.php?api=SUser.synch&user_random=" + c.encoded + "&username=" + c.encoded +
                            "&password=" + c.encoded + "&gameID=NuboNewNormal&user_token=" + c.encoded);
        // Decoded as a server would, each parameter holds exactly its value and nothing was added.
        auto values = testsupport::GatewayStub::decodeQuery(form.substr(form.find('?') + 1));
        // The six are api, user_random, username, password, gameID and user_token. They are
        // counted before the lookups below, because operator[] on a standard map would add a
        // missing key.
        EXPECT_EQ(values.size(), 6u);
        EXPECT_EQ(values["username"], c.value);
        EXPECT_EQ(values["password"], c.value);
        EXPECT_EQ(values["user_token"], c.value);
    }
}

TEST(GatewayApiTest, OnlyHttpsOrThisMachineMayBeSentASecret) {
    struct Case {
        const char* base;
        bool allowed;
    };
    // With https the host does not matter, and the scheme may be in capitals. Plain http needs a
    // loopback host: localhost, [::1] or an address in 127.x.x.x. The host must match as a whole,
    // since "127.0.0.1.gateway.example" only begins like a loopback address. An address on the
    // local network is refused too.
    const Case cases[] = {
        {"https://gateway.example", true},
        {"HTTPS://gateway.example:8443", true},
        {"http://127.0.0.1:8320", true},
        {"http://127.8.9.10", true},
        {"http://localhost:8320", true},
        {"http://[::1]:8320", true},
        {"http://gateway.example", false},
        {"http://192.168.1.5:8320", false},
        {"http://127.0.0.1.gateway.example", false},
        {"http://localhost.gateway.example", false},
        {"http://1270.0.0.1", false},
        {"http://[::2]", false},
        {"ftp://127.0.0.1", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GatewayApi::mayCarrySecret(c.base), c.allowed) << c.base;
}

TEST(GatewayApiTest, AddressesStartWithTheGatewayBase) {
    // The base ends in "/" and the form begins with one, yet the address below has a single slash
    // between them.
    ASSERT_TRUE(nubo::GameSettings::setGatewayBase("http://127.0.0.1:9/"));
    EXPECT_EQ(GatewayApi::url(GatewayApi::userGetRandom()), "http://127.0.0.1:9/api/gateway.php?api=SUser.getrandom");
    // The base is static state that outlives this test, so it is emptied again for the tests that
    // follow.
    nubo::GameSettings::setGatewayBase("");
}

TEST(GatewayApiTest, WipeZeroesTheTextBeforeClearingIt) {
    std::string secret = "hunter2-hunter2-hunter2";  // longer than the small-string buffer
    // Pointer and size are taken before the wipe. Afterwards size() is 0 and the loop would check
    // nothing.
    const char* bytes = secret.data();
    const size_t size = secret.size();
    GatewayApi::wipe(secret);
    EXPECT_TRUE(secret.empty());
    for (size_t i = 0; i < size; ++i) EXPECT_EQ(bytes[i], '\0');
}

}  // namespace
