/*
 * Tests ApiClient at three levels. First, pure functions with no network: turning a failed reply
 * into an ApiException, and cleaning a query. Second, a real TestServer started once per suite,
 * for login, tokens and 401 handling. Third, a StubHttpServer that echoes the request it received
 * or sends back a chosen reply. caught and failure turn a task that should throw into an
 * ApiException value the tests can inspect. Each fixture owns a FakeSecureStorage, a shared
 * TokenStorage and a client built from that storage.
 */
#include "api/ApiClient.h"
#include "api/TokenStorage.h"

#include "Await.h"
#include "FakeSecureStorage.h"
#include "StubHttpServer.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs a request that must fail and answers its exception. The catching happens inside a
// coroutine because waitFor never returns when the awaited task throws.
QCoro::Task<std::optional<ApiException>> caught(QCoro::Task<QJsonObject> task) {
  // If the task finishes normally, the test is marked failed and the coroutine falls through to
  // return nullopt.
  try {
    const QJsonObject o = co_await std::move(task);
    ADD_FAILURE() << "request succeeded: " << QJsonDocument(o).toJson().toStdString();
  } catch (const ApiException& e) {
    co_return e;
  }
  co_return std::nullopt;
}

// When no exception was thrown, a placeholder "no exception" error is returned, so the caller's
// expectations fail on its message instead of crashing.
ApiException failure(QCoro::Task<QJsonObject>&& task) {
  return await(caught(std::move(task))).value_or(ApiException(QStringLiteral("no exception")));
}

// ---- mapping a failed reply to its exception (no network) ----

TEST(ApiClientFailure, FromHttpFailure) {
  // A status of nullopt stands for no HTTP reply at all; message and fieldErrors hold what the
  // client should derive.
  struct Case {
    const char* name;
    std::optional<int> status;
    QByteArray body;
    QString message;
    QMap<QString, QString> fieldErrors;
  };
  const QString e1 = QStringLiteral("البريد الإلكتروني غير صحيح");
  // The rules this table pins down: without a status the message is always kNoConnection, whatever
  // the body. A 401 always gives kSessionExpired. Bodies that are not a JSON object give kGeneric.
  // A message is used only when it is a non-empty string. From errors, each field keeps the first
  // element of its array, and a number becomes text. Fields with empty arrays or non-arrays are
  // dropped. With field errors present, the message becomes the email field's error rather than
  // the top-level message.
  const std::vector<Case> cases = {
      {"no reply", std::nullopt, "", ApiException::kNoConnection, {}},
      {"no reply, stray body", std::nullopt, R"({"message":"x"})", ApiException::kNoConnection, {}},
      {"html", 500, "<html><body>Internal error</body></html>", ApiException::kGeneric, {}},
      {"json list", 403, "[1]", ApiException::kGeneric, {}},
      {"empty body", 404, "", ApiException::kGeneric, {}},
      {"server message", 409, R"({"message":"الصنف مسجل من قبل"})", QStringLiteral("الصنف مسجل من قبل"), {}},
      {"empty message", 409, R"({"message":""})", ApiException::kGeneric, {}},
      {"message not a text", 409, R"({"message":5})", ApiException::kGeneric, {}},
      {"field errors",
       422,
       R"({"message":"بيانات غير صالحة","errors":{"password":["p1","p2"],"email":[")" + e1.toUtf8() +
           R"("],"code":[],"name":"not a list","qty":[3]}})",
       e1,
       {{QStringLiteral("email"), e1}, {QStringLiteral("password"), QStringLiteral("p1")},
        {QStringLiteral("qty"), QStringLiteral("3")}}},
      {"errors not an object", 422, R"({"message":"m","errors":["a"]})", QStringLiteral("m"), {}},
      {"401 whatever it says", 401, R"({"message":"Unauthenticated."})", ApiException::kSessionExpired, {}},
  };
  // Besides the message, every case checks that the status is passed through unchanged and that
  // what() returns the same text as message().
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ApiException e = ApiException::fromHttpFailure(c.status, c.body);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(e.statusCode(), c.status);
    EXPECT_EQ(e.fieldErrors(), c.fieldErrors);
    EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
  }
}

