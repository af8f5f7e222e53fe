// Localised text look-up and the language service.
#include <gtest/gtest.h>

#include "support/await_task.h"

#include "service/app_settings.h"
#include "service/conststring_service.h"
#include "service/fluzz_name_service.h"
#include "service/language_service.h"
#include "service_test_env.h"
#include "utils/get_lang_text.h"

using nlohmann::json;

namespace fluzz {
namespace {

// Checks which catalog and which language column answer a text look-up. For "en" and "zhTw" the
// name catalog is asked before the text catalog, while an empty language uses the text catalog and
// its Chinese column. The services are shared by the whole process, so the test loads its own rows
// and clears the language at the end.
TEST(LangText, LookUpOrderAndLanguages) {
  auto& texts = Singleton::getInstance<ConststringService>();
  auto& names = Singleton::getInstance<FluzzNameService>();
  auto& app = Singleton::getInstance<AppSettings>();
  app.setLang("");
  // Another test may already have loaded texts into the shared service, so this check runs only
  // while it is empty.
  if (texts.conststringIsEmpty()) {
    EXPECT_EQ(getLangText("Hello"), QString());  // nothing loaded yet: every key is empty
  }
  texts.initData(json::parse(R"([
      {"id":"Hello","en":"Hello","zh_tw":"你好"},
      {"id":"lt_fluzz_001","en":"Text record","zh_tw":"文字"}])"));
  // The same id is in both catalogs with different texts, so the answer shows which one was used.
  names.initData(json::parse(R"([{"collectID":"lt_fluzz_001","en":"Puff","zh_tw":"泡芙"}])"));

  struct Case {
    const char* lang;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"en", "Hello", "Hello"},     {"zhTw", "Hello", "你好"},      {"", "Hello", "你好"},
      {"fr", "Hello", "你好"},      {"en", "lt_fluzz_001", "Puff"}, {"zhTw", "lt_fluzz_001", "泡芙"},
      {"", "lt_fluzz_001", "文字"}, {"en", "Unknown", ""},          {"zhTw", "Unknown", ""},
      {"id", "Hello", "Hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + "/" + c.key);
    // The setting stays empty throughout the loop, so the language argument alone decides the
    // result; getLangText below reads the setting instead.
    EXPECT_EQ(getLangTextByLang(c.lang, c.key), QString::fromUtf8(c.text));
  }
  app.setLang("en");
  EXPECT_EQ(getLangText("lt_fluzz_001"), QStringLiteral("Puff"));
  app.setLang("zhTw");
  EXPECT_EQ(getLangText("Hello"), QStringLiteral("你好"));
  app.setLang("");
}

class LanguageServiceTest : public test::AppDirTest {};

TEST_F(LanguageServiceTest, DefaultsToChineseAndRemembersTheChoice) {
  auto& p = prefs();
  auto& language = LanguageService::instance();
  // The instance may remember a language from an earlier test, which would hide the default.
  language.forgetForTests();
  test::awaitTask(language.initialize());
  EXPECT_EQ(test::awaitTask(language.getCurrentLanguage()), QStringLiteral("zhTw"));
  EXPECT_FALSE(test::awaitTask(p.getString("lang")).has_value());  // the default is not written

  int writes = 0;
  p.setWriteObserver([&](const QString&, bool, std::exception_ptr) { ++writes; });
  test::awaitTask(language.setLanguage("en"));
  test::awaitTask(language.setLanguage("en"));
  // Writes are queued, so the count is complete only once the queue is idle.
  test::awaitTask(p.whenIdle());
  // The observer refers to the local counter and must be removed before that goes out of scope.
  p.setWriteObserver({});
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(test::awaitTask(language.getCurrentLanguage()), QStringLiteral("en"));

  // The next run reads it back from the file.
  test::awaitTask(p.initialize());
  // Without this the remembered "en" would answer, and the stored value would go untested.
  language.forgetForTests();
  EXPECT_EQ(test::awaitTask(language.getCurrentLanguage()), QStringLiteral("en"));
  language.forgetForTests();
}

}  // namespace
}  // namespace fluzz
