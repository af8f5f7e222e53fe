/*
 * Joins the base address from the settings with a token requested for each call, and opens the
 * result. openAchievementPage() goes through fetchAchievementPageAddress(), so a failed token
 * request ends it before launchUrl() runs.
 */
#include "widgets/achievement/achievement_link.h"

#include <stdexcept>

#include "service/game_achievement_service.h"
#include "service/setting_service.h"
#include "widgets/share/url_launcher.h"

namespace fluzz {

QString achievementPageAddress(const QString& baseAddress, const QString& token) {
  // The base address must carry no query of its own, because the "?" is added here.
  return baseAddress + QStringLiteral("?lang=tw&jwt=") + token;
}

QCoro::Task<QString> fetchAchievementPageAddress(AllServices& services) {
  const QString base = services.setting.get().gameAchievementWebUrl();
  const QString token = co_await services.gameAchievement.get().getAchievementToken();
  co_return achievementPageAddress(base, token);
}

QCoro::Task<> openAchievementPage(AllServices& services) {
  // Read separately so that the error text can be built without the real token.
  const QString base = services.setting.get().gameAchievementWebUrl();
  const QString address = co_await fetchAchievementPageAddress(services);
  if (!launchUrl(address)) {
    // The failure reaches the error log, so the token stays out of its text.
    throw std::runtime_error(
        ("Could not launch " + achievementPageAddress(base, QStringLiteral("<token>"))).toStdString());
  }
}

}  // namespace fluzz