TEST(ApiClientFailure, CleanQueryDropsOnlyNullAndEmptyText) {
  // Removed: a null QString, an empty string, an invalid QVariant and a nullptr variant. Kept: 0,
  // false, an empty list and a single space, since only null and empty text count as missing.
  const QVariantMap query{{QStringLiteral("q"), QString()},
                          {QStringLiteral("q2"), QStringLiteral("")},
                          {QStringLiteral("status"), QVariant()},
                          {QStringLiteral("none"), QVariant::fromValue(nullptr)},
                          {QStringLiteral("page"), 0},
                          {QStringLiteral("active"), false},
                          {QStringLiteral("ids"), QVariantList()},
                          {QStringLiteral("name"), QStringLiteral(" ")}};
  // QVariantMap keys come back sorted, which is why the expected list is alphabetical rather than
  // in insertion order.
  EXPECT_EQ(ApiClient::cleanQuery(query).keys(),
            (QStringList{QStringLiteral("active"), QStringLiteral("ids"), QStringLiteral("name"), QStringLiteral("page")}));
  EXPECT_EQ(query.size(), 8);  // the caller's map is left alone
}

// ---- against the real server ----

class ApiClientServerTest : public ::testing::Test {
 protected:
  // One real server serves every test in the suite. gtest runs SetUpTestSuite before any fixture
  // is built, so server_ is set when client_'s initializer reads its baseUrl.
  static void SetUpTestSuite() { server_ = new TestServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Login body with a fixed device name; the password is passed through unchanged, even when
  // empty.
  QJsonObject credentials(const QString& email, const QString& password) const {
    return {{QStringLiteral("email"), email},
            {QStringLiteral("password"), password},
            {QStringLiteral("device_name"), QStringLiteral("tests")}};
  }

  static TestServer* server_;
  FakeSecureStorage storage_;
  // The client holds this same shared TokenStorage, so a token the test writes is the one the
  // client sends. tokens_ is declared before client_, so it is already built when client_ is
  // initialized.
  std::shared_ptr<TokenStorage> tokens_ = std::make_shared<TokenStorage>(QStringLiteral("zelu.token.test"));
  ApiClient client_{tokens_, server_->baseUrl() + QStringLiteral("/api")};
};

TestServer* ApiClientServerTest::server_ = nullptr;

TEST_F(ApiClientServerTest, SignsInAndSendsTheStoredToken) {
  // Logs in with a seeded demo account and the server's fixed test password. The returned token is
  // then stored by hand, because login does not store it.
  const QJsonObject login = await(client_.post(
      QStringLiteral("/auth/login"),
      credentials(QStringLiteral("owner@example.com"), QString::fromLatin1(TestServer::kPassword))));
  const QString token = login.value(QStringLiteral("token")).toString();
  ASSERT_FALSE(token.isEmpty());

  await(tokens_->write(token));
  const QJsonObject me = await(client_.get(QStringLiteral("/me")));
  EXPECT_EQ(me.value(QStringLiteral("data")).toObject().value(QStringLiteral("email")).toString(),
            QStringLiteral("owner@example.com"));
}

// An invalid email and an empty password give a 422 with both fields listed. The exception's
// message is the email field's error.
TEST_F(ApiClientServerTest, RefusedFieldsBecomeFieldErrors) {
  const ApiException e =
      failure(client_.post(QStringLiteral("/auth/login"), credentials(QStringLiteral("not-an-email"), QString())));
  EXPECT_EQ(e.statusCode(), 422);
  EXPECT_EQ(e.fieldErrors().keys(), (QStringList{QStringLiteral("email"), QStringLiteral("password")}));
  EXPECT_FALSE(e.fieldErrors().value(QStringLiteral("email")).isEmpty());
  EXPECT_EQ(e.message(), e.fieldErrors().value(QStringLiteral("email")));
}

TEST_F(ApiClientServerTest, UnauthorizedGivesTheSessionMessageAndNotifies) {
  int notified = 0;
  // Counts calls to the hook, which this test expects to run once for each 401.
  client_.onUnauthorized = [&notified] { ++notified; };

  // Without a token, and with one the server does not know.
  const ApiException anonymous = failure(client_.get(QStringLiteral("/me")));
  await(tokens_->write(QStringLiteral("not-a-real-token")));
  const ApiException unknown = failure(client_.get(QStringLiteral("/me")));

  for (const ApiException& e : {anonymous, unknown}) {
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(e.message(), ApiException::kSessionExpired);
  }
  // Both the missing token and the unknown token trigger the hook, so it fires twice.
  EXPECT_EQ(notified, 2);
}

// ---- against the stub, for replies the real server never gives ----

class ApiClientStubTest : public ::testing::Test {
 protected:
  // Awaits a stub request and returns its reply. On /echo the reply describes the received
  // request: its method, body, headers, query and multipart parts.
  QJsonObject echo(QCoro::Task<QJsonObject>&& task) { return await(std::move(task)); }

