/*
 * Checks that the registry builds one object per type and that AllServices hands out those same
 * objects through fields that accept a single assignment. Identity is tested by comparing
 * addresses, so an equal copy would not pass.
 */
#include <gtest/gtest.h>

#include "service/all_services.h"
#include "service/game_restorer_service.h"
#include "service/language_service.h"
#include "service/setting_service.h"
#include "utils/singleton.h"

using namespace fluzz;

namespace {
struct Widget {
  int id;
};
}  // namespace

TEST(Singleton, FactoryRunsOnceAndEveryCallerGetsTheSameObject) {
  // The registry outlives a single test. A Widget left from an earlier pass in this process would
  // keep the factory from running, and made would stay 0.
  Singleton::resetForTests();
  int made = 0;
  auto factory = [&] {
    ++made;
    return std::make_shared<Widget>(Widget{made});
  };
  Widget& a = Singleton::getInstance<Widget>(factory);
  Widget& b = Singleton::getInstance<Widget>(factory);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(Singleton::contains<Widget>());
}

TEST(AllServices, FieldsAreSetOnceAndNamedInErrors) {
  SetOnce<Widget> field("setting");
  EXPECT_THROW(
      {
        try {
          field.get();
        } catch (const std::logic_error& e) {
          EXPECT_STREQ(e.what(), "AllServices.setting is read before it is set");
          // Rethrown so that EXPECT_THROW still sees the exception once its text has been
          // compared.
          throw;
        }
      },
      std::logic_error);
  Widget w{1};
  field.set(w);
  EXPECT_EQ(&field.get(), &w);
  try {
    // Even the same object is refused a second time.
    field.set(w);
    ADD_FAILURE() << "second assignment accepted";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "AllServices.setting is already set");
  }
}

TEST(AllServices, HoldsTheRegistryInstances) {
  AllServices& services = AllServices::instance();
  EXPECT_EQ(&services, &AllServices::instance());
  EXPECT_EQ(&services.setting.get(), &Singleton::getInstance<SettingService>());
  EXPECT_EQ(&services.language.get(), &LanguageService::instance());
  EXPECT_EQ(&services.restorer.get(), &GameRestorerService::instance());
  EXPECT_THROW(services.setting.set(Singleton::getInstance<SettingService>()), std::logic_error);
}