  StubHttpServer stub_;
  FakeSecureStorage storage_;
  std::shared_ptr<TokenStorage> tokens_ = std::make_shared<TokenStorage>(QStringLiteral("zelu.token.test"));
  ApiClient client_{tokens_, stub_.baseUrl()};
};

TEST_F(ApiClientStubTest, BodiesThatAreNotObjectsComeWrappedUnderData) {
  struct Case {
    const char* type;
    QString body;
    QJsonObject expected;
  };
  // /reply sends back the given body with the given content type. Any reply that is not a JSON
  // object is wrapped under "data": an array, an empty body (as null), plain text, a JSON string
  // and a number. An object is passed through unchanged.
  const std::vector<Case> cases = {
      {"application/json", QStringLiteral("[1,2]"), {{QStringLiteral("data"), QJsonArray{1, 2}}}},
      {"application/json", QString(), {{QStringLiteral("data"), QJsonValue::Null}}},
      {"text/plain", QStringLiteral("تم الحفظ"), {{QStringLiteral("data"), QStringLiteral("تم الحفظ")}}},
      {"application/json", QStringLiteral("\"done\""), {{QStringLiteral("data"), QStringLiteral("done")}}},
      {"application/json", QStringLiteral("12"), {{QStringLiteral("data"), 12}}},
      {"application/json",
       QStringLiteral(R"({"data":{"id":1},"message":"ok"})"),
       {{QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), 1}}}, {QStringLiteral("message"), QStringLiteral("ok")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    const QJsonObject got = await(client_.get(
        QStringLiteral("/reply"), {{QStringLiteral("type"), QString::fromLatin1(c.type)}, {QStringLiteral("body"), c.body}}));
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(ApiClientStubTest, ServerErrorWithHtmlGivesTheGenericMessage) {
  int notified = 0;
  // The hook is installed only to show that a 500 does not call it.
  client_.onUnauthorized = [&notified] { ++notified; };
  const ApiException e = failure(client_.get(QStringLiteral("/reply"),
                                             {{QStringLiteral("status"), 500},
                                              {QStringLiteral("type"), QStringLiteral("text/html")},
                                              {QStringLiteral("body"), QStringLiteral("<html><h1>Oops</h1></html>")}}));
  EXPECT_EQ(e.message(), ApiException::kGeneric);
  EXPECT_EQ(e.statusCode(), 500);
  EXPECT_TRUE(e.fieldErrors().isEmpty());
  EXPECT_EQ(notified, 0);
}

TEST_F(ApiClientStubTest, QueryIsCleanedAndEncoded) {
  struct Case {
    QVariantMap query;
    QJsonObject received;
  };
  // Query values arrive as text: 2 becomes "2", false becomes "false", and 0 is kept. Arabic text
  // and the characters +, &, = and space come back intact, so they were encoded rather than read
  // as separators. Empty and null values are dropped before sending.
  const std::vector<Case> cases = {
      {{{QStringLiteral("q"), QStringLiteral("")}, {QStringLiteral("page"), 2}, {QStringLiteral("status"), QVariant()}},
       {{QStringLiteral("page"), QStringLiteral("2")}}},
      {{{QStringLiteral("zero"), 0}, {QStringLiteral("off"), false}, {QStringLiteral("name"), QStringLiteral("أ+ب&c=d %")}},
       {{QStringLiteral("zero"), QStringLiteral("0")},
        {QStringLiteral("off"), QStringLiteral("false")},
        {QStringLiteral("name"), QStringLiteral("أ+ب&c=d %")}}},
  };
  for (const Case& c : cases) {
    const QJsonObject got = echo(client_.get(QStringLiteral("/echo"), c.query));
    EXPECT_EQ(got.value(QStringLiteral("query")).toObject(), c.received);
  }
}

TEST_F(ApiClientStubTest, HeadersWithAndWithoutToken) {
  // The stub reports header names in lower case. Accept and Accept-Language are sent on every
  // request; Authorization only when a token is stored.
  const QJsonObject anonymous = echo(client_.get(QStringLiteral("/echo"))).value(QStringLiteral("headers")).toObject();
  EXPECT_FALSE(anonymous.contains(QStringLiteral("authorization")));
  EXPECT_EQ(anonymous.value(QStringLiteral("accept")).toString(), QStringLiteral("application/json"));
  EXPECT_EQ(anonymous.value(QStringLiteral("accept-language")).toString(), QStringLiteral("ar"));

  await(tokens_->write(QStringLiteral("tok-123")));
  const QJsonObject signedIn = echo(client_.get(QStringLiteral("/echo"))).value(QStringLiteral("headers")).toObject();
  EXPECT_EQ(signedIn.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer tok-123"));

  // The token is read before every request, so signing out takes effect at once.
  await(tokens_->clear());
  const QJsonObject after = echo(client_.get(QStringLiteral("/echo"))).value(QStringLiteral("headers")).toObject();
  EXPECT_FALSE(after.contains(QStringLiteral("authorization")));
}

TEST_F(ApiClientStubTest, VerbsAndBodies) {
  const QJsonObject item{{QStringLiteral("name"), QStringLiteral("أموكسيسيلين")}, {QStringLiteral("qty"), 3}};
  const QString itemJson = QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
  struct Case {
    const char* name;
    std::function<QCoro::Task<QJsonObject>()> call;
    QString method;
    QString body;
    bool json;
  };
  const QString path = QStringLiteral("/echo");
  // Bodies with JSON are sent compact with an application/json content type. Calls without a body
  // send an empty body and no content-type header at all.
  const std::vector<Case> cases = {
      {"post json", [&] { return client_.post(path, item); }, QStringLiteral("POST"), itemJson, true},
      {"post nothing", [&] { return client_.post(path); }, QStringLiteral("POST"), QString(), false},
      {"put", [&] { return client_.put(path, item); }, QStringLiteral("PUT"), itemJson, true},
      {"patch", [&] { return client_.patch(path, item); }, QStringLiteral("PATCH"), itemJson, true},
      {"delete json", [&] { return client_.del(path, item); }, QStringLiteral("DELETE"), itemJson, true},
      {"delete nothing", [&] { return client_.del(path); }, QStringLiteral("DELETE"), QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonObject got = echo(c.call());
    EXPECT_EQ(got.value(QStringLiteral("method")).toString(), c.method);
    EXPECT_EQ(got.value(QStringLiteral("body")).toString(), c.body);
    const QString contentType =
        got.value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")).toString();
    if (c.json) EXPECT_EQ(contentType, QStringLiteral("application/json"));
    else EXPECT_TRUE(contentType.isEmpty()) << contentType.toStdString();
  }
}

TEST_F(ApiClientStubTest, MultipartFormCarriesFieldsAndRepeatedFiles) {
  MultipartForm form;
  form.fields = {{QStringLiteral("note"), QStringLiteral("روشتة")}};
  // Two files under the same repeated name must both be sent as separate parts, not merged into
  // one.
  form.files = {{QStringLiteral("documents[]"), {QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), "%PDF-1"}},
                {QStringLiteral("documents[]"), {QStringLiteral("b.jpg"), QStringLiteral("image/jpeg"), "JPEG"}}};
  const QJsonObject got = echo(client_.post(QStringLiteral("/echo"), form));

  EXPECT_TRUE(got.value(QStringLiteral("headers"))
                  .toObject()
                  .value(QStringLiteral("content-type"))
                  .toString()
                  .startsWith(QStringLiteral("multipart/form-data")));
  const QJsonArray parts = got.value(QStringLiteral("parts")).toArray();
  const auto part = [](const char* name, const char* filename, const char* type, const QString& content) {
    return QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)},
                       {QStringLiteral("filename"), QString::fromLatin1(filename)},
                       {QStringLiteral("content_type"), QString::fromLatin1(type)},
                       {QStringLiteral("content"), content}};
  };
  // A plain field appears as a part with an empty filename and an empty content type.
  EXPECT_EQ(parts, (QJsonArray{part("documents[]", "a.pdf", "application/pdf", QStringLiteral("%PDF-1")),
                               part("documents[]", "b.jpg", "image/jpeg", QStringLiteral("JPEG")),
                               part("note", "", "", QStringLiteral("روشتة"))}));
}

TEST_F(ApiClientStubTest, AFullAddressIsUsedAsItStands) {
  // The base URL points at port 1, where nothing listens, so the request can succeed only if the
  // full address replaces the base URL.
  ApiClient elsewhere(tokens_, QStringLiteral("http://127.0.0.1:1/api"));
  const QJsonObject got = echo(elsewhere.get(stub_.baseUrl() + QStringLiteral("/echo"), {{QStringLiteral("a"), 1}}));
  EXPECT_EQ(got.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
  EXPECT_EQ(got.value(QStringLiteral("query")).toObject(), (QJsonObject{{QStringLiteral("a"), QStringLiteral("1")}}));
}

TEST_F(ApiClientStubTest, ATimeOutIsNoReply) {
  // Short timeouts so the /hang endpoint, which never answers, ends the test quickly.
  client_.setTimeouts(5s, 300ms);
  const ApiException e = failure(client_.get(QStringLiteral("/hang")));
  EXPECT_EQ(e.message(), ApiException::kNoConnection);
  // A timeout is reported like a missing connection: kNoConnection and no status code.
  EXPECT_EQ(e.statusCode(), std::nullopt);
}

TEST(ApiClientConnection, AClosedPortIsNoReply) {
  FakeSecureStorage storage;
  // The port comes from TestServer::freePort with no server bound to it, so the connection is
  // refused.
  ApiClient client(std::make_shared<TokenStorage>(QStringLiteral("zelu.token.test")),
                   QStringLiteral("http://127.0.0.1:%1/api").arg(TestServer::freePort()));
  int notified = 0;
  client.onUnauthorized = [&notified] { ++notified; };
  const ApiException e = failure(client.get(QStringLiteral("/me")));
  EXPECT_EQ(e.message(), ApiException::kNoConnection);
  EXPECT_EQ(e.statusCode(), std::nullopt);
  EXPECT_TRUE(e.fieldErrors().isEmpty());
  // With no HTTP reply there is no 401, so the unauthorized hook does not run.
  EXPECT_EQ(notified, 0);
}

}  // namespace
